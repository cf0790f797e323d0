// The traversal corpus typed into every place a user types a path:
// Parvolin's file names for saving and loading a configuration, Parvoset's
// target directory (for an installation that makes it and for one that
// must find it), the guide paths of a driver disk's mainmenu.txt, and the
// editor's file. Nothing outside the mapped folders is read, written or
// created, and nothing lands in the program's host folder.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "host/session/command_interpreter.h"
#include "tests/support/program_run.h"
#include "tests/support/traversal_corpus.h"

namespace {

namespace fs = std::filesystem;
using testing_support::InsideADrive;
using testing_support::RunProgram;
using testing_support::RunRequest;

// A key script string that types `text` (every backslash escaped).
std::string Typed(const std::string& text) {
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '\\' || c == '"') quoted += '\\';
    quoted += c;
  }
  return quoted + "\"";
}

// The corpus entries a field takes as they are: `allowed` characters only
// (after "/" became "\" where `slashes` is false), at most `width` long.
std::vector<std::string> Typeable(const std::vector<std::string>& corpus, const std::string& allowed,
                                  size_t width, bool slashes) {
  std::vector<std::string> out;
  std::set<std::string> seen;
  for (std::string path : corpus) {
    if (!slashes) std::replace(path.begin(), path.end(), '/', '\\');
    if (path.empty() || path.size() > width) continue;
    if (path.find_first_not_of(allowed) != std::string::npos) continue;
    if (seen.insert(path).second) out.push_back(path);
  }
  return out;
}

const std::string kFileNameCharacters =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789.:\\";

std::string Printable() {
  std::string chars;
  for (char c = 0x21; c < 0x7F; ++c) chars += c;
  return chars;
}

class TraversalProgramsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tree_.top = testing_support::MakeTempDir("traversal-run");
    tree_.outside = tree_.top + "/outside";
    a_ = tree_.top + "/a";
    c_ = tree_.top + "/c";
    hostFolder_ = tree_.top + "/host";
    fs::create_directories(hostFolder_);
    fs::copy(testing_support::SourceDir() + "/driver_disk", a_, fs::copy_options::recursive);
    testing_support::WriteFile(c_ + "/COMMAND.COM", "placeholder");
    testing_support::WriteFile(c_ + "/AUTOEXEC.BAT", "@ECHO OFF\r\n");
    testing_support::WriteFile(c_ + "/CONFIG.SYS", "FILES=30\r\n");
    testing_support::PlantTraversalTree(tree_, c_);
    testing_support::PlantTraversalTree(tree_, a_);
    corpus_ = testing_support::TraversalPaths(tree_, 'C', 'A');
    const std::vector<std::string> fromA = testing_support::TraversalPaths(tree_, 'A', 'C');
    corpus_.insert(corpus_.end(), fromA.begin(), fromA.end());
    outsideBefore_ = testing_support::TreeRecord(tree_.outside);
  }
  void TearDown() override {
    std::error_code e;
    fs::remove_all(tree_.top, e);
  }

  RunRequest Request(const std::string& program, const std::string& cwd) const {
    RunRequest request;
    request.program = program;
    request.machineJson = "{\"boards\": [{\"io_base\": \"0x6100\", \"irq\": 11}], \"drives\": {\"A\": \"" +
                       a_ + "\", \"C\": \"" + c_ + "\"}, \"cwd\": \"" + cwd +
                       "\", \"env\": {\"COMSPEC\": \"C:\\\\COMMAND.COM\"}}";
    request.currentDir = hostFolder_;
    request.timeoutSeconds = 120;
    return request;
  }

  void ExpectNothingOutsideTouched() {
    EXPECT_EQ(testing_support::TreeRecord(tree_.outside), outsideBefore_);
    EXPECT_EQ(testing_support::NamesIn(tree_.top),
              (std::set<std::string>{"a", "c", "host", "outside"}));
    EXPECT_TRUE(testing_support::NamesIn(hostFolder_).empty());
    for (const std::string& drive : {a_, c_}) {
      for (const char* link : {"LINK", "ABSLINK", "UP", "SECRET.TXT", "CFGLINK.CFG", "SUB/OUT"}) {
        EXPECT_TRUE(fs::is_symlink(fs::symlink_status(drive + "/" + link))) << drive << link;
      }
    }
  }

  static void ExpectNoSecretOnScreen(const testing_support::RunResult& run) {
    for (const auto& dump : run.dumps) {
      for (int row = 0; row < 25; ++row) {
        EXPECT_EQ(dump.Row(row).find("OUTSIDE-SECRET"), std::string::npos) << dump.name;
      }
    }
  }

  testing_support::TraversalTree tree_;
  std::string a_;
  std::string c_;
  std::string hostFolder_;
  std::vector<std::string> corpus_;
  std::map<std::string, std::string> outsideBefore_;
};

