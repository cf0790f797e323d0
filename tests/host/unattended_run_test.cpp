// Runs with no terminal at all (cron, a service, a CI job) and runs that
// name their state directory relative to where they start.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/program_run.h"

namespace {

namespace fs = std::filesystem;
using testing_support::RunProgram;
using testing_support::RunResult;
using testing_support::RunRequest;

constexpr char kUsage[] =
    "\n The available parameters are:\n  /? : Show this message.\n"
    "  /T : Test the LAN adapter and output to a log file.\n";

size_t Lines(const std::string& text) { return std::count(text.begin(), text.end(), '\n'); }

RunRequest Unattended(const std::string& program, std::vector<std::string> args) {
  RunRequest request;
  request.program = program;
  request.args = std::move(args);
  request.withoutTerminal = true;
  // One healthy board, drive C in the work folder for the test log.
  request.machineJson = R"({"boards": [{"io_base": "0x6100", "irq": 11}],
                            "drives": {"C": "@WORK@"}})";
  return request;
}

TEST(UnattendedRun, TheUsageIsPrintedAndTheRunEndsWithStatus0) {
  const RunResult run = RunProgram(Unattended("parvolin", {"/?"}));
  EXPECT_EQ(run.exitStatus, 0) << run.standardError;
  EXPECT_EQ(run.standardOutput, kUsage);
  EXPECT_EQ(run.standardError, "");
}

TEST(UnattendedRun, TheTestLogIsWrittenAndItsMessagePrinted) {
  const RunResult run = RunProgram(Unattended("parvolin", {"/T"}));
  EXPECT_EQ(run.exitStatus, 0) << run.standardError;
  EXPECT_EQ(run.standardOutput, "\nTest complete! Log file(K731LOG) created successfully!\n");
  EXPECT_EQ(run.standardError, "");
  const std::string log = testing_support::ReadFile(run.workDir + "/K731LOG");
  EXPECT_NE(log.find("Mechanism = 1"), std::string::npos) << log;
  EXPECT_NE(log.find("IO base = 6100"), std::string::npos) << log;
}

// A program that comes to wait for a key ends as a used-up key script does:
// the screen it waits on as the "end" dump, one line, status 124.
TEST(UnattendedRun, AProgramThatWaitsForAKeyEndsWithStatus124) {
  for (const char* program : {"parvolin", "parvoset"}) {
    SCOPED_TRACE(program);
    const RunResult run = RunProgram(Unattended(program, {}));
    EXPECT_EQ(run.exitStatus, 124);
    EXPECT_EQ(Lines(run.standardError), 1u) << run.standardError;
    EXPECT_NE(run.standardError.find(std::string(program) + ": there is no terminal"),
              std::string::npos)
        << run.standardError;
    ASSERT_EQ(run.dumps.size(), 1u);
    EXPECT_EQ(run.dumps[0].name, "end");
    EXPECT_TRUE(run.standardOutput.empty());
  }
}

// PARVO_STATE=st counts from the current directory, for the built-in
// machines of both programs (Parvoset's has the driver disk in A:).
TEST(RelativeStateDirectory, IsTakenFromTheCurrentDirectory) {
  for (const char* program : {"parvolin", "parvoset"}) {
    SCOPED_TRACE(program);
    const std::string here = testing_support::MakeTempDir("relative_state");
    RunRequest request;
    request.program = program;
    request.keys = "snap:first";
    request.currentDir = here;
    request.env = {{"PARVO_STATE", "st"}};
    const RunResult run = RunProgram(request);
    EXPECT_EQ(run.exitStatus, 124) << run.standardError;
    EXPECT_EQ(Lines(run.standardError), 1u) << run.standardError;
    ASSERT_TRUE(run.HasScreen("first"));
    EXPECT_NE(run.Screen("first").Row(0), std::string(80, ' ')) << "nothing drawn";
    EXPECT_TRUE(fs::is_regular_file(here + "/st/drive_c/AUTOEXEC.BAT"));
    EXPECT_TRUE(fs::is_regular_file(here + "/st/lock"));
    EXPECT_FALSE(fs::exists(here + "/st/st"));
    if (std::string(program) == "parvoset") {
      EXPECT_TRUE(fs::is_regular_file(here + "/st/drive_a/MAINMENU.TXT"));
    }
  }
}

// A second run from another directory with the same relative name is a
// different virtual PC; from the same directory it is the same one.
TEST(RelativeStateDirectory, NamesTheFolderUnderTheDirectoryTheRunStartsIn) {
  const std::string here = testing_support::MakeTempDir("relative_state_two");
  fs::create_directories(here + "/a/sub");
  RunRequest request;
  request.keys = "snap:first";
  request.env = {{"PARVO_STATE", "../st"}};
  request.currentDir = here + "/a/sub";
  EXPECT_EQ(RunProgram(request).exitStatus, 124);
  EXPECT_TRUE(fs::is_directory(here + "/a/st/drive_c"));
  EXPECT_FALSE(fs::exists(here + "/a/sub/st"));
}

}  // namespace
