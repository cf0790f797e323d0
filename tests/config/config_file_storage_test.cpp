// The configuration file's storage against a DOS that runs out of space or
// cannot close: a save that did not reach the disk must never pass for a
// good one, and such failures carry the C-library error number that the
// flows hand to FatalExit.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/dos_stream.h"
#include "platform/platform.h"
#include "setup_diag/config/config_file.h"

namespace {

// One file in memory; writes stop at `capacity` bytes (a full disk shows as
// a short count, as DOS gives it) and Close can be made to fail.
class OneFileDos : public platform::DosFiles {
 public:
  std::string contents;
  size_t capacity = 1 << 20;
  uint16_t closeError = platform::kDosOk;
  bool exists = false;

  uint16_t Create(const char*, uint8_t, platform::DosHandle* handle) override {
    contents.clear();
    exists = true;
    position_ = 0;
    *handle = kHandle;
    return platform::kDosOk;
  }
  uint16_t Open(const char*, uint8_t, platform::DosHandle* handle) override {
    if (!exists) return platform::kDosFileNotFound;
    position_ = 0;
    *handle = kHandle;
    return platform::kDosOk;
  }
  uint16_t Close(platform::DosHandle) override { return closeError; }
  uint16_t Read(platform::DosHandle, void* buffer, uint16_t count, uint16_t* done) override {
    const size_t n = std::min<size_t>(count, contents.size() - position_);
    std::memcpy(buffer, contents.data() + position_, n);
    position_ += n;
    *done = static_cast<uint16_t>(n);
    return platform::kDosOk;
  }
  uint16_t Write(platform::DosHandle, const void* buffer, uint16_t count,
                 uint16_t* done) override {
    const size_t n = std::min<size_t>(count, capacity - std::min(capacity, contents.size()));
    contents.append(static_cast<const char*>(buffer), n);
    *done = static_cast<uint16_t>(n);
    return platform::kDosOk;
  }
  uint16_t Seek(platform::DosHandle, uint8_t, int32_t, uint32_t*) override { return kNo; }
  uint16_t Commit(platform::DosHandle) override { return platform::kDosOk; }
  uint16_t FindFirst(const char*, uint8_t, platform::FindData*) override { return kNo; }
  uint16_t FindNext(platform::FindData*) override { return kNo; }
  uint16_t MakeDirectory(const char*) override { return kNo; }
  uint16_t RemoveDirectory(const char*) override { return kNo; }
  uint16_t ChangeDirectory(const char*) override { return kNo; }
  uint16_t Delete(const char*) override { return kNo; }
  uint16_t Rename(const char*, const char*) override { return kNo; }
  uint8_t GetCurrentDrive() override { return 2; }
  uint16_t SetCurrentDrive(uint8_t) override { return kNo; }
  uint16_t GetCurrentDirectory(uint8_t, char* buffer) override {
    buffer[0] = '\0';
    return platform::kDosOk;
  }
  const char* GetEnvironment(const char*) override { return nullptr; }

 private:
  static constexpr platform::DosHandle kHandle = 5;
  static constexpr uint16_t kNo = platform::kDosInvalidFunction;
  size_t position_ = 0;
};

class ConfigFileStorage : public testing::Test {
 protected:
  void SetUp() override {
    saved_ = platform::Bound();
    platform::Services services = saved_;
    services.dosFiles = &dos_;
    platform::Bind(services);
  }
  void TearDown() override { platform::Bind(saved_); }

  OneFileDos dos_;
  platform::Services saved_;
};

TEST_F(ConfigFileStorage, FullDiskIsAFailureWithTheNoSpaceNumber) {
  for (const size_t room : {0u, 10u, 22u, 23u}) {
    dos_.capacity = room;
    const ConfigFileOutcome outcome = SaveConfigFile("C:\\A.CFG", 0x00C2);
    EXPECT_EQ(outcome.result, ConfigFileResult::kCloseFailed) << room;
    EXPECT_EQ(outcome.errorNumber, platform::kErrNoSpace) << room;
  }
}

TEST_F(ConfigFileStorage, FailedCloseOfASaveIsReported) {
  dos_.closeError = platform::kDosInvalidHandle;
  const ConfigFileOutcome outcome = SaveConfigFile("C:\\A.CFG", 0x00C2);
  EXPECT_EQ(outcome.result, ConfigFileResult::kCloseFailed);
  EXPECT_NE(outcome.errorNumber, 0);
}

TEST_F(ConfigFileStorage, FailedCloseOfALoadLeavesTheWordAlone) {
  dos_.exists = true;
  dos_.contents = std::string("LanCard Parvolin File-\xC2\x00", 24);
  dos_.closeError = platform::kDosInvalidHandle;
  uint16_t word = 0x1234;
  const ConfigFileOutcome outcome = LoadConfigFile("C:\\A.CFG", &word);
  EXPECT_EQ(outcome.result, ConfigFileResult::kCloseFailed);
  EXPECT_NE(outcome.errorNumber, 0);
  EXPECT_EQ(word, 0x1234);
}

TEST_F(ConfigFileStorage, SavedFileLoadsBackTheSameWord) {
  for (const uint16_t word : {0x0000, 0x00C2, 0x4081, 0xFFFF, 0x0A0D}) {
    ASSERT_EQ(SaveConfigFile("C:\\A.CFG", word).result, ConfigFileResult::kDone);
    EXPECT_EQ(dos_.contents.size(), 24u);
    uint16_t loaded = 0;
    EXPECT_EQ(LoadConfigFile("C:\\A.CFG", &loaded).result, ConfigFileResult::kDone) << word;
    EXPECT_EQ(loaded, word);
  }
}

}  // namespace
