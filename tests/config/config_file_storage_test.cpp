// The configuration file's storage against a DOS that runs out of space or
// cannot close: a save that did not reach the disk must never pass for a
// good one, and such failures carry the C-library error number that the
// flows hand to FatalExit.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/dos_stream.h"
#include "tests/support/one_file_dos.h"
#include "platform/platform.h"
#include "setup_diag/config/config_file.h"

namespace {

using testing_support::OneFileDos;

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
