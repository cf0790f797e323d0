// The renderer on a pseudo-terminal: what it sends for a change, for no
// change, for a cursor shape and for a terminal too small.
#include "host/terminal/terminal_screen.h"

#include <curses.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <term.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <string>

namespace host {
namespace {

// Written to the terminal after curses has sent its bytes: what comes out of
// the other end up to it is exactly what curses sent.
constexpr char kMarker[] = "\x1B[0;MARK]";

// A private pseudo-terminal for each test: curses and the renderer write to the slave end, and the
// test reads the master end. A test fills cells_ with Put, hands them over with Present and
// collects the bytes sent with TakeOutput, which also empties the line for the next step.
class ScreenOnPseudoTerminal : public testing::Test {
 protected:
  // 100 x 30 leaves room round the 80 x 25 screen: (100 - 80) / 2 = 10 columns on the left and (30
  // - 25) / 2 = 2 rows above.
  void SetUp() override { Open(30, 100); }

  // Also runs when Open stopped halfway, hence the checks against null and -1. Curses goes first
  // because endwin still writes to output_.
  void TearDown() override {
    if (screen_ != nullptr) {
      endwin();
      delscreen(screen_);
    }
    for (std::FILE* file : {output_, input_}) {
      if (file != nullptr) std::fclose(file);
    }
    for (int fd : {slave_, master_}) {
      if (fd >= 0) close(fd);
    }
  }

  // A failed ASSERT only returns from here; called from SetUp, it also keeps the test body from
  // running.
  void Open(int height, int width) {
    winsize size{};
    size.ws_row = static_cast<unsigned short>(height);
    size.ws_col = static_cast<unsigned short>(width);
    ASSERT_EQ(openpty(&master_, &slave_, nullptr, nullptr, &size), 0);
    // Each stream gets its own duplicate, so fclose does not close slave_, which TearDown closes
    // separately.
    output_ = fdopen(dup(slave_), "w");
    input_ = fdopen(dup(slave_), "r");
    // These two must precede newterm: curses then takes its size from the terminal itself, not
    // from LINES and COLUMNS in the environment.
    use_env(FALSE);
    use_tioctl(TRUE);
    screen_ = newterm("xterm-256color", output_, input_);
    ASSERT_NE(screen_, nullptr);
    set_term(screen_);
    view_.Start(slave_);
    // Drops the start-up bytes, so that a test's first TakeOutput holds only what the test caused.
    TakeOutput();
  }

  // The kernel's size and curses' size are separate, so both are set before the redraw.
  void Resize(int height, int width) {
    winsize size{};
    size.ws_row = static_cast<unsigned short>(height);
    size.ws_col = static_cast<unsigned short>(width);
    ioctl(master_, TIOCSWINSZ, &size);
    resizeterm(height, width);
    view_.Redraw();
  }

  // Everything sent since the last call.
  std::string TakeOutput() {
    const std::string marker = kMarker;
    EXPECT_EQ(write(slave_, marker.data(), marker.size()), static_cast<ssize_t>(marker.size()));
    std::string received;
    // The marker may arrive split over two reads, so the tail of everything received is compared,
    // not the last buffer.
    while (received.size() < marker.size() ||
           received.compare(received.size() - marker.size(), marker.size(), marker) != 0) {
      // The slave end stays open in this process, so a bare read would wait forever if the marker
      // never came.
      pollfd ready{master_, POLLIN, 0};
      if (poll(&ready, 1, 10000) <= 0) {
        ADD_FAILURE() << "the terminal's output stopped short";
        break;
      }
      char buffer[4096];
      const ssize_t count = read(master_, buffer, sizeof buffer);
      if (count <= 0) break;
      received.append(buffer, static_cast<size_t>(count));
    }
    if (received.size() >= marker.size()) received.resize(received.size() - marker.size());
    return received;
  }

  // Changes only cells_; nothing is sent before Present. A cell is a character byte and an
  // attribute byte: row 10, column 40 is bytes 1680 and 1681. Text past column 79 runs on into the
  // next row, and must end within the screen.
  void Put(int row, int column, const char* text, uint8_t attribute = 0x1F) {
    for (size_t i = 0; text[i] != '\0'; ++i) {
      cells_[2 * (row * 80 + column + i)] = static_cast<uint8_t>(text[i]);
      cells_[2 * (row * 80 + column + i) + 1] = attribute;
    }
  }

  void Present(const platform::CursorState& cursor = kHidden) {
    view_.Present(cells_.data(), false, cursor);
  }

  // Bit 20h in the cursor's start line hides it, so cursor moves stay out of tests about text.
  static constexpr platform::CursorState kHidden = {0x20, 0x00, 0, 0};

