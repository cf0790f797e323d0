// Headless runs of the real programs as a user's script drives them: how a
// run ends, what is refused before anything runs, and a child program on the
// same virtual PC.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>

#include "tests/support/program_run.h"

namespace {

using testing_support::RunProgram;
using testing_support::RunRequest;

bool SameScreens(const testing_support::RunResult& a, const testing_support::RunResult& b) {
  if (a.dumps.size() != b.dumps.size()) return false;
  for (size_t i = 0; i < a.dumps.size(); ++i) {
    if (a.dumps[i].name != b.dumps[i].name || a.dumps[i].rows != b.dumps[i].rows ||
        a.dumps[i].attrs != b.dumps[i].attrs) {
      return false;
    }
  }
  return true;
}

TEST(HeadlessRunTest, AUsedUpScriptEndsWithAnEndDumpAndStatus124) {
  RunRequest request;
  request.keys = "snap:first";
  const auto result = RunProgram(request);
  EXPECT_EQ(result.exitStatus, 124);
  ASSERT_FALSE(result.dumps.empty());
  EXPECT_EQ(result.dumps.front().name, "first");
  EXPECT_EQ(result.dumps.back().name, "end");
  EXPECT_NE(result.standardError.find("key script is used up"), std::string::npos);
}

TEST(HeadlessRunTest, AnUnknownTokenStopsBeforeAnythingRuns) {
  RunRequest request;
  request.keys = "Space\n  Spcae";
  const auto result = RunProgram(request);
  EXPECT_EQ(result.exitStatus, 2);
  EXPECT_TRUE(result.dumps.empty());
  EXPECT_TRUE(result.standardOutput.empty());
  EXPECT_NE(result.standardError.find(":2:3: unknown key 'Spcae'"), std::string::npos)
      << result.standardError;
}

TEST(HeadlessRunTest, ABadDescriptionIsOneLineAndStatus2BeforeAnythingIsDrawn) {
  RunRequest request;
  request.machineJson = R"({"video_mode": 3, "floppy": true})";
  request.keys = "Space";
  const auto result = RunProgram(request);
  EXPECT_EQ(result.exitStatus, 2);
  EXPECT_TRUE(result.dumps.empty());
  EXPECT_NE(result.standardError.find("machine.json: floppy: unknown key\n"), std::string::npos)
      << result.standardError;
  EXPECT_EQ(std::count(result.standardError.begin(), result.standardError.end(), '\n'), 1);
}

TEST(HeadlessRunTest, TheSameScriptGivesTheSameScreens) {
  RunRequest request;
  request.keys = "wait:0.3 snap:a wait:1 snap:b Space snap:c Down Down snap:d";
  const auto first = RunProgram(request);
  const auto second = RunProgram(request);
  ASSERT_GE(first.dumps.size(), 4u);
  EXPECT_TRUE(SameScreens(first, second));
}

TEST(HeadlessRunTest, AProgramThatEndsByItselfLeavesAnExitDump) {
  RunRequest request;
  request.args = {"/?"};
  request.keys = "";
  const auto result = RunProgram(request);
  EXPECT_EQ(result.exitStatus, 0);
  ASSERT_EQ(result.dumps.size(), 1u);
  EXPECT_EQ(result.dumps[0].name, "exit");
  EXPECT_FALSE(result.standardOutput.empty());
}

TEST(HeadlessRunTest, ASecondProgramOnTheSameStateIsRefused) {
  const std::string state = testing_support::MakeTempDir("state");
  const int fd = open((state + "/lock").c_str(), O_RDWR | O_CREAT, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(flock(fd, LOCK_EX | LOCK_NB), 0);
  RunRequest request;
  request.stateDir = state;
  request.keys = "Space";
  const auto result = RunProgram(request);
  close(fd);
  EXPECT_EQ(result.exitStatus, 2);
  EXPECT_TRUE(result.dumps.empty());
  EXPECT_NE(result.standardError.find("in use by another program"), std::string::npos)
      << result.standardError;
}

TEST(HeadlessRunTest, ParvosetRunsParvolinOnTheSameMachineAndScript) {
  const std::string log = testing_support::MakeTempDir("log") + "/commands.txt";
  RunRequest request;
  request.program = "parvoset";
  request.env = {{"PARVO_COMMANDS", log}};
  request.keys = "snap:installer Enter snap:setup Esc snap:back";
  const auto result = RunProgram(request);
  EXPECT_EQ(testing_support::ReadFile(log), "Parvolin X\n");
  ASSERT_TRUE(result.HasScreen("setup"));
  ASSERT_TRUE(result.HasScreen("back"));
  // The child drew over the parent's screen and the parent drew its own again.
  EXPECT_NE(result.Screen("setup").rows, result.Screen("installer").rows);
  EXPECT_EQ(result.Screen("back").rows, result.Screen("installer").rows);
  EXPECT_EQ(result.dumps.back().name, "end");
  EXPECT_EQ(result.exitStatus, 124);
  // One end for the whole run, and the child's end is not the run's.
  EXPECT_EQ(std::count_if(result.dumps.begin(), result.dumps.end(),
                          [](const auto& d) { return d.name == "end"; }),
            1);
  EXPECT_FALSE(result.HasScreen("exit"));
}

// The script's emergency key turns the PC off in the program that has it,
// and the run ends there, the parent with it.
TEST(HeadlessRunTest, TheScriptsEmergencyKeyEndsTheRunWithStatus130) {
  struct Case {
    const char* program;
    const char* keys;
  };
  for (const Case& c : {Case{"parvolin", "Space snap:menu wait:0.5 Ctrl-] Esc"},
                        Case{"parvoset", "Enter snap:menu Ctrl-]"}}) {
    RunRequest request;
    request.program = c.program;
    request.keys = c.keys;
    const auto result = RunProgram(request);
    EXPECT_EQ(result.exitStatus, 130) << c.program;
    EXPECT_NE(result.standardError.find("the virtual PC was turned off"), std::string::npos)
        << c.program << ": " << result.standardError;
    ASSERT_FALSE(result.dumps.empty()) << c.program;
    EXPECT_EQ(result.dumps.back().name, "end") << c.program;
    EXPECT_EQ(result.dumps.back().rows, result.Screen("menu").rows) << c.program;
    EXPECT_EQ(std::count_if(result.dumps.begin(), result.dumps.end(),
                            [](const auto& d) { return d.name == "end"; }),
              1)
        << c.program;
  }
}

// Each run starts its dump file afresh: a script run again on the same file
// shows only its own screens (the child a run starts appends to it, as
// ParvosetRunsParvolinOnTheSameMachineAndScript sees).
TEST(HeadlessRunTest, ARunStartsItsDumpFileAfresh) {
  const std::string file = testing_support::MakeTempDir("dumps") + "/screens.txt";
  testing_support::WriteFile(file, "=== stale\n");
  for (const char* snap : {"first", "second"}) {
    RunRequest request;
    request.keys = std::string("snap:") + snap;
    request.env = {{"PARVO_SCREEN", file}};
    EXPECT_EQ(RunProgram(request).exitStatus, 124);
  }
  std::vector<std::string> names;
  for (const auto& dump : testing_support::ParseDumps(testing_support::ReadFile(file))) {
    names.push_back(dump.name);
  }
  EXPECT_EQ(names, (std::vector<std::string>{"second", "end"}));
}

// The user started Parvoset: what the Parvolin it runs has to say carries
// Parvoset's name.
TEST(HeadlessRunTest, AChildsMessagesNameTheProgramTheUserStarted) {
  RunRequest request;
  request.program = "parvoset";
  request.keys = "Enter snap:child";
  const auto result = RunProgram(request);
  EXPECT_EQ(result.exitStatus, 124);
  ASSERT_TRUE(result.HasScreen("child"));
  EXPECT_EQ(result.standardError,
            "parvoset: the key script is used up and the program waits for a key\n");
}

// A C: without the COMMAND.COM that COMSPEC names: Parvoset's "Board
// Configuration and Diagnose" cannot run Parvolin. The user hears it once,
// however often it was tried; the DOS program sees what DOS would show it.
TEST(HeadlessRunTest, AMissingCommandInterpreterIsSaidOnce) {
  RunRequest request;
  request.program = "parvoset";
  request.machineJson = R"({"drives": {"C": "@WORK@"}, "cwd": "C:\\",
      "env": {"COMSPEC": "C:\\COMMAND.COM", "PATH": "C:\\"},
      "boards": [{"io_base": "0x6100", "irq": 11}]})";
  const std::string log = testing_support::MakeTempDir("log") + "/commands.txt";
  request.env = {{"PARVO_COMMANDS", log}};
  request.keys = "snap:before Enter snap:once Enter snap:twice";
  const auto result = RunProgram(request);
  EXPECT_EQ(result.exitStatus, 124);
  EXPECT_EQ(result.standardError,
            "parvoset: the key script is used up and the program waits for a key\n"
            "parvoset: no command interpreter: C:\\COMMAND.COM not found on drive C: (" +
                result.workDir + "/COMMAND.COM), so \"Parvolin X\" did not run\n");
  EXPECT_EQ(result.Screen("once").rows, result.Screen("before").rows);
  EXPECT_EQ(result.Screen("twice").rows, result.Screen("before").rows);
  EXPECT_FALSE(std::filesystem::exists(log)) << "no command line ran";
}

}  // namespace