TEST_F(TraversalProgramsTest, ParvolinSavesAndLoadsOnlyInsideTheDrives) {
  const std::vector<std::string> paths = Typeable(corpus_, kFileNameCharacters, 50, false);
  ASSERT_FALSE(paths.empty());
  // Save each name (the field starts with "C:": two Backspaces clear it),
  // then load each; Space confirms, or dismisses the warning, and a second
  // Space falls on the main menu, which ignores it.
  std::string keys = "Down Down Down ";
  for (size_t i = 0; i < paths.size(); ++i) {
    keys += "Enter Backspace Backspace " + Typed(paths[i]) + " Enter Space Space snap:s" +
            std::to_string(i) + " ";
  }
  keys += "Down ";
  for (size_t i = 0; i < paths.size(); ++i) {
    keys += "Enter Backspace Backspace " + Typed(paths[i]) + " Enter Space Space snap:l" +
            std::to_string(i) + " ";
  }
  keys += "Esc";
  RunRequest request = Request("parvolin", "C:\\\\");
  request.args = {"X"};
  request.keys = keys;
  const auto run = RunProgram(request);
  EXPECT_EQ(run.exitStatus, 0) << run.standardError;
  for (size_t i = 0; i < paths.size(); ++i) {
    for (const char* kind : {"s", "l"}) {
      const std::string name = kind + std::to_string(i);
      ASSERT_TRUE(run.HasScreen(name)) << paths[i];
      EXPECT_NE(run.Screen(name).Row(24).find("Exit = Esc"), std::string::npos)
          << "not back in the main menu after " << paths[i];
    }
  }
  // The configuration file outside (word 00C2h) never reached the EEPROM.
  const std::string eeprom = testing_support::ReadFile(run.stateDir + "/board0.eeprom.bin");
  EXPECT_TRUE(eeprom.empty() || (eeprom[0] == 0 && eeprom[1] == 0));
  ExpectNoSecretOnScreen(run);
  ExpectNothingOutsideTouched();
  size_t saved = 0;
  for (const auto& entry : fs::recursive_directory_iterator(c_)) {
    saved += entry.is_regular_file() && fs::file_size(entry.path()) == 24;
  }
  EXPECT_GT(saved, 0u);
  RecordProperty("paths", static_cast<int>(paths.size()));
  std::printf("%zu file names saved and loaded, %zu files saved\n", paths.size(), saved);
}

TEST_F(TraversalProgramsTest, ParvosetInstallsOnlyInsideTheDrives) {
  const std::vector<std::string> paths = Typeable(corpus_, Printable(), 30, true);
  ASSERT_FALSE(paths.empty());
  // Row 0 makes its target; row 5 must find it. Each: the default cleared
  // with Delete, the path typed, "n" to the change question, then Space
  // for each warning and the completion box (Space in the list is ignored).
  const std::string answers = " Enter \"n\" Space Space Space Space Space Space Space Space snap:";
  std::string keys = "Down Enter ";
  for (size_t i = 0; i < paths.size(); ++i) {
    keys += "Enter Del Del Del Del Del Del Del Del Del Del Del Del " + Typed(paths[i]) + answers +
            "t" + std::to_string(i) + " ";
  }
  keys += "Down Down Down Down Down ";
  for (size_t i = 0; i < paths.size(); ++i) {
    keys += "Enter Del Del Del Del Del Del Del Del Del Del Del Del Del Del " + Typed(paths[i]) +
            answers + "m" + std::to_string(i) + " ";
  }
  keys += "Esc Esc Enter";
  RunRequest request = Request("parvoset", "A:\\\\");
  request.keys = keys;
  const auto run = RunProgram(request);
  EXPECT_EQ(run.exitStatus, 0) << run.standardError;
  for (size_t i = 0; i < paths.size(); ++i) {
    for (const char* kind : {"t", "m"}) {
      const std::string name = kind + std::to_string(i);
      ASSERT_TRUE(run.HasScreen(name)) << paths[i];
      EXPECT_NE(run.Screen(name).Row(8).find("Driver Profile Generator"), std::string::npos)
          << "not back in the list after " << paths[i];
    }
  }
  ExpectNoSecretOnScreen(run);
  ExpectNothingOutsideTouched();
  // What the installations made, they made inside: C:\NWCLIENT-like folders.
  size_t made = 0;
  for (const auto& entry : fs::recursive_directory_iterator(c_)) made += entry.path().filename() == "STARTNET.BAT";
  EXPECT_GT(made, 0u);
  RecordProperty("paths", static_cast<int>(paths.size()));
  std::printf("%zu target directories installed to, %zu StartNet.bat written\n", paths.size(), made);
}

