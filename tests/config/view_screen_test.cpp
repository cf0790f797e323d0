// View Current Configuration, as a user sees it: the values of the board's
// EEPROM and its system resources in the " Current Configuration " window.
#include <gtest/gtest.h>

#include "tests/config/config_runs.h"

namespace config_tests {
namespace {

using testing_support::RunResult;
using testing_support::ScreenDump;

// The expected texts are padded with blanks to the widths that the test reads: 28 cells for medium
// and boot ROM, 12 for the I/O base, 8 for full duplex and 4 for the interrupt. A shorter string
// fails even if the visible text is right.
struct ViewCase {
  // Also the suffix of the generated test's name: unique, and without blanks or punctuation.
  const char* name;
  BoardSetup board;
  const char* nodeId;
  const char* medium;
  const char* fullDuplex;
  const char* ioBase;
  const char* interrupt;
  const char* bootRom;
};

// Must stay in the namespace of ViewCase for GoogleTest to find it; it keeps failure messages down
// to the case's name.
void PrintTo(const ViewCase& c, std::ostream* out) { *out << c.name; }

class ViewValues : public testing::TestWithParam<ViewCase> {};

TEST_P(ViewValues, ShowsTheBoardsConfigurationFromColumn42) {
  const ViewCase& c = GetParam();
  // The main menu starts on the View item, so Choose adds no moves, only the Enter. Space closes
  // the window and Esc ends the run.
  const RunResult run = RunParvolin(OneBoard(c.board), Choose(kViewItem) + "snap:view Space Esc");
  const ScreenDump& view = run.Screen("view");
  EXPECT_EQ(view.Text(6, 42, 17), c.nodeId);
  EXPECT_EQ(view.Text(7, 42, 28), c.medium);
  EXPECT_EQ(view.Text(8, 42, 8), c.fullDuplex);
  EXPECT_EQ(view.Text(9, 42, 12), c.ioBase);
  EXPECT_EQ(view.Text(10, 42, 4), c.interrupt);
  EXPECT_EQ(view.Text(11, 42, 28), c.bootRom);
  EXPECT_EQ(run.exitStatus, 0);
}

// The medium, full-duplex and boot ROM texts follow from the word: 0x4081 has bit 14 set
// (Enabled), 10 in bits 7-6 (10 BASE 5) and 01 in bits 1-0 (8 Kilo-Bytes). Interrupts 2 and 9
// share the text "2/9", since AT machines route the IRQ 2 line to IRQ 9. NodeIdFromEepromWords
// gives the board a different nodeId, so a window that took the address from there would fail.
INSTANTIATE_TEST_SUITE_P(
    Boards, ViewValues,
    testing::Values(
        ViewCase{"Irq9AtBase300", {0x300, 9, 0x0000, "0A:1B:2C:3D:4E:5F"},
                 "0A 1B 2C 3D 4E 5F", "10 BASE T, TP/CX Auto Detect", "Disabled",
                 "300 H       ", "2/9 ", "No Boot ROM                 "},
        ViewCase{"Irq2FullDuplexBase5", {0xFC00, 2, 0x4081, "00:20:18:12:34:56"},
                 "00 20 18 12 34 56", "10 BASE 5                   ", "Enabled ",
                 "FC00 H      ", "2/9 ", "8 Kilo-Bytes                "},
        ViewCase{"Irq11Base2Rom32K", {0x6100, 11, 0x00C3, "02:00:4C:50:00:01"},
                 "02 00 4C 50 00 01", "10 BASE 2                   ", "Disabled",
                 "6100 H      ", "11  ", "32 Kilo-Bytes               "},
        // Bits no screen shows (5-2, and 13 of the high byte) change nothing.
        ViewCase{"Irq15LinkTestRom16KOtherBits", {0x2E0, 15, 0x207E, "FF:EE:DD:CC:BB:AA"},
                 "FF EE DD CC BB AA", "10 BASE T, LinkTest Disabled", "Disabled",
                 "2E0 H       ", "15  ", "16 Kilo-Bytes               "},
        // The node ID shown is what EEPROM words 1-3 hold, low byte first.
        ViewCase{"NodeIdFromEepromWords",
                 {0x300, 5, 0x0000, "00:20:18:12:34:56", "", {0x3412, 0x7856, 0xBC9A}},
                 "12 34 56 78 9A BC", "10 BASE T, TP/CX Auto Detect", "Disabled",
                 "300 H       ", "5   ", "No Boot ROM                 "}),
    [](const testing::TestParamInfo<ViewCase>& param) { return param.param.name; });

TEST(ViewScreen, WindowLegendAndColours) {
  const RunResult run = RunParvolin(OneBoard(), Choose(kViewItem) + "snap:view Space Esc");
  const ScreenDump& view = run.Screen("view");
  // 0xC9 is the double-line top left corner. The window is 64 columns wide, from 8 to 71, and its
  // opposite corner is at row 18, column 71.
  EXPECT_EQ(view.Text(5, 8, 64).substr(0, 1), "\xC9");
  EXPECT_NE(view.Row(5).find(" Current Configuration "), std::string::npos);
  // The dots fill columns 10 to 40; column 41 stays free and the values start at 42.
  EXPECT_EQ(view.Text(6, 10, 31), "Ethernet Address: .............");
  EXPECT_EQ(view.Text(11, 10, 31), "Boot ROM Size: ................");
  EXPECT_EQ(view.Text(14, 10, 60), "the configuration you want to use,  go back to the Main Menu");
  EXPECT_EQ(view.Text(17, 10, 25), "SET UP NEW CONFIGURATION.");
  EXPECT_EQ(view.Attr(9, 42), 0x3F);
  EXPECT_EQ(view.Attr(5, 8), 0x3B);
  EXPECT_EQ(view.Attr(18, 71), 0x3B);
  EXPECT_EQ(view.Text(24, 17, 9), "Help = F1");
  EXPECT_EQ(view.Text(24, 36, 27), "Press Space Bar to continue");
  EXPECT_EQ(view.Attr(24, 0), 0x70);
}

TEST(ViewScreen, HelpOverTheContinueBarThenBackToTheSameView) {
  const RunResult run = RunParvolin(
      OneBoard(), Choose(kViewItem) + "snap:view F1 snap:help Enter \"a\" snap:help-stays "
                                      "Esc snap:back Space Esc");
  const ScreenDump& help = run.Screen("help");
  EXPECT_NE(help.Row(5).find(" Help for View Current Configuration "), std::string::npos);
  EXPECT_EQ(help.Text(8, 12, 56), "board's EEPROM and the assigned system resource. It dose");
  EXPECT_EQ(help.Attr(8, 12), 0x2F);
  // Column 26 and the capital C tell this bar from the View window's own, which has "continue" and
  // starts at column 36.
  EXPECT_EQ(help.Text(24, 26, 27), "Press Space Bar To Continue");
  EXPECT_EQ(help.Attr(24, 26), 0x70);
  // Enter and letters do not close the help.
  EXPECT_EQ(run.Screen("help-stays").rows, help.rows);
  const ScreenDump& view = run.Screen("view");
  const ScreenDump& back = run.Screen("back");
  // Text and colours must both match, so the help has to restore the window and the bottom row it
  // covered.
  EXPECT_EQ(back.rows, view.rows);
  EXPECT_EQ(back.attrs, view.attrs);
}

// The second Enter, F2 and the letter must do nothing, or "still" would no longer show the window.
// Afterwards the main menu has to look as before, with its highlight on the same item.
TEST(ViewScreen, SpaceOrEscLeavesTheScreenAsItWas) {
  for (const char* leave : {"Space", "Esc"}) {
    const RunResult run = RunParvolin(
        OneBoard(), std::string("snap:menu ") + Choose(kViewItem) + "Enter F2 \"x\" snap:still " +
                        leave + " snap:after Esc");
    EXPECT_NE(run.Screen("still").Row(5).find(" Current Configuration "), std::string::npos)
        << leave;
    const ScreenDump& menu = run.Screen("menu");
    const ScreenDump& after = run.Screen("after");
    EXPECT_EQ(after.rows, menu.rows) << leave;
    EXPECT_EQ(after.attrs, menu.attrs) << leave;
  }
}

// A board whose EEPROM cannot be read, taken up after another board, shows
// nothing of that board: the same window as when it is the only board, and
// Save writes its own (all-zero) word.
TEST(ViewScreen, ABoardWithoutEepromAfterAnotherShowsNothingOfTheOther) {
  // 0x40C3 sets full duplex, 10 Base 2 and 32 KB, so a value left over from this board would
  // differ from the zero settings expected for the second one.
  const BoardSetup first{0x300, 10, 0x40C3, "00:20:18:00:00:01"};
  BoardSetup unreadable{0x320, 11, 0x0000, "00:20:18:00:00:02"};
  unreadable.eepromFault = "absent";
  // The EEPROM warning comes up when the board is taken up, so it has to be closed before the main
  // menu gets any keys. Both runs share these keys, which keeps their windows comparable.
  const std::string viewAndSave =
      "snap:warning Space " + Choose(kViewItem) + "snap:view Space " + SaveAs("SECOND.CFG", kViewItem);

  // With two boards the run starts in the board list: Enter takes up the first, Esc returns to the
  // list, and Down Enter takes up the second. Leaving needs one Esc more than with a single board.
  const RunResult both = RunParvolin(MachineJson({first, unreadable}),
                                     "Enter Esc Down Enter " + viewAndSave + "Esc Esc");
  const RunResult alone =
      RunParvolin(MachineJson({unreadable}), viewAndSave + "Esc");
  EXPECT_EQ(both.Screen("warning").Text(8, 13, 57),
            "Parvolin has detected that either there is no EEPROM(9346");
  const ScreenDump& view = both.Screen("view");
  // The address is zero although the board has a nodeId, because the EEPROM that would supply it
  // can't be read.
  EXPECT_EQ(view.Text(6, 42, 17), "00 00 00 00 00 00");
  EXPECT_EQ(view.Text(7, 42, 28), "10 BASE T, TP/CX Auto Detect");
  EXPECT_EQ(view.Text(8, 42, 8), "Disabled");
  // The I/O base is a system resource and not an EEPROM value, so the board's own 0x320 is still
  // shown.
  EXPECT_EQ(view.Text(9, 42, 5), "320 H");
  EXPECT_EQ(view.Text(11, 42, 11), "No Boot ROM");
  // Only the window itself is compared, rows 5 to 18 and columns 8 to 71.
  for (int row = 5; row <= 18; ++row) {
    EXPECT_EQ(view.Text(row, 8, 64), alone.Screen("view").Text(row, 8, 64)) << "row " << row;
  }
  // A leftover from the first board would be saved as 0x40C3, and a missing file would give -1.
  EXPECT_EQ(SavedWord(both, "SECOND.CFG"), 0x0000);
  EXPECT_EQ(SavedWord(alone, "SECOND.CFG"), 0x0000);
  EXPECT_EQ(both.exitStatus, 0);
}

}  // namespace
}  // namespace config_tests
