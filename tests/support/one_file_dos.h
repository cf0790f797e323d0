// A DOS with one file in memory, for failures no host folder produces.
#pragma once
#include <algorithm>
#include <cstring>
#include <string>

#include "platform/dos_files.h"

namespace testing_support {

// One file in memory behind every name: writes stop at `capacity` bytes (a
// full disk shows as a short count, as DOS gives it), Close can be made to
// fail, and Open finds the file only once it exists. No environment.
class OneFileDos : public platform::DosFiles {
 public:
  std::string contents;
  size_t capacity = 1 << 22;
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

}  // namespace testing_support
