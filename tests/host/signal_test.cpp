// Ending signals as a user or the system sends them, through a real
// pseudo-terminal: SIGINT, SIGTERM, SIGHUP and SIGQUIT to Parvolin and to
// Parvoset on each kind of screen, with and without a child program or the
// editor running. Afterwards the terminal is as the shell had it (modes,
// main screen, cursor shown), no process of the run is left and the virtual
// PC is free for the next run.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <cstring>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/program_run.h"
#include "tests/support/pty_session.h"

namespace {

using namespace std::chrono_literals;
using testing_support::PtySession;

const std::map<std::string, std::string> kKeyBytes = {
    {"Enter", "\r"}, {"Esc", "\x1B"}, {"Space", " "}, {"Down", "\x1B[B"}, {"F1", "\x1BOP"}};

// An editor as curses editors leave the terminal when they are killed:
// raw modes, the alternate screen on, the cursor hidden.
constexpr const char* kEditorScript =
    "#!/bin/sh\n"
    "stty raw -echo\n"
    "printf '\\033[?1049h\\033[?25lEDITOR-READY'\n"
    "exec sleep 60\n";

struct Screen {
  const char* name;
  const char* program;
  std::vector<const char*> keys;  // typed one by one
  const char* shows;              // a text that appears once the screen is up
};

const Screen kScreens[] = {
    {"ParvolinIntro", "parvolin", {}, "Continue"},
    {"ParvolinMainMenu", "parvolin", {"Space"}, "Accept"},
    {"ParvolinHelpWindow", "parvolin", {"Space", "F1"}, "Help for"},
    {"ParvolinViewConfiguration", "parvolin", {"Space", "Enter"}, "Address"},
    {"ParvolinSetUpMenu", "parvolin", {"Space", "Down", "Enter"}, "Previous"},
    {"ParvolinFileNameEditor", "parvolin", {"Space", "Down", "Down", "Down", "Enter"}, "filename"},
    {"ParvolinOnBoardTestsRunning",
     "parvolin",
     {"Space", "Down", "Down", "Enter", "Down", "Enter"},
     "Count"},
    {"ParvolinEepromTestResult", "parvolin", {"Space", "Down", "Down", "Enter", "Enter"}, "fine"},
    {"ParvolinExitQuestion", "parvolin", {"Space", "Esc"}, "sure"},
    {"ParvosetMainTopics", "parvoset", {}, "Topics"},
    {"ParvosetProfileList", "parvoset", {"Down", "Enter"}, "Generator"},
    {"ParvosetTargetQuery", "parvoset", {"Down", "Enter", "Enter"}, "Target"},
    {"ParvosetGuideList", "parvoset", {"Down", "Down", "Enter"}, "NETX"},
    {"ParvosetGuideViewer", "parvoset", {"Down", "Down", "Enter", "Enter"}, "-->"},
    {"ParvosetExitBox", "parvoset", {"Esc"}, "YES"},
    {"ParvosetWithParvolinChild", "parvoset", {"Enter"}, "Accept"},
    {"ParvosetWithParvolinChildTesting",
     "parvoset",
     {"Enter", "Down", "Down", "Enter", "Down", "Enter"},
     "Count"},
    {"ParvosetWithEditor", "parvoset", {"Down", "Down", "Enter", "Enter", "Enter"},
     "EDITOR-READY"},
};

const std::pair<const char*, int> kSignals[] = {
    {"SIGINT", SIGINT}, {"SIGTERM", SIGTERM}, {"SIGHUP", SIGHUP}, {"SIGQUIT", SIGQUIT}};

// What each program shows first (Parvolin's introduction, Parvoset's topics).
const char* FirstScreenText(const std::string& program) {
  return program == "parvolin" ? "Continue" : "Topics";
}

void PrintTo(const Screen& screen, std::ostream* out) { *out << screen.name; }

bool LockIsFree(const std::string& state) {
  const int fd = open((state + "/lock").c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) return true;  // never made
  const bool free = flock(fd, LOCK_EX | LOCK_NB) == 0;
  close(fd);
  return free;
}

class SignalTest : public ::testing::TestWithParam<std::tuple<Screen, std::pair<const char*, int>>> {};

TEST_P(SignalTest, GivesTheTerminalBackAndLeavesNothingRunning) {
  const Screen& screen = std::get<0>(GetParam());
  const int signal = std::get<1>(GetParam()).second;
  const std::string folder = testing_support::MakeTempDir("signal");
  const std::string state = folder + "/state";
  const std::string editor = folder + "/editor";
  testing_support::WriteFile(editor, kEditorScript);
  chmod(editor.c_str(), 0755);

  PtySession session(testing_support::BinDir() + "/" + screen.program, {},
                     {{"PARVO_STATE", state}, {"VISUAL", editor}});
  // Keys typed before the program has the terminal would be the shell's
  // (Enter a line feed): the first screen comes first.
  ASSERT_TRUE(session.WaitForText(FirstScreenText(screen.program), 20s)) << session.PlainOutput();
  for (const char* key : screen.keys) {
    // Each screen is up before the next key, so that no key is typed into
    // a screen that is not there yet (or into the editor).
    session.Key(kKeyBytes.at(key));
  }
  ASSERT_TRUE(session.WaitForText(screen.shows, 20s))
      << "never showed \"" << screen.shows << "\": " << session.PlainOutput();
  std::this_thread::sleep_for(50ms);
  const std::vector<pid_t> running = session.SessionProcesses();
  ASSERT_EQ(kill(session.Pid(), signal), 0);

  int status = 0;
  ASSERT_TRUE(session.WaitForExit(20s, &status)) << "still running after " << strsignal(signal);
  EXPECT_EQ(status, 128 + signal);
  EXPECT_TRUE(testing_support::SameModes(session.Modes(), session.ModesBefore()));
  std::string why;
  EXPECT_TRUE(testing_support::LeavesTerminalRestored(session.Output(), &why)) << why;
  // The child program or editor ended with us (it is ended asynchronously
  // by the kernel's pdeathsig at worst: a moment's grace).
  std::vector<pid_t> left = session.SessionProcesses();
  for (int i = 0; i < 100 && !left.empty(); ++i) {
    std::this_thread::sleep_for(10ms);
    left = session.SessionProcesses();
  }
  EXPECT_TRUE(left.empty()) << left.size() << " process(es) of the run left of "
                            << running.size();
  EXPECT_TRUE(LockIsFree(state));
}

INSTANTIATE_TEST_SUITE_P(
    Screens, SignalTest, ::testing::Combine(::testing::ValuesIn(kScreens), ::testing::ValuesIn(kSignals)),
    [](const auto& param) {
      return std::string(std::get<0>(param.param).name) + "_" + std::get<1>(param.param).first;
    });

// The other signals whose default ends a process (a user's kill -USR1, a
// timer, a CPU limit) give the terminal back just the same.
const std::pair<const char*, int> kOtherEndingSignals[] = {
    {"SIGUSR1", SIGUSR1},     {"SIGUSR2", SIGUSR2}, {"SIGALRM", SIGALRM},
    {"SIGVTALRM", SIGVTALRM}, {"SIGXCPU", SIGXCPU}, {"SIGPROF", SIGPROF}};

INSTANTIATE_TEST_SUITE_P(
    OtherSignals, SignalTest,
    ::testing::Combine(::testing::Values(kScreens[1], kScreens[9]),
                       ::testing::ValuesIn(kOtherEndingSignals)),
    [](const auto& param) {
      return std::string(std::get<0>(param.param).name) + "_" + std::get<1>(param.param).first;
    });

// Parvoset killed outright (no handler runs) while a program it started
// runs: the program ends with it, a moment later, through its parent-death
// signal. A second after the kill no process of the run is left.
class KilledParent : public ::testing::TestWithParam<Screen> {};

TEST_P(KilledParent, TakesItsProgramAlongWithinASecond) {
  const Screen& screen = GetParam();
  const std::string folder = testing_support::MakeTempDir("killed");
  const std::string editor = folder + "/editor";
  testing_support::WriteFile(editor, kEditorScript);
  chmod(editor.c_str(), 0755);
  PtySession session(testing_support::BinDir() + "/" + screen.program, {},
                     {{"PARVO_STATE", folder + "/state"}, {"VISUAL", editor}});
  ASSERT_TRUE(session.WaitForText(FirstScreenText(screen.program), 20s)) << session.PlainOutput();
  for (const char* key : screen.keys) session.Key(kKeyBytes.at(key));
  ASSERT_TRUE(session.WaitForText(screen.shows, 20s)) << session.PlainOutput();
  const std::vector<pid_t> running = session.SessionProcesses();
  ASSERT_GE(running.size(), 2u) << "the program Parvoset started is not running";
  ASSERT_EQ(kill(session.Pid(), SIGKILL), 0);
  int status = 0;
  ASSERT_TRUE(session.WaitForExit(20s, &status));
  EXPECT_EQ(status, 128 + SIGKILL);
  std::this_thread::sleep_for(1s);
  EXPECT_EQ(session.SessionProcesses(), std::vector<pid_t>{})
      << "left of " << running.size() << " a second after the kill";
}

INSTANTIATE_TEST_SUITE_P(Programs, KilledParent,
                         ::testing::Values(kScreens[15], kScreens[17]),
                         [](const ::testing::TestParamInfo<Screen>& param) {
                           return std::string(param.param.name);
                         });

// Ctrl-C typed while the editor has the terminal is the editor's: the
// keyboard's SIGINT reaches Parvoset too, which leaves it to the editor and
// goes on when the editor has ended.
TEST(LentTerminal, CtrlCTypedIntoTheEditorIsTheEditors) {
  const std::string folder = testing_support::MakeTempDir("ctrlc");
  const std::string editor = folder + "/editor";
  // An editor that takes Ctrl-C as a key of its own: it says so and ends.
  testing_support::WriteFile(editor,
                             "#!/bin/sh\n"
                             "trap 'echo EDITOR-GOT-CTRL-C; exit 0' INT\n"
                             "echo EDITOR-READY\n"
                             "while :; do sleep 0.05; done\n");
  chmod(editor.c_str(), 0755);
  PtySession session(testing_support::BinDir() + "/parvoset", {},
                     {{"PARVO_STATE", folder + "/state"}, {"VISUAL", editor}});
  ASSERT_TRUE(session.WaitForText(FirstScreenText("parvoset"), 20s)) << session.PlainOutput();
  for (const char* key : {"Down", "Down", "Enter", "Enter", "Enter"}) session.Key(kKeyBytes.at(key));
  ASSERT_TRUE(session.WaitForText("EDITOR-READY", 20s)) << session.PlainOutput();
  session.Type("\x03");
  ASSERT_TRUE(session.WaitForText("EDITOR-GOT-CTRL-C", 20s)) << session.PlainOutput();
  const size_t editorEnd = session.Output().find("EDITOR-GOT-CTRL-C");
  ASSERT_TRUE(session.WaitForText("NETX", 20s, editorEnd))
      << "Parvoset is not back at its guide list: " << session.PlainOutput(editorEnd);
  for (const char* key : {"Esc", "Esc", "Enter"}) session.Key(kKeyBytes.at(key));
  int status = 0;
  EXPECT_TRUE(session.WaitForExit(20s, &status));
  EXPECT_EQ(status, 0);
}

// An editor that leaves a process behind (a server it starts, say) must not
// keep the virtual PC locked once Parvoset has ended: nothing the programs
// start inherits the lock.
TEST(LockInheritanceTest, AnEditorsLeftoverProcessDoesNotHoldTheVirtualPc) {
  const std::string folder = testing_support::MakeTempDir("leftover");
  const std::string state = folder + "/state";
  const std::string editor = folder + "/editor";
  const std::string pidFile = folder + "/leftover.pid";
  testing_support::WriteFile(
      editor, "#!/bin/sh\nsetsid sh -c 'echo $$ > " + pidFile + ".tmp && mv " + pidFile +
                  ".tmp " + pidFile + " && exec sleep 60' </dev/null >/dev/null 2>&1 &\n"
                  "while [ ! -f " + pidFile + " ]; do sleep 0.01; done\necho EDITOR-DONE\n");
  chmod(editor.c_str(), 0755);
  PtySession session(testing_support::BinDir() + "/parvoset", {},
                     {{"PARVO_STATE", state}, {"VISUAL", editor}});
  ASSERT_TRUE(session.WaitForText(FirstScreenText("parvoset"), 20s)) << session.PlainOutput();
  for (const char* key : {"Down", "Down", "Enter", "Enter", "Enter"}) session.Key(kKeyBytes.at(key));
  ASSERT_TRUE(session.WaitForText("EDITOR-DONE", 20s)) << session.PlainOutput();
  const pid_t leftover = std::stoi(testing_support::ReadFile(pidFile));
  // The leftover's descriptors: none of them is the lock file.
  for (const auto& fd : std::filesystem::directory_iterator("/proc/" + std::to_string(leftover) + "/fd")) {
    std::error_code error;
    EXPECT_NE(std::filesystem::read_symlink(fd.path(), error).filename(), "lock");
  }
  // Back in the guide list; out through the main topics and the exit box.
  const size_t editorEnd = session.Output().find("EDITOR-DONE");
  ASSERT_TRUE(session.WaitForText("NETX", 20s, editorEnd));
  for (const char* key : {"Esc", "Esc", "Enter"}) session.Key(kKeyBytes.at(key));
  int status = 0;
  EXPECT_TRUE(session.WaitForExit(20s, &status));
  EXPECT_EQ(status, 0);
  EXPECT_EQ(kill(leftover, 0), 0) << "the leftover is meant to live on";
  EXPECT_TRUE(LockIsFree(state));
  kill(leftover, SIGKILL);
}

}  // namespace
