// A run recorded in the terminal (PARVO_RECORD) and replayed headless from
// the recording (PARVO_KEYS) ends the same way: the same last screen, the
// same exit status, the same files in the state directory. The terminal is
// a tmux pane; the keys are typed there at a person's pace, each once the
// screen it belongs to is shown.
#include <gtest/gtest.h>

#include "tests/support/shell.h"
#include "tests/support/short_folders.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/program_run.h"

namespace {

using testing_support::DecodeUtf8;
using testing_support::Shell;

bool Eventually(const std::function<bool()>& condition) {
  return testing_support::Eventually(condition, 30);
}

namespace fs = std::filesystem;
using testing_support::ReadFile;

// The 80 x 25 screen sits centred in a 100 x 30 pane.
constexpr int kPaneWidth = 100;
constexpr int kPaneHeight = 30;
constexpr int kTop = 2;
constexpr int kLeft = 10;

// A program in a tmux pane of its own, recording its keys.
class RecordedRun {
 public:
  RecordedRun(const std::string& program, const std::string& folder)
      : folder_(folder), socket_(testing_support::MakeShortFolder("tmux") + "/socket") {
    testing_support::WriteFile(
        folder_ + "/run.sh",
        "if infocmp tmux-256color >/dev/null 2>&1; then export TERM=tmux-256color;"
        " else export TERM=screen-256color; fi\n"
        "unset PARVO_MACHINE PARVO_KEYS PARVO_SCREEN\n"
        "PARVO_STATE='" + folder_ + "/state' PARVO_RECORD='" + folder_ + "/keys.txt' '" +
            testing_support::BinDir() + "/" + program + "'\n"
        "echo $? > '" + folder_ + "/rc.tmp' && mv '" + folder_ + "/rc.tmp' '" + folder_ + "/rc'\n"
        "exec sleep 600\n");
    Tmux("new-session -d -x " + std::to_string(kPaneWidth) + " -y " + std::to_string(kPaneHeight) +
         " -s main \"sh '" + folder_ + "/run.sh'\"");
  }
  ~RecordedRun() { Tmux("kill-server"); }
  RecordedRun(const RecordedRun&) = delete;
  RecordedRun& operator=(const RecordedRun&) = delete;

  void Keys(const std::string& arguments) const { Tmux("send-keys -t main " + arguments); }

  // The PC screen's 25 rows as the pane shows them.
  std::vector<std::u32string> Screen() const {
    std::vector<std::u32string> rows;
    std::istringstream lines(Tmux("capture-pane -p -t main"));
    int row = 0;
    for (std::string line; std::getline(lines, line); ++row) {
      if (row < kTop || row >= kTop + 25) continue;
      std::u32string text = DecodeUtf8(line);
      text.resize(kPaneWidth, U' ');
      rows.push_back(text.substr(kLeft, 80));
    }
    rows.resize(25, std::u32string(80, U' '));
    return rows;
  }
  bool Shows(const std::string& text) const {
    const std::u32string wanted = DecodeUtf8(text);
    for (const std::u32string& row : Screen()) {
      if (row.find(wanted) != std::u32string::npos) return true;
    }
    return false;
  }
  // The screen once it has stopped changing.
  std::vector<std::u32string> SettledScreen() const {
    std::vector<std::u32string> last = Screen();
    for (int i = 0; i < 100; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      std::vector<std::u32string> now = Screen();
      if (now == last) return now;
      last = now;
    }
    return last;
  }
  bool Ended() const { return Eventually([&] { return fs::exists(folder_ + "/rc"); }); }
  int ExitStatus() const { return std::atoi(ReadFile(folder_ + "/rc").c_str()); }
  std::string Recording() const { return ReadFile(folder_ + "/keys.txt"); }
  std::string StateDir() const { return folder_ + "/state"; }

 private:
  std::string Tmux(const std::string& arguments) const {
    return Shell("TERM=xterm-256color tmux -S '" + socket_ + "' -f /dev/null " + arguments +
                 " 2>/dev/null");
  }