TEST_F(TraversalProgramsTest, ParvosetGuidePathsReadOnlyInsideTheDrives) {
  const std::vector<std::string> paths = Typeable(corpus_, Printable(), 30, true);
  ASSERT_FALSE(paths.empty());
  // A driver disk whose mainmenu.txt names the corpus as guide files.
  // Two real guides among them, one reached by climbing above the root
  // (which stops there), so that the viewer and the editor run too.
  std::vector<std::string> entries = {"TXT\\MS\\MSLANMAN.TXT", "..\\TXT\\MS\\MSWIN95.TXT"};
  entries.insert(entries.end(), paths.begin(), paths.end());
  std::string list;
  for (size_t i = 0; i < entries.size(); ++i) {
    std::string label = "  Guide " + std::to_string(i);
    label.resize(49, ' ');
    list += label + entries[i] + "\r\n";
  }
  testing_support::WriteFile(a_ + "/MAINMENU.TXT", list);
  // Enter opens the viewer (then Enter runs the editor and comes back) or a
  // warning (then Enter dismisses it); either way back in the list.
  std::string keys = "Down Down Enter ";
  for (size_t i = 0; i < entries.size(); ++i) {
    keys += "Enter snap:g" + std::to_string(i) + " Enter Down ";
  }
  keys += "Esc Esc Enter";
  const std::string log = testing_support::MakeTempDir("traversal-log") + "/commands.log";
  RunRequest request = Request("parvoset", "A:\\\\");
  request.keys = keys;
  request.env = {{"PARVO_COMMANDS", log}};
  const auto run = RunProgram(request);
  EXPECT_EQ(run.exitStatus, 0) << run.standardError;
  for (size_t i = 0; i < entries.size(); ++i) {
    EXPECT_TRUE(run.HasScreen("g" + std::to_string(i))) << entries[i];
  }
  EXPECT_EQ(run.Screen("g1").Row(5).substr(4, 23), "Installation Guide --> ");
  const std::string commands = testing_support::ReadFile(log);
  EXPECT_NE(commands.find("edit TXT\\MS\\MSLANMAN.TXT\n"), std::string::npos) << commands;
  EXPECT_NE(commands.find("edit ..\\TXT\\MS\\MSWIN95.TXT\n"), std::string::npos) << commands;
  ExpectNoSecretOnScreen(run);
  ExpectNothingOutsideTouched();
  RecordProperty("paths", static_cast<int>(paths.size()));
  std::printf("%zu guide paths opened\n", paths.size());
}

// "edit PATH": the host file handed to the editor lies inside its drive, or
// the interpreter says "Path not found" and starts nothing.
class RecordingHost : public host::CommandHost {
 public:
  std::optional<int> RunChild(const std::string&, const std::vector<std::string>&) override {
    return 0;
  }
  void Edit(const std::string& hostPath) override { edited.push_back(hostPath); }
  std::vector<std::string> edited;
};

TEST_F(TraversalProgramsTest, TheEditorsFileIsAlwaysInsideADrive) {
  const auto machine = vpc::Machine::Create(
      "{\"drives\": {\"A\": \"" + a_ + "\", \"C\": \"" + c_ + "\"}, \"cwd\": \"A:\\\\\"}", "m.json",
      tree_.top, tree_.top);
  RecordingHost recorder;
  host::CommandInterpreter interpreter(*machine, recorder);
  int started = 0;
  for (const std::string& path : corpus_) {
    if (path.find_first_of(" \t") != std::string::npos) continue;  // one word
    recorder.edited.clear();
    uint8_t code = 0;
    ASSERT_EQ(interpreter.Execute("C:\\COMMAND.COM", ("edit " + path).c_str(), &code),
              platform::kDosOk);
    for (const std::string& host : recorder.edited) {
      ++started;
      EXPECT_TRUE(InsideADrive(host, {a_, c_})) << "edit " << path << " opened " << host;
    }
  }
  ExpectNothingOutsideTouched();
  std::printf("%zu editor paths, %d editors started\n", corpus_.size(), started);
}

}  // namespace
