// Runs the real Parvoset headless on a machine whose drive A: is a fresh
// copy of the driver disk (the current drive) and whose C: starts empty.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/support/program_run.h"

namespace parvoset_test {

namespace fs = std::filesystem;
using testing_support::RunResult;
using testing_support::ScreenDump;

inline std::string SourceRoot() { return testing_support::SourceDir(); }

class ParvosetRun : public ::testing::Test {
 protected:
  void SetUp() override {
    work = testing_support::MakeTempDir("parvoset");
    fs::copy(SourceRoot() + "/driver_disk", work + "/A", fs::copy_options::recursive);
    fs::create_directories(work + "/C");
    // The interpreter COMSPEC names; the virtual PC's own stands behind it.
    PutC("COMMAND.COM", "placeholder of the command interpreter\r\n");
  }

  RunResult Run(const std::string& keys) {
    testing_support::RunRequest request;
    request.program = "parvoset";
    request.machineJson = R"({
      "drives": {"A": "@WORK@/A", "C": "@WORK@/C"},
      "cwd": "A:\\",
      "env": {"COMSPEC": "C:\\COMMAND.COM", "PATH": "C:\\"},
      "boards": [{"io_base": "0x6100", "irq": 11}])" + machineExtra + "}";
    request.keys = keys;
    request.workDir = work;
    request.env = {{"PARVO_COMMANDS", work + "/commands.log"}};
    return testing_support::RunProgram(request);
  }

  void PutA(const std::string& path, const std::string& text) {
    testing_support::WriteFile(work + "/A/" + path, text);
  }
  void PutC(const std::string& path, const std::string& text) {
    testing_support::WriteFile(work + "/C/" + path, text);
  }
  std::string ReadA(const std::string& path) const {
    return testing_support::ReadFile(work + "/A/" + path);
  }
  std::string ReadC(const std::string& path) const {
    return testing_support::ReadFile(work + "/C/" + path);
  }
  bool ExistsC(const std::string& path) const { return fs::exists(work + "/C/" + path); }
  // Nothing but the interpreter is on C:.
  bool NothingWrittenOnC() const {
    for (const fs::directory_entry& entry : fs::directory_iterator(work + "/C")) {
      if (entry.path().filename() != "COMMAND.COM") return false;
    }
    return true;
  }
  std::string Commands() const { return testing_support::ReadFile(work + "/commands.log"); }

  // Keys that leave the Main Topics box and answer YES in the exit box.
  static constexpr const char* kQuit = " Esc Enter";

  std::string work;
  std::string machineExtra;  // more keys of the machine description: ', "key": value'
};

// Every cell of a rectangle has this attribute.
inline ::testing::AssertionResult AttrsAre(const ScreenDump& s, int row, int col, int length,
                                           uint8_t attr) {
  for (int c = col; c < col + length; ++c) {
    if (s.Attr(row, c) != attr) {
      return ::testing::AssertionFailure()
             << "cell (" << row << "," << c << ") has attribute " << std::hex
             << int(s.Attr(row, c)) << ", not " << int(attr);
    }
  }
  return ::testing::AssertionSuccess();
}

}  // namespace parvoset_test