  std::string folder_;
  std::string socket_;
};

// One step of a person's run: keys typed (tmux send-keys arguments), then
// what the screen shows once the program has dealt with them.
struct Step {
  std::string keys;
  std::string shown;
  std::string gone = {};  // and no longer shows
};

struct RecordedCase {
  const char* name;
  const char* program;
  std::string firstScreen;  // shown before the first key
  std::vector<Step> steps;
  bool powerOff;  // ends with the emergency key at the last screen, else by itself
  int status;
  std::vector<std::string> files;  // in the state directory, made by the run
};

class RecordReplayTest : public ::testing::TestWithParam<RecordedCase> {};

TEST_P(RecordReplayTest, TheReplayEndsAsTheTerminalRunDid) {
  if (std::system("tmux -V >/dev/null 2>&1") != 0) GTEST_SKIP() << "tmux is not installed";
  const RecordedCase& c = GetParam();
  const std::string folder = testing_support::MakeTempDir("recorded");
  std::vector<std::u32string> lastScreen;
  {
    RecordedRun run(c.program, folder);
    ASSERT_TRUE(Eventually([&] { return run.Shows(c.firstScreen); })) << c.firstScreen;
    for (const Step& step : c.steps) {
      run.Keys(step.keys);
      ASSERT_TRUE(Eventually([&] {
        return run.Shows(step.shown) && (step.gone.empty() || !run.Shows(step.gone));
      })) << "after " << step.keys << ": no " << step.shown;
    }
    if (c.powerOff) {
      lastScreen = run.SettledScreen();
      run.Keys("C-]");
    }
    ASSERT_TRUE(run.Ended());
    EXPECT_EQ(run.ExitStatus(), c.status);
  }
  const std::string recording = ReadFile(folder + "/keys.txt");
  EXPECT_NE(recording.find("\n# machine: built-in machine\n"), std::string::npos) << recording;
  if (c.powerOff) {
    EXPECT_NE(recording.find("Ctrl-]"), std::string::npos) << recording;
  }

  testing_support::RunRequest replay;
  replay.program = c.program;
  replay.keys = recording;
  const testing_support::RunResult result = testing_support::RunProgram(replay);
  EXPECT_EQ(result.exitStatus, c.status) << recording << result.standardError;
  if (c.powerOff) {
    const testing_support::ScreenDump& end = result.Screen("end");
    for (int row = 0; row < 25; ++row) {
      std::u32string replayed = end.rows[static_cast<size_t>(row)];
      EXPECT_EQ(replayed, lastScreen[static_cast<size_t>(row)]) << "row " << row;
    }
  } else {
    EXPECT_TRUE(result.HasScreen("exit"));
  }
  for (const std::string& file : c.files) {
    const std::string recorded = folder + "/state/" + file;
    ASSERT_TRUE(fs::exists(recorded)) << file;
    EXPECT_EQ(ReadFile(result.stateDir + "/" + file), ReadFile(recorded)) << file;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Runs, RecordReplayTest,
    ::testing::Values(
        // Space once the intro has scrolled half way (a pause of seconds);
        // the EEPROM test leaves A5A5h in words 8-63; the configuration is
        // saved to C:\SAVED.CFG; the PC is turned off at the main menu.
        RecordedCase{"EepromTestAndSavedConfiguration",
                     "parvolin",
                     "<  Press Space Bar to Continue  >",
                     {{"Space", "Choose VIEW CURRENT CONFIGURATION"},
                      {"Down Down Enter", "Test LAN board's EEPROM."},
                      {"Enter", "Help for EEPROM OK"},
                      {"Space", "Test LAN board's EEPROM."},
                      {"Escape", "Choose RUN DIAGNOSTICS"},
                      {"Down Enter", "Enter File Name To Save"},
                      {"-l '\\SAVED.CFG'", "SAVED.CFG"},
                      {"Enter", "Confirm saving to file."},
                      {"Space", "Choose SAVE CONFIGURATION TO FILE"}},
                     true,
                     130,
                     {"board0.eeprom.bin", "drive_c/SAVED.CFG"}},
        // Parvoset runs Parvolin X on the same PC, which writes a new
        // medium type into the EEPROM; Parvoset then ends by itself.
        RecordedCase{"InstallerAndTheProgramItStarts",
                     "parvoset",
                     "Esc:Return",
                     {{"Enter", "Choose VIEW CURRENT CONFIGURATION"},
                      {"Down Enter", "Choose MEDIUM TYPE"},
                      {"Enter", "Medium type SetUp"},
                      {"Down Down Enter", "10 BASE 5"},
                      {"Escape", "Update Confirm"},
                      {"Enter", "Choose SET UP NEW CONFIGURATION"},
                      {"Escape", "Esc:Return", "Main Menu"},
                      {"Escape", "YES"},
                      {"Enter", ""}},
                     false,
                     0,
                     {"board0.eeprom.bin"}}),
    [](const ::testing::TestParamInfo<RecordedCase>& param) { return param.param.name; });

}  // namespace