  int master_ = -1;
  int slave_ = -1;
  std::FILE* output_ = nullptr;
  std::FILE* input_ = nullptr;
  SCREEN* screen_ = nullptr;
  TerminalScreen view_;
  std::array<uint8_t, kScreenBytes> cells_{};
};

TEST_F(ScreenOnPseudoTerminal, SendsOnlyWhatChanged) {
  Put(3, 0, "UNCHANGED TEXT");
  Put(10, 40, "00001234");
  Present();
  const std::string first = TakeOutput();
  EXPECT_NE(first.find("UNCHANGED TEXT"), std::string::npos);

  // Column 47 holds the last digit of "00001234", so exactly one cell differs from the previous
  // Present.
  Put(10, 47, "5");
  Present();
  const std::string change = TakeOutput();
  EXPECT_NE(change.find('5'), std::string::npos);
  EXPECT_EQ(change.find("UNCHANGED"), std::string::npos);
  EXPECT_EQ(change.find("0000123"), std::string::npos);

  Present();
  EXPECT_EQ(TakeOutput(), "");
}

TEST_F(ScreenOnPseudoTerminal, InvalidateSendsEverythingAgain) {
  Put(3, 0, "UNCHANGED TEXT");
  Present();
  TakeOutput();
  view_.Invalidate();
  Present();
  EXPECT_NE(TakeOutput().find("UNCHANGED TEXT"), std::string::npos);
}

// Cells and cursor stay the same; the flag alone must cause the redraw.
TEST_F(ScreenOnPseudoTerminal, SwitchingToMonochromeRedrawsEveryCell) {
  Put(3, 0, "UNCHANGED TEXT", 0x70);
  Present();
  TakeOutput();
  view_.Present(cells_.data(), true, kHidden);
  EXPECT_NE(TakeOutput().find("UNCHANGED TEXT"), std::string::npos);
}

TEST_F(ScreenOnPseudoTerminal, PlacesTheScreenInTheMiddle) {
  Put(0, 0, "TOP LEFT");
  Present();
  // Row 0, column 0 of the PC is row 3, column 11 of the 100 x 30 terminal
  // (counted from 1).
  const std::string output = TakeOutput();
  const size_t text = output.find("TOP LEFT");
  ASSERT_NE(text, std::string::npos);
  // Searches backwards from the text, since colour sequences may stand between the cursor move and
  // the first letter.
  EXPECT_NE(output.rfind("\x1B[3;11H", text), std::string::npos);
}

struct ShapeCase {
  const char* name;
  platform::CursorState cursor;
  const char* capability;  // what the terminal is told
  int style;               // its parameter, or -1
};

// Without this, googletest would print a failing case as raw bytes.
void PrintTo(const ShapeCase& c, std::ostream* out) { *out << c.name; }

class CursorOnPseudoTerminal : public ScreenOnPseudoTerminal,
                               public testing::WithParamInterface<ShapeCase> {};

TEST_P(CursorOnPseudoTerminal, TellsTheTerminalTheShape) {
  const ShapeCase& c = GetParam();
  Present(c.cursor);
  const std::string output = TakeOutput();
  // tigetstr gives null for a capability the terminal lacks and -1 for a name that is not a string
  // capability; neither may reach tiparm.
  const char* capability = tigetstr(c.capability);
  ASSERT_NE(capability, nullptr);
  ASSERT_NE(capability, reinterpret_cast<const char*>(-1));
  const std::string expected = c.style >= 0 ? tiparm(capability, c.style) : capability;
  EXPECT_NE(output.find(expected), std::string::npos);
}

// Styles 4 and 2 are the steady underline and steady block. Row 25 is one past the last row, so a
// cursor there counts as hidden whatever its shape.
INSTANTIATE_TEST_SUITE_P(
    Shapes, CursorOnPseudoTerminal,
    testing::Values(ShapeCase{"Underline", {0x0D, 0x0E, 12, 30}, "Ss", 4},
                    ShapeCase{"Block", {0x00, 0x0F, 12, 30}, "Ss", 2},
                    ShapeCase{"Hidden", {0x20, 0x00, 12, 30}, "civis", -1},
                    ShapeCase{"OffTheScreen", {0x0D, 0x0E, 25, 0}, "civis", -1}),
    [](const testing::TestParamInfo<ShapeCase>& shape) { return std::string(shape.param.name); });

TEST_F(ScreenOnPseudoTerminal, VisibleCursorGoesWhereTheBiosHasIt) {
  Present({0x0D, 0x0E, 12, 30});
  // Row 12, column 30 of the PC: row 15, column 41 of the terminal.
  EXPECT_NE(TakeOutput().find("\x1B[15;41H"), std::string::npos);
}

TEST_F(ScreenOnPseudoTerminal, LeavingGivesTheCursorStyleBack) {
  Present({0x0D, 0x0E, 12, 30});
  // Discards the shape change, leaving only what LeaveCursorShape sends.
  TakeOutput();
  view_.LeaveCursorShape();
  const char* reset = tigetstr("Se");
  ASSERT_NE(reset, nullptr);
  ASSERT_NE(reset, reinterpret_cast<const char*>(-1));
  EXPECT_NE(TakeOutput().find(reset), std::string::npos);
}

TEST_F(ScreenOnPseudoTerminal, TooSmallShowsTheMessageUntilBigEnough) {
  Put(3, 0, "UNCHANGED TEXT");
  Present();
  TakeOutput();
  // One row short of the 25 needed.
  Resize(24, 80);
  const std::string small = TakeOutput();
  EXPECT_NE(small.find(kTooSmallMessage), std::string::npos);
  EXPECT_EQ(small.find("UNCHANGED"), std::string::npos);
  // Drawing goes on meanwhile, unseen.
  Put(4, 0, "LATER TEXT");
  Present();
  EXPECT_EQ(TakeOutput().find("LATER"), std::string::npos);
  // Exactly big enough. No Present follows, so both texts must come from the cells the renderer
  // was last given.
  Resize(25, 80);
  const std::string big = TakeOutput();
  EXPECT_NE(big.find("UNCHANGED TEXT"), std::string::npos);
  EXPECT_NE(big.find("LATER TEXT"), std::string::npos);
}

}  // namespace
}  // namespace host
