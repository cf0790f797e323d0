// A virtual DOS over fresh host folders: C: and D: mapped to folders of a
// temporary tree that also holds an "outside" folder no DOS path may reach.
#pragma once
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "virtual_pc/dos/virtual_dos.h"

namespace vpc::testing {

// Gives each test a fresh host tree and a VirtualDos whose C: and D: are the tree's "c" and "d"
// folders. SetUp builds the tree before the DOS over it, and TearDown drops the DOS before the
// tree goes. The host helpers take paths relative to the top of the tree and bypass the DOS, so a
// test can prepare on one side and check on the other. A derived fixture that replaces SetUp or
// TearDown has to call these as well.
class DosFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    // In the test's own temporary folder, which goes when the test passes.
    const char* temporary = std::getenv("TMPDIR");
    std::string pattern = std::string(temporary != nullptr ? temporary : "/tmp") + "/vdos-XXXXXX";
    // mkdtemp overwrites the six X's in place, so the pattern must be a writable string and names
    // the real folder only after this call. On failure the assertion leaves SetUp with dos_ still
    // null.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    base_ = pattern;
    std::filesystem::create_directories(base_ / "c");
    std::filesystem::create_directories(base_ / "d");
    std::filesystem::create_directories(base_ / "outside");
    WriteHost("outside/secret.txt", "secret");
    dos_ = MakeDos("C:\\");
  }
  void TearDown() override {
    dos_.reset();
    std::error_code ignored;
    // Read-only folders or files left by a test must not stop the clean-up.
    for (auto& entry : std::filesystem::recursive_directory_iterator(
             base_, std::filesystem::directory_options::none, ignored)) {
      // Changing permissions follows a link, so a link planted by a test would alter its target,
      // possibly outside the tree.
      if (!entry.is_symlink()) {
        std::filesystem::permissions(entry.path(),
                                     std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
      }
    }
    std::filesystem::remove_all(base_, ignored);
  }

  // One drive letter is lower case, and the environment has an entry without "=" and one with an
  // empty value, so tests meet such input too.
  std::unique_ptr<VirtualDos> MakeDos(const std::string& current) {
    return std::make_unique<VirtualDos>(
        std::map<char, std::string>{{'C', (base_ / "c").string()},
                                    {'d', (base_ / "d").string()}},
        current, std::vector<std::string>{"COMSPEC=C:\\COMMAND.COM",
                                          "Path=C:\\;C:\\DOS", "BROKEN",
                                          "EMPTY="});
  }

  std::filesystem::path Host(const std::string& relative) const {
    return base_ / relative;
  }
  void WriteHost(const std::string& relative, const std::string& contents) {
    std::filesystem::create_directories(Host(relative).parent_path());
    std::ofstream(Host(relative), std::ios::binary) << contents;
  }
  std::string ReadHost(const std::string& relative) const {
    std::ifstream in(Host(relative), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  void MakeHostFolder(const std::string& relative) {
    std::filesystem::create_directories(Host(relative));
  }
  bool HostExists(const std::string& relative) const {
    std::error_code ignored;
    // symlink_status does not follow links, so a dangling link counts as existing.
    return std::filesystem::exists(
        std::filesystem::symlink_status(Host(relative), ignored));
  }

  // Whole-file helpers through the DOS calls themselves.
  uint16_t WriteDos(const char* path, const std::string& contents,
                    uint8_t attributes = 0) {
    platform::DosHandle handle = 0;
    if (uint16_t error = dos_->Create(path, attributes, &handle)) return error;
    uint16_t done = 0;
    // The count has 16 bits, so contents must stay below 65,536 bytes.
    uint16_t error = dos_->Write(handle, contents.data(),
                                 uint16_t(contents.size()), &done);
    dos_->Close(handle);
    return error;
  }
  uint16_t ReadDos(const char* path, std::string* contents) {
    platform::DosHandle handle = 0;
    if (uint16_t error = dos_->Open(path, platform::kOpenRead, &handle)) {
      return error;
    }
    contents->clear();
    char block[100];
    uint16_t done = 0;
    // A file of 250 bytes comes as 100, 100 and 50, and then a count of 0 ends the loop.
    while (dos_->Read(handle, block, sizeof block, &done) == 0 && done > 0) {
      contents->append(block, done);
    }
    dos_->Close(handle);
    return 0;
  }
  std::string Cwd(uint8_t drive = 0) {
    char buffer[64];
    // The filler is not zero, so the result is right only if the call writes its own terminator.
    std::memset(buffer, '#', sizeof buffer);
    if (dos_->GetCurrentDirectory(drive, buffer) != 0) return "<error>";
    return buffer;
  }

  std::filesystem::path base_;
  std::unique_ptr<VirtualDos> dos_;
};

}  // namespace vpc::testing
