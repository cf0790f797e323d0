// The terminal front end as a person meets it: the test program runs itself
// as a small DOS-screen program inside a tmux pane, types keys into it with
// tmux and reads back what the pane shows.
#include <gtest/gtest.h>

#include "tests/support/shell.h"
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "host/screen/cp437.h"
#include "host/screen/png_file.h"
#include "host/terminal/terminal.h"
#include "host/terminal/terminal_screen.h"
#include "tests/support/program_run.h"

namespace host {
namespace {

using testing_support::DecodeUtf8;
using testing_support::Eventually;
using testing_support::Shell;

// ---------------------------------------------------------------------------
// The program in the pane. It starts before the test framework when
// PARVO_TERMINAL_CHILD names a folder: it shows the test screen, writes every
// key it reads to <folder>/keys, and on the emergency key closes the terminal
// and prints two lines. PARVO_TERMINAL_CHILD_MODE "mono" shows the screen as
// video mode 7; "suspend" lends the terminal to a shell command at the first
// key, until Ctrl-C ends that command; "segv" or "abort" crash on the first key, "exit" calls exit(5) on the
// first key without closing.

constexpr platform::CursorState kChildCursor = {0x0D, 0x0E, 20, 10};

// Row 0-3: the 256 code page 437 characters, 64 a row, attribute 07h.
// Row 5: 'A' in a set of attributes, one every other column.
// Row 24, column 79: 'Z' in the bottom right corner.
constexpr uint8_t kSampleAttributes[] = {0x07, 0x1F, 0x4E, 0x70, 0x8C, 0x0F, 0x21, 0x08, 0x01};

std::vector<uint8_t> ChildScreen() {
  std::vector<uint8_t> cells(4000);
  for (int i = 0; i < 2000; ++i) {
    cells[2 * i] = ' ';
    cells[2 * i + 1] = 0x07;
  }
  for (int code = 0; code < 256; ++code) {
    cells[2 * ((code / 64) * 80 + code % 64)] = static_cast<uint8_t>(code);
  }
  for (size_t i = 0; i < sizeof kSampleAttributes; ++i) {
    const size_t cell = 5 * 80 + 2 * i;
    cells[2 * cell] = 'A';
    cells[2 * cell + 1] = kSampleAttributes[i];
  }
  cells[2 * 1999] = 'Z';
  return cells;
}

void AppendToFile(const std::string& path, const std::string& text) {
  std::FILE* file = std::fopen(path.c_str(), "a");
  if (file == nullptr) return;
  std::fputs(text.c_str(), file);
  std::fclose(file);
}

// Lends the terminal to a shell command that notes the terminal's modes and
// then waits until it is interrupted (or a file "go" appears).
void LendTheTerminal(Terminal& terminal, const std::string& folder) {
  terminal.Suspend();
  const std::string script = "cd '" + folder +
                             "' && stty -g > during.tmp && mv during.tmp during && "
                             "while [ ! -f go ]; do sleep 0.05; done";
  const pid_t pid = fork();
  if (pid == 0) {
    execl("/bin/sh", "sh", "-c", script.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  while (pid > 0 && waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  terminal.Resume();
}

[[noreturn]] void RunChild(const std::string& folder, const std::string& mode) {
  Terminal terminal;
  if (!terminal.Open()) {
    AppendToFile(folder + "/ready", "no terminal\n");
    std::_Exit(3);
  }
  const std::vector<uint8_t> cells = ChildScreen();
  const bool monochrome = mode == "mono";
  terminal.Present(cells.data(), monochrome, kChildCursor);
  AppendToFile(folder + "/ready", std::to_string(getpid()) + "\n");
  bool lent = false;
  for (;;) {
    PcKey keys[16];
    bool powerOff = false;
    const int count = terminal.ReadKeys(-1, keys, 16, &powerOff);
    for (int i = 0; i < count; ++i) {
      char line[16];
      std::snprintf(line, sizeof line, "%02X/%02X\n", keys[i].character, keys[i].scanCode);
      AppendToFile(folder + "/keys", line);
    }
    if (count > 0 && mode == "segv") raise(SIGSEGV);
    if (count > 0 && mode == "abort") std::abort();
    if (count > 0 && mode == "exit") std::exit(5);
    if (count > 0 && mode == "suspend" && !lent) {
      LendTheTerminal(terminal, folder);
      lent = true;
    }
    if (powerOff) {
      terminal.Close();
      std::fputs("powered off\nsecond line\n", stdout);
      std::fflush(stdout);
      std::_Exit(0);
    }
    terminal.Present(cells.data(), monochrome, kChildCursor);
  }
}

const bool kRanAsChild = [] {
  const char* folder = std::getenv("PARVO_TERMINAL_CHILD");
  if (folder == nullptr) return false;
  const char* mode = std::getenv("PARVO_TERMINAL_CHILD_MODE");
  RunChild(folder, mode != nullptr ? mode : "keys");
}();

// ---------------------------------------------------------------------------
// The test side.

bool HaveTmux() { return std::system("tmux -V >/dev/null 2>&1") == 0; }

std::string SelfPath() {
  char path[4096];
  const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  return length > 0 ? std::string(path, static_cast<size_t>(length)) : std::string();
}

struct CommandLine {
  std::string text;
};

// A tmux server of its own with one pane running the child.
class TmuxPane {
 public:
  // Runs the test program as the child in `mode`.
  TmuxPane(int width, int height, const std::string& mode)
      : TmuxPane(width, height,
                 CommandLine{"PARVO_TERMINAL_CHILD='@FOLDER@' PARVO_TERMINAL_CHILD_MODE=" + mode +
                             " '" + SelfPath() + "'"}) {}
  // Runs a command line; "@FOLDER@" in it stands for the pane's folder.
  TmuxPane(int width, int height, const CommandLine& commandLine)
      : folder_(testing_support::MakeTempDir("terminal")),
        socket_(folder_ + "/tmux.socket"),
        width_(width) {
    std::string command = commandLine.text;
    for (size_t at; (at = command.find("@FOLDER@")) != std::string::npos;) {
      command.replace(at, 8, folder_);
    }
    testing_support::WriteFile(
        folder_ + "/run.sh",
        "cd '" + folder_ + "'\n"
        // A 256-colour terminal type, whatever tmux was built to default to.
        "if infocmp tmux-256color >/dev/null 2>&1; then export TERM=tmux-256color;"
        " else export TERM=screen-256color; fi\n"
        "stty -g > before\n"
        // The shell itself outlives a Ctrl-C typed into the pane.
        "trap true INT\n"
        // Stale sizes in the environment, as a shell may leave them: the
        // terminal's own size must win.
        "COLUMNS=50 LINES=10 " + command + "\n"
        "echo $? > rc\n"
        "stty -g > after\n"
        "exec sleep 600\n");
    Tmux("new-session -d -x " + std::to_string(width) + " -y " + std::to_string(height) +
         " -s main \"sh '" + folder_ + "/run.sh'\"");
  }
  ~TmuxPane() {
    Tmux("kill-server");
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  TmuxPane(const TmuxPane&) = delete;
  TmuxPane& operator=(const TmuxPane&) = delete;

  std::string Tmux(const std::string& arguments) const {
    return Shell("TERM=xterm-256color tmux -S '" + socket_ + "' -f /dev/null " + arguments +
                 " 2>/dev/null");
  }
  void Keys(const std::string& names) const { Tmux("send-keys -t main " + names); }
  std::string Format(const std::string& format) const {
    std::string value = Tmux("display -p -t main '" + format + "'");
    while (!value.empty() && value.back() == '\n') value.pop_back();
    return value;
  }
  // The pane's rows as characters, blank-padded to the pane's width.
  std::vector<std::u32string> Rows() const {
    std::vector<std::u32string> rows;
    std::istringstream lines(Tmux("capture-pane -p -t main"));
    for (std::string line; std::getline(lines, line);) {
      std::u32string row = DecodeUtf8(line);
      if (static_cast<int>(row.size()) < width_) row.resize(width_, U' ');
      rows.push_back(row);
    }
    return rows;
  }
  std::u32string Row(int row) const {
    const auto rows = Rows();
    return row < static_cast<int>(rows.size()) ? rows[row] : std::u32string();
  }
  // One row with tmux's SGR sequences in it.
  std::string EscapedRow(int row) const {
    return Tmux("capture-pane -p -e -t main -S " + std::to_string(row) + " -E " +
                std::to_string(row));
  }

  std::string File(const std::string& name) const {
    std::ifstream in(folder_ + "/" + name);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  bool Ready() const {
    return Eventually([&] { return !File("ready").empty(); }) && File("ready") != "no terminal\n";
  }
  const std::string& Folder() const { return folder_; }
  pid_t ChildPid() const { return static_cast<pid_t>(std::atoi(File("ready").c_str())); }
  bool Ended() const { return Eventually([&] { return !File("after").empty(); }); }
  int ExitStatus() const { return std::atoi(File("rc").c_str()); }

 private:
  std::string folder_;
  std::string socket_;
  int width_;
};

class TerminalInTmux : public testing::Test {
 protected:
  void SetUp() override {
    if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed";
  }
};

// The 80 x 25 screen sits centred in the 100 x 30 pane.
constexpr int kTop = 2;
constexpr int kLeft = 10;

TEST_F(TerminalInTmux, ShowsEveryGlyphCentred) {
  TmuxPane pane(100, 30, "keys");
  ASSERT_TRUE(pane.Ready());
  ASSERT_TRUE(Eventually([&] { return pane.Row(kTop + 24)[kLeft + 79] == U'Z'; }));
  const auto rows = pane.Rows();
  for (int code = 0; code < 256; ++code) {
    const char32_t shown = rows[kTop + code / 64][kLeft + code % 64];
    EXPECT_EQ(shown, Cp437ToUnicode(static_cast<uint8_t>(code))) << "code " << code;
  }
  EXPECT_EQ(rows[kTop + 5][kLeft], U'A');
  // Nothing of the PC screen outside its 80 x 25 cells; below it, the host
  // keys' hint, under its right-hand end.
  EXPECT_EQ(rows[kTop - 1], std::u32string(100, U' '));
  const std::u32string hint = DecodeUtf8(kHostKeysHint);
  EXPECT_EQ(rows[kTop + 25], std::u32string(kLeft + 80 - hint.size(), U' ') + hint +
                                 std::u32string(100 - kLeft - 80, U' '));
  EXPECT_EQ(rows[kTop + 24].substr(0, kLeft), std::u32string(kLeft, U' '));
  // The cursor where the BIOS has it, shown.
  EXPECT_EQ(pane.Format("#{cursor_x},#{cursor_y},#{cursor_flag}"),
            std::to_string(kLeft + 10) + "," + std::to_string(kTop + 20) + ",1");
}

// A cell's look as tmux reports it in SGR sequences.
struct SgrLook {
  int foreground = -1;  // -1: the terminal's default; 8-15 the bright colours
  int background = -1;
  bool bold = false, underline = false, blink = false, reverse = false;

  void Apply(const std::string& parameters) {
    std::vector<int> values;
    std::istringstream in(parameters);
    for (std::string value; std::getline(in, value, ';');) values.push_back(std::atoi(value.c_str()));
    if (values.empty()) values.push_back(0);
    for (size_t i = 0; i < values.size(); ++i) {
      const int v = values[i];
      if (v == 0) {
        *this = SgrLook{};
      } else if (v == 1 || v == 22) {
        bold = v == 1;
      } else if (v == 4 || v == 24) {
        underline = v == 4;
      } else if (v == 5 || v == 25) {
        blink = v == 5;
      } else if (v == 7 || v == 27) {
        reverse = v == 7;
      } else if (v >= 30 && v <= 37) {
        foreground = v - 30;
      } else if (v == 39) {
        foreground = -1;
      } else if (v >= 40 && v <= 47) {
        background = v - 40;
      } else if (v == 49) {
        background = -1;
      } else if (v >= 90 && v <= 97) {
        foreground = v - 90 + 8;
      } else if (v >= 100 && v <= 107) {
        background = v - 100 + 8;
      } else if ((v == 38 || v == 48) && i + 2 < values.size() && values[i + 1] == 5) {
        (v == 38 ? foreground : background) = values[i + 2];
        i += 2;
      }
    }
  }
};

// The look of the cell at `column` of a row captured with its sequences.
SgrLook LookAt(const std::string& escaped, int column) {
  SgrLook look;
  int shown = 0;
  for (size_t i = 0; i < escaped.size();) {
    if (escaped[i] == '\x1B' && i + 1 < escaped.size() && escaped[i + 1] == '[') {
      const size_t end = escaped.find('m', i);
      if (end == std::string::npos) break;
      look.Apply(escaped.substr(i + 2, end - i - 2));
      i = end + 1;
      continue;
    }
    if (shown == column) return look;
    const auto lead = static_cast<unsigned char>(escaped[i]);
    i += lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    ++shown;
  }
  return look;
}

// The look of sample i of row 5.
SgrLook SampleLook(const std::string& escapedRow, int sample) {
  return LookAt(escapedRow, kLeft + 2 * sample);
}

int SampleOf(uint8_t attribute) {
  return static_cast<int>(
      std::find(std::begin(kSampleAttributes), std::end(kSampleAttributes), attribute) -
      std::begin(kSampleAttributes));
}

struct ColourCase {
  uint8_t attribute;
  int foreground, background;
  bool blink;
};

TEST_F(TerminalInTmux, ShowsAttributesAsColours) {
  TmuxPane pane(100, 30, "keys");
  ASSERT_TRUE(pane.Ready());
  ASSERT_TRUE(Eventually([&] { return pane.Row(kTop + 5)[kLeft] == U'A'; }));
  const std::string row = pane.EscapedRow(kTop + 5);
  // Terminal colour numbers: 0 black, 1 red, 2 green, 3 yellow, 4 blue,
  // 5 magenta, 6 cyan, 7 white, +8 bright.
  const ColourCase cases[] = {
      {0x07, 7, 0, false},  {0x1F, 15, 4, false}, {0x4E, 11, 1, false},
      {0x70, 0, 7, false},  {0x8C, 9, 0, true},   {0x0F, 15, 0, false},
      {0x21, 4, 2, false},  {0x08, 8, 0, false},  {0x01, 4, 0, false},
  };
  for (const ColourCase& c : cases) {
    const SgrLook look = SampleLook(row, SampleOf(c.attribute));
    EXPECT_EQ(look.foreground, c.foreground) << "attribute " << std::hex << int(c.attribute);
    EXPECT_EQ(look.background, c.background) << "attribute " << std::hex << int(c.attribute);
    EXPECT_EQ(look.blink, c.blink) << "attribute " << std::hex << int(c.attribute);
    EXPECT_FALSE(look.reverse || look.underline) << "attribute " << std::hex << int(c.attribute);
  }
}

struct MonochromeCase {
  uint8_t attribute;
  bool bold, underline, blink, reverse;
};

TEST_F(TerminalInTmux, ShowsMonochromeAttributesAsTheAdapterDoes) {
  TmuxPane pane(100, 30, "mono");
  ASSERT_TRUE(pane.Ready());
  ASSERT_TRUE(Eventually([&] { return pane.Row(kTop + 5)[kLeft] == U'A'; }));
  const std::string row = pane.EscapedRow(kTop + 5);
  const MonochromeCase cases[] = {
      {0x07, false, false, false, false}, {0x70, false, false, false, true},
      {0x8C, true, false, true, false},   {0x0F, true, false, false, false},
      {0x01, false, true, false, false},  {0x1F, true, false, false, false},
  };
  for (const MonochromeCase& c : cases) {
    const SgrLook look = SampleLook(row, SampleOf(c.attribute));
    EXPECT_EQ(look.bold, c.bold) << "attribute " << std::hex << int(c.attribute);
    EXPECT_EQ(look.underline, c.underline) << "attribute " << std::hex << int(c.attribute);
    EXPECT_EQ(look.blink, c.blink) << "attribute " << std::hex << int(c.attribute);
    EXPECT_EQ(look.reverse, c.reverse) << "attribute " << std::hex << int(c.attribute);
    // One colour only: light on dark.
    EXPECT_EQ(look.foreground, 7) << "attribute " << std::hex << int(c.attribute);
    EXPECT_EQ(look.background, 0) << "attribute " << std::hex << int(c.attribute);
  }
  // 08h shows nothing at all.
  EXPECT_EQ(pane.Row(kTop + 5)[kLeft + 2 * SampleOf(0x08)], U' ');
}

TEST_F(TerminalInTmux, LendsTheTerminalAndTakesItBack) {
  TmuxPane pane(100, 30, "suspend");
  ASSERT_TRUE(pane.Ready());
  ASSERT_TRUE(Eventually([&] { return pane.Row(kTop + 24)[kLeft + 79] == U'Z'; }));
  pane.Keys("x");
  // The command lent the terminal had the shell's modes.
  ASSERT_TRUE(Eventually([&] { return !pane.File("during").empty(); }));
  EXPECT_EQ(pane.File("during"), pane.File("before"));
  // Ctrl-C there interrupts the command, not the program that lent it out.
  pane.Keys("C-c");
  // Back: the whole screen again, and keys still arrive.
  EXPECT_TRUE(Eventually([&] {
    return pane.Format("#{alternate_on}") == "1" && pane.Row(kTop + 24)[kLeft + 79] == U'Z' &&
           pane.Row(kTop)[kLeft + 1] == U'\u263A';
  }));
  pane.Keys("b");
  EXPECT_TRUE(Eventually([&] { return pane.File("keys") == "78/2D\n62/30\n"; }));
  pane.Keys("C-]");
  ASSERT_TRUE(pane.Ended());
  EXPECT_EQ(pane.File("after"), pane.File("before"));
}

struct TypedKey {
  const char* tmuxName;
  PcKey key;
};

TEST_F(TerminalInTmux, DeliversKeysAsTheBiosReportsThem) {
  const TypedKey typed[] = {
      {"a", {0x61, 0x1E}},      {"A", {0x41, 0x1E}},      {"1", {0x31, 0x02}},
      {"'!'", {0x21, 0x02}},    {"Enter", {0x0D, 0x1C}},  {"Escape", {0x1B, 0x01}},
      {"Space", {0x20, 0x39}},  {"Tab", {0x09, 0x0F}},    {"BTab", {0x00, 0x0F}},
      {"BSpace", {0x08, 0x0E}}, {"Up", {0x00, 0x48}},     {"Down", {0x00, 0x50}},
      {"Left", {0x00, 0x4B}},   {"Right", {0x00, 0x4D}},  {"Home", {0x00, 0x47}},
      {"End", {0x00, 0x4F}},    {"PPage", {0x00, 0x49}},  {"NPage", {0x00, 0x51}},
      {"IC", {0x00, 0x52}},     {"DC", {0x00, 0x53}},     {"F1", {0x00, 0x3B}},
      {"F5", {0x00, 0x3F}},     {"F10", {0x00, 0x44}},    {"F11", {0x00, 0x85}},
      {"F12", {0x00, 0x86}},    {"M-a", {0x00, 0x1E}},    {"M-x", {0x00, 0x2D}},
      {"C-a", {0x01, 0x1E}},    {"C-c", {0x03, 0x2E}},    {"C-z", {0x1A, 0x2C}},
      {"C-s", {0x13, 0x1F}},    {"C-q", {0x11, 0x10}},    {"C-Up", {0x00, 0x8D}},
      {"S-F1", {0x00, 0x54}},   {"é", {0x82, 0x00}},
  };
  TmuxPane pane(100, 30, "keys");
  ASSERT_TRUE(pane.Ready());
  std::string expected;
  int count = 0;
  for (const TypedKey& key : typed) {
    pane.Keys(key.tmuxName);
    char line[16];
    std::snprintf(line, sizeof line, "%02X/%02X\n", key.key.character, key.key.scanCode);
    expected += line;
    ++count;
    // One at a time, so that tmux's own timing cannot join an Esc with the
    // next key into an Alt key.
    ASSERT_TRUE(Eventually([&] {
      const std::string keys = pane.File("keys");
      return std::count(keys.begin(), keys.end(), '\n') >= count;
    })) << "no key for " << key.tmuxName;
  }
  EXPECT_EQ(pane.File("keys"), expected);
}

TEST_F(TerminalInTmux, EmergencyKeyEndsAndRestoresTheShell) {
  TmuxPane pane(100, 30, "keys");
  ASSERT_TRUE(pane.Ready());
  pane.Keys("C-]");
  ASSERT_TRUE(pane.Ended());
  EXPECT_EQ(pane.ExitStatus(), 0);
  EXPECT_EQ(pane.File("after"), pane.File("before"));
  EXPECT_EQ(pane.Format("#{alternate_on},#{cursor_flag}"), "0,1");
  // What the program printed after closing shows in the shell as printed.
  const auto rows = pane.Rows();
  ASSERT_GE(rows.size(), 2u);
  EXPECT_EQ(rows[0].substr(0, 12), U"powered off ");
  EXPECT_EQ(rows[1].substr(0, 12), U"second line ");
  EXPECT_EQ(pane.File("keys"), "");
}

TEST_F(TerminalInTmux, ShowsAMessageWhileTooSmall) {
  TmuxPane pane(100, 30, "keys");
  ASSERT_TRUE(pane.Ready());
  ASSERT_TRUE(Eventually([&] { return pane.Row(kTop + 24)[kLeft + 79] == U'Z'; }));
  pane.Tmux("resize-window -t main -x 79 -y 30");
  EXPECT_TRUE(Eventually([&] {
    return pane.Row(0).substr(0, 35) == U"Terminal too small: 80 x 25 needed ";
  }));
  pane.Tmux("resize-window -t main -x 80 -y 24");
  EXPECT_TRUE(Eventually([&] { return pane.Row(0).substr(0, 9) == U"Terminal "; }));
  // Exactly big enough: the screen fills the terminal.
  pane.Tmux("resize-window -t main -x 80 -y 25");
  EXPECT_TRUE(Eventually([&] { return pane.Row(24).size() >= 80 && pane.Row(24)[79] == U'Z'; }));
  EXPECT_EQ(pane.Row(5)[0], U'A');
}

// The hint of the host keys goes below the screen when there is a row for
// it, else to the right of its bottom row when the line fits there, else
// nowhere: it never covers a cell of the PC screen.
TEST_F(TerminalInTmux, ShowsTheHostKeysWhereThereIsRoom) {
  struct Case {
    int width, height;
    int row, column;  // row -1: not shown
  };
  const int hint = static_cast<int>(std::strlen(kHostKeysHint));
  const Case cases[] = {
      {100, 30, kTop + 25, kLeft + 80 - hint},
      {80, 26, 25, 80 - hint},
      {80, 25, -1, 0},
      {170, 25, 24, 45 + 81},  // the screen starts at column 45
      {169, 25, 24, 44 + 81},
      {168, 25, -1, 0},        // one column short
      {100, 26, 25, kLeft + 80 - hint},
  };
  TmuxPane pane(100, 30, "keys");
  ASSERT_TRUE(pane.Ready());
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
    pane.Tmux("resize-window -t main -x " + std::to_string(c.width) + " -y " +
              std::to_string(c.height));
    const int left = (c.width - 80) / 2;
    const int top = (c.height - 25) / 2;
    // Where the pane shows the hint (row -1: nowhere), once the screen is
    // redrawn for the new size, its bottom right corner's 'Z' in place.
    const auto hintAt = [&] {
      const auto rows = pane.Rows();
      std::pair<int, int> at{-1, 0};
      if (static_cast<int>(rows.size()) != c.height || rows[top + 24].size() <= size_t(left + 79) ||
          rows[top + 24][left + 79] != U'Z') {
        return std::pair{-2, 0};
      }
      for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        const size_t column = rows[r].find(U"Ctrl-]");
        if (column != std::u32string::npos) at = {r, static_cast<int>(column)};
      }
      return at;
    };
    const std::pair<int, int> want{c.row, c.row >= 0 ? c.column : 0};
    EXPECT_TRUE(Eventually([&] { return hintAt() == want; }, 5))
        << "at " << hintAt().first << "," << hintAt().second;
    if (c.row >= 0) {
      EXPECT_EQ(pane.Row(c.row).substr(c.column, hint), DecodeUtf8(kHostKeysHint));
    }
  }
}

TEST_F(TerminalInTmux, TakesTheTerminalBackAfterBeingStopped) {
  TmuxPane pane(100, 30, "keys");
  ASSERT_TRUE(pane.Ready());
  ASSERT_TRUE(Eventually([&] { return pane.Row(kTop + 24)[kLeft + 79] == U'Z'; }));
  // Stopped from outside, while a shell puts its own modes on the terminal
  // and clears it.
  kill(pane.ChildPid(), SIGSTOP);
  const std::string tty = pane.Format("#{pane_tty}");
  Shell("stty -F '" + tty + "' sane; printf '\\033[H\\033[2J' > '" + tty + "'");
  ASSERT_TRUE(Eventually([&] { return pane.Row(kTop + 24)[kLeft + 79] == U' '; }));
  kill(pane.ChildPid(), SIGCONT);
  EXPECT_TRUE(Eventually([&] { return pane.Row(kTop + 24)[kLeft + 79] == U'Z'; }));
  // Enter is CR again and nothing typed is echoed.
  pane.Keys("Enter");
  pane.Keys("q");
  EXPECT_TRUE(Eventually([&] { return pane.File("keys") == "0D/1C\n71/10\n"; }))
      << pane.File("keys");
  EXPECT_EQ(pane.Row(kTop + 20).find(U'q'), std::u32string::npos);
}

struct Ending {
  const char* name;
  const char* mode;
  int signal;  // sent to the program; 0: its first key ends it
  bool crash;  // the exit status is the crash's (it depends on the sanitizers)
  int status;
};

void PrintTo(const Ending& ending, std::ostream* out) { *out << ending.name; }

class TerminalEndingTest : public TerminalInTmux, public testing::WithParamInterface<Ending> {};

TEST_P(TerminalEndingTest, RestoresTheTerminal) {
  const Ending& ending = GetParam();
  TmuxPane pane(100, 30, ending.mode);
  ASSERT_TRUE(pane.Ready());
  ASSERT_TRUE(Eventually([&] { return pane.Format("#{alternate_on}") == "1"; }));
  if (ending.signal != 0) {
    kill(pane.ChildPid(), ending.signal);
  } else {
    pane.Keys("x");
  }
  ASSERT_TRUE(pane.Ended());
  if (ending.crash) {
    EXPECT_NE(pane.ExitStatus(), 0);
  } else {
    EXPECT_EQ(pane.ExitStatus(), ending.status);
  }
  EXPECT_EQ(pane.File("after"), pane.File("before"));
  EXPECT_EQ(pane.Format("#{alternate_on},#{cursor_flag}"), "0,1");
}

INSTANTIATE_TEST_SUITE_P(
    WaysOut, TerminalEndingTest,
    testing::Values(Ending{"Terminate", "keys", SIGTERM, false, 128 + SIGTERM},
                    Ending{"HangUp", "keys", SIGHUP, false, 128 + SIGHUP},
                    Ending{"Interrupt", "keys", SIGINT, false, 128 + SIGINT},
                    Ending{"Quit", "keys", SIGQUIT, true, 0},
                    Ending{"SegmentationFault", "segv", 0, true, 0},
                    Ending{"Abort", "abort", 0, true, 0},
                    Ending{"ExitWithoutClose", "exit", 0, false, 5}),
    [](const testing::TestParamInfo<Ending>& ending) { return std::string(ending.param.name); });

// The real installer through the real runner, as a user starts it.
TEST_F(TerminalInTmux, RunsTheInstallerCentredAndPowersItOff) {
  const std::string program = testing_support::BinDir() + "/parvoset";
  if (access(program.c_str(), X_OK) != 0) GTEST_SKIP() << program << " is not built";
  TmuxPane pane(100, 30, CommandLine{"PARVO_STATE='@FOLDER@/state' '" + program + "'"});
  // Its title bar's frame starts in the PC screen's top left corner.
  ASSERT_TRUE(Eventually([&] { return pane.Row(kTop)[kLeft] != U' '; })) << "nothing shown";
  EXPECT_EQ(pane.Row(kTop)[kLeft - 1], U' ');
  EXPECT_EQ(pane.Row(kTop - 1), std::u32string(100, U' '));
  EXPECT_EQ(pane.Format("#{alternate_on}"), "1");
  pane.Keys("C-]");
  ASSERT_TRUE(pane.Ended());
  EXPECT_NE(pane.ExitStatus(), 0);
  EXPECT_EQ(pane.File("after"), pane.File("before"));
  EXPECT_EQ(pane.Format("#{alternate_on},#{cursor_flag}"), "0,1");
}

// Standard output sent to a file or a pipe: the screen is still drawn on
// the terminal, and what the program writes to standard output (here the
// bells of the file-name editor, typed past its field) goes where the shell
// sent it.
struct Redirection {
  const char* name;
  const char* tail;  // after the command line
};

void PrintTo(const Redirection& redirection, std::ostream* out) { *out << redirection.name; }

class RedirectedOutputTest : public TerminalInTmux,
                             public testing::WithParamInterface<Redirection> {};

TEST_P(RedirectedOutputTest, DrawsOnTheTerminalAndWritesWhereTheShellSays) {
  const std::string program = testing_support::BinDir() + "/parvolin";
  if (access(program.c_str(), X_OK) != 0) GTEST_SKIP() << program << " is not built";
  TmuxPane pane(100, 30,
                CommandLine{"PARVO_STATE='@FOLDER@/state' '" + program + "' X " +
                            GetParam().tail});
  // The main menu, centred, in the terminal.
  ASSERT_TRUE(Eventually([&] {
    return pane.Row(kTop + 6).find(U"  Main Menu ") == static_cast<size_t>(kLeft + 32);
  })) << "the main menu is not shown";
  EXPECT_EQ(pane.Format("#{alternate_on}"), "1");
  pane.Keys("Down Down Down Enter");
  const auto shown = [&](const std::u32string& text) {
    const auto rows = pane.Rows();
    return std::any_of(rows.begin(), rows.end(), [&](const std::u32string& row) {
      return row.find(text) != std::u32string::npos;
    });
  };
  ASSERT_TRUE(Eventually([&] { return shown(U"Save Configuration To File"); }));
  // Ten at a time: the BIOS keyboard buffer holds fifteen keys.
  for (int typed = 10; typed <= 60; typed += 10) {
    pane.Keys(std::string(10, 'a'));
    const std::u32string field = U"C:" + std::u32string(std::min(typed, 48), U'a');
    ASSERT_TRUE(Eventually([&] { return shown(field); })) << typed;
  }
  pane.Keys("Escape");
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  pane.Keys("Escape");
  ASSERT_TRUE(pane.Ended());
  EXPECT_EQ(pane.File("after"), pane.File("before"));
  const std::string out = pane.File("out.txt");
  EXPECT_FALSE(out.empty());
  EXPECT_EQ(out.find_first_not_of('\a'), std::string::npos) << out;
}

INSTANTIATE_TEST_SUITE_P(
    Outputs, RedirectedOutputTest,
    testing::Values(Redirection{"ToAFile", "> out.txt"},
                    Redirection{"IntoAPipe", "| cat > out.txt"}),
    [](const testing::TestParamInfo<Redirection>& r) { return std::string(r.param.name); });

// F12 in a terminal run: a picture of the screen as it is shown, where
// PARVO_SHOTS says, the same as a headless run's of that screen; the key is
// the host's, never the program's (nor the recording's).
TEST_F(TerminalInTmux, F12WritesAPictureOfTheScreen) {
  const std::string program = testing_support::BinDir() + "/parvolin";
  if (access(program.c_str(), X_OK) != 0) GTEST_SKIP() << program << " is not built";
  TmuxPane pane(100, 30,
                CommandLine{"PARVO_STATE='@FOLDER@/state' PARVO_SHOTS='@FOLDER@/shots' "
                            "PARVO_RECORD='@FOLDER@/run.keys' '" + program + "' X"});
  ASSERT_TRUE(Eventually([&] {
    return pane.Row(kTop + 6).find(U"  Main Menu ") == static_cast<size_t>(kLeft + 32);
  })) << "the main menu is not shown";
  for (const char32_t* name : {U"parvolin-1.png", U"parvolin-2.png"}) {
    pane.Keys("F12");
    EXPECT_TRUE(Eventually([&] {
      return pane.Row(kTop + 25).find(name) != std::u32string::npos;
    })) << "no note of the picture";
  }
  pane.Keys("C-]");
  ASSERT_TRUE(pane.Ended());
  EXPECT_EQ(pane.File("run.keys").find("F12"), std::string::npos) << pane.File("run.keys");

  testing_support::RunRequest request;
  request.args = {"X"};
  request.keys = "snap:menu";
  const std::string headless = testing_support::MakeTempDir("headless_shots");
  request.env = {{"PARVO_SHOTS", headless}};
  testing_support::RunProgram(request);
  Picture want;
  Picture got;
  std::string problem;
  ASSERT_TRUE(ReadPng(headless + "/menu.png", &want, &problem)) << problem;
  for (const char* name : {"parvolin-1.png", "parvolin-2.png"}) {
    ASSERT_TRUE(ReadPng(pane.Folder() + "/shots/" + name, &got, &problem)) << problem;
    EXPECT_TRUE(got.pixels == want.pixels) << name;
  }
}

// The usage text draws nothing: the terminal is never taken over.
TEST_F(TerminalInTmux, TheUsageGoesToTheFileAndTheTerminalIsLeftAlone) {
  const std::string program = testing_support::BinDir() + "/parvolin";
  if (access(program.c_str(), X_OK) != 0) GTEST_SKIP() << program << " is not built";
  TmuxPane pane(100, 30,
                CommandLine{"PARVO_STATE='@FOLDER@/state' '" + program + "' /? > out.txt"});
  ASSERT_TRUE(pane.Ended());
  EXPECT_EQ(pane.ExitStatus(), 0);
  EXPECT_EQ(pane.File("out.txt"),
            "\n The available parameters are:\n  /? : Show this message.\n"
            "  /T : Test the LAN adapter and output to a log file.\n");
  EXPECT_EQ(pane.File("after"), pane.File("before"));
  EXPECT_EQ(pane.Row(0).substr(0, 20), std::u32string(20, U' ')) << "something was drawn";
}

// A terminal whose type curses does not know is refused before anything
// runs, as a bad description is.
TEST_F(TerminalInTmux, AnUnknownTerminalTypeIsRefusedBeforeTheRun) {
  const std::string program = testing_support::BinDir() + "/parvolin";
  if (access(program.c_str(), X_OK) != 0) GTEST_SKIP() << program << " is not built";
  TmuxPane pane(100, 30,
                CommandLine{"PARVO_STATE='@FOLDER@/state' TERM=no-such-terminal '" + program +
                            "' 2> err.txt"});
  ASSERT_TRUE(pane.Ended());
  EXPECT_EQ(pane.ExitStatus(), 2);
  EXPECT_EQ(pane.File("err.txt"),
            "parvolin: the terminal type \"no-such-terminal\" is not known (set PARVO_KEYS for a "
            "headless run)\n");
  EXPECT_EQ(pane.File("after"), pane.File("before"));
}

}  // namespace
}  // namespace host
