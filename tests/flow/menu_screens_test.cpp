// Discovery, the main menu and the board list as a user sees them.
#include <gtest/gtest.h>

#include <cstdio>

#include "tests/flow/screen_run.h"

namespace {

using namespace flow_screens;

// Space leaves the intro; the rest of the script follows.
RunResult RunFromMenu(const Machine& machine, const std::string& keys) {
  return RunParvolin(machine, "Space " + keys);
}

// Items 0 to 5 stand on rows 7 to 12, and an item counts only if its whole width, columns 19 to
// 57, has the highlight. Returns -1 when no row does. The attribute 0x0F is that of the colour
// modes; in monochrome mode the highlight is 0x70, so this cannot be used there.
int HighlightedMainItem(const ScreenDump& s) {
  int found = -1;
  for (int item = 0; item < 6; ++item) {
    if (AttrsAre(s, 7 + item, 19, 57, 0x0F)) found = item;
  }
  return found;
}

// Esc opens the exit dialog with Yes already chosen, so the Enter that follows ends the program.
// Most scripts here finish with this pair.
TEST(MainMenuScreens, OneBoardOpensTheMainMenuAfterTheScan) {
  const RunResult run = RunParvolin(Machine{}, "Space snap:menu Esc Enter");
  ASSERT_EQ(run.exitStatus, 0) << run.standardError;
  const ScreenDump& s = run.Screen("menu");
  // The box corners at (6,18) and (13,58) leave rows 7 to 12 and columns 19 to 57 inside, one row
  // for each of the six items.
  EXPECT_EQ(s.Char(6, 18), 0xC9);
  EXPECT_EQ(s.Char(13, 58), 0xBC);
  EXPECT_EQ(s.Attr(6, 18), 0x3B);
  // The top border is broken at columns 31 and 45 by the two end pieces that enclose the title.
  EXPECT_EQ(s.Char(6, 31), 0xB5);
  EXPECT_EQ(s.Text(6, 32, 12), "  Main Menu ");
  EXPECT_EQ(s.Char(6, 45), 0xC6);
  EXPECT_EQ(s.Text(7, 24, 26), "View Current Configuration");
  EXPECT_EQ(s.Text(12, 24, 13), "Exit Parvolin");
  EXPECT_EQ(HighlightedMainItem(s), 0);
  EXPECT_EQ(s.Attr(8, 24), 0x3F);
  // The description takes rows 21 and 22. Text reads 70 columns from column 6, so the sentence is
  // checked in two parts where it wraps.
  EXPECT_EQ(s.Text(21, 6, 70),
            "Choose VIEW CURRENT CONFIGURATION to look at the current PCI LAN board");
  EXPECT_EQ(s.Text(22, 6, 14), "configuration.");
  EXPECT_TRUE(AttrsAre(s, 21, 4, 77, 0x2F));
  EXPECT_EQ(s.Text(24, 8, 9), "Help = F1");
  EXPECT_EQ(s.Text(24, 23, 10), "Exit = Esc");
  // 0x18 is the up arrow of the PC character set and 0xD9 a box corner. Neither is an ASCII
  // letter, so they are checked by code instead of as text.
  EXPECT_EQ(s.Char(24, 48), 0x18);
  EXPECT_EQ(s.Char(24, 70), 0xD9);
  EXPECT_TRUE(AttrsAre(s, 24, 0, 79, 0x70));
  // The scanning window has gone.
  EXPECT_NE(s.Text(11, 15, 25), "Wait While Scanning Slots");
  EXPECT_TRUE(Blank(run.Screen("exit")));
}

// Five Downs go from item 0 to item 5, and the sixth must wrap to item 0.
TEST(MainMenuScreens, DownWrapsFromTheLastItemAndTheDescriptionFollows) {
  const RunResult run = RunFromMenu(
      Machine{}, "Down Down Down Down Down snap:last Down snap:first Esc Enter");
  ASSERT_EQ(run.exitStatus, 0) << run.standardError;
  const ScreenDump& last = run.Screen("last");
  EXPECT_EQ(HighlightedMainItem(last), 5);
  EXPECT_EQ(last.Text(22, 6, 43), "Choose EXIT Parvolin to leave this program.");
  // 0x7E is the desktop's attribute, where a two-line description has 0x2F: the upper line of the
  // previous item must be taken away, not just left empty.
  EXPECT_TRUE(AttrsAre(last, 21, 4, 77, 0x7E));  // item 5 has one line only
  EXPECT_EQ(HighlightedMainItem(run.Screen("first")), 0);
}

// Two Downs choose item 2, so the help text also proves that F1 follows the highlight and does not
// show the first item's help.
TEST(MainMenuScreens, F1ShowsTheItemsHelpAndSpaceComesBackToTheSameItem) {
  const RunResult run =
      RunFromMenu(Machine{}, "Down Down snap:before F1 snap:help Space snap:after Esc Enter");
  ASSERT_EQ(run.exitStatus, 0) << run.standardError;
  const ScreenDump& help = run.Screen("help");
  EXPECT_EQ(help.Char(5, 10), 0xC9);
  EXPECT_EQ(help.Char(20, 70), 0xBC);
  EXPECT_EQ(help.Text(6, 12, 56), "RUN DIAGNOSTICS  lets you verify  that your LAN board is");
  EXPECT_EQ(help.Text(19, 12, 43), "network before attaching it to the network.");
  EXPECT_EQ(help.Attr(6, 12), 0x2F);
  EXPECT_EQ(help.Text(24, 26, 27), "Press Space Bar To Continue");
  EXPECT_TRUE(AttrsAre(help, 24, 0, 79, 0x70));
  const ScreenDump& before = run.Screen("before");
  const ScreenDump& after = run.Screen("after");
  // Comparing every character and attribute catches what a check of the menu alone would miss,
  // such as a piece of the help window or its bottom bar left behind.
  EXPECT_EQ(after.rows, before.rows);
  EXPECT_EQ(after.attrs, before.attrs);
}

// The Down at the start moves off item 0, so a menu that was redrawn from scratch after No, with
// its first item highlighted, would fail the comparison. Right moves the dialog's choice from Yes
// to No before Enter confirms it.
TEST(MainMenuScreens, EscThenNoKeepsTheMenuAndEscThenYesEnds) {
  const RunResult run = RunFromMenu(
      Machine{}, "Down snap:before Esc snap:warning Right Enter snap:after Esc Enter");
  ASSERT_EQ(run.exitStatus, 0) << run.standardError;
  const ScreenDump& warning = run.Screen("warning");
  EXPECT_EQ(warning.Text(8, 33, 14), " Exit Warning ");
  EXPECT_EQ(warning.Text(10, 24, 31), "Are you sure you want to exit ?");
  EXPECT_EQ(warning.Text(13, 29, 3), "Yes");
  // The chosen Yes is bright white on black, with the cell before it in plain grey on black.
  // Column 44, on the other choice's side, keeps the dialog's white on red.
  EXPECT_EQ(warning.Attr(13, 29), 0x0F);
  EXPECT_EQ(warning.Attr(13, 28), 0x07);
  EXPECT_EQ(warning.Attr(13, 44), 0x4F);
  EXPECT_EQ(warning.Text(24, 3, 9), "'Y' = Yes");
  EXPECT_TRUE(AttrsAre(warning, 24, 0, 79, 0x4F));
  // The description line stays under the dialog.
  EXPECT_EQ(warning.Text(21, 6, 30), "Choose SET UP NEW CONFIGURATIO");
  const ScreenDump& before = run.Screen("before");
  const ScreenDump& after = run.Screen("after");
  EXPECT_EQ(after.rows, before.rows);
  EXPECT_EQ(after.attrs, before.attrs);
  EXPECT_TRUE(Blank(run.Screen("exit")));
}

// Up from item 0 wraps to the exit item. The letter n moves the choice to No without closing the
// dialog, and the Enter after it confirms. The last two Enters open the dialog again and accept
// Yes.
TEST(MainMenuScreens, EnterOnExitThenNoKeepsExitHighlighted) {
  const RunResult run =
      RunFromMenu(Machine{}, "Up Enter snap:warning \"n\" Enter snap:after Enter Enter");
  ASSERT_EQ(run.exitStatus, 0) << run.standardError;
  EXPECT_EQ(run.Screen("warning").Text(8, 33, 14), " Exit Warning ");
  EXPECT_EQ(HighlightedMainItem(run.Screen("after")), 5);
  EXPECT_TRUE(Blank(run.Screen("exit")));
}

// The X argument skips the intro, so the script has no leading Space. It also skips the exit
// dialog, so one Enter on the last item is enough.
TEST(MainMenuScreens, InstallerModeLeavesOnExitParvolinAtOnce) {
  const RunResult run = RunParvolin(Machine{}, "Up Enter", {"X"});
  EXPECT_EQ(run.exitStatus, 0) << run.standardError;
  EXPECT_TRUE(Blank(run.Screen("exit")));
}

TEST(DiscoveryScreens, NoBoardShowsTheNoBoardMessage) {
  Machine machine;
  // A default Machine has one board, so the list must be emptied to get a PC without any.
  machine.boards.clear();
  const RunResult run = RunFromMenu(machine, "snap:message Space");
  EXPECT_EQ(run.exitStatus, 0) << run.standardError;
  const ScreenDump& s = run.Screen("message");
  EXPECT_EQ(s.Text(8, 34, 13), " Fatal Error ");
  EXPECT_EQ(s.Text(9, 13, 56), "There is no LAN board found on your system. Please press");
  EXPECT_EQ(s.Text(11, 13, 50), "board on you system before you run Parvolin again.");
  EXPECT_EQ(s.Text(24, 24, 32), "Press Space Bar to Exit Parvolin");
  EXPECT_TRUE(Blank(run.Screen("exit")));
}

// One board's resources and whether the program must refuse them. The base is a string because it
// goes into the machine description as written, and the name becomes the last part of the test's
// name, so it must be unique and hold only letters, digits and underscores.
struct ResourceCase {
  const char* name;
  const char* ioBase;
  int irq;
  bool refused;
};

class ResourceScreens : public ::testing::TestWithParam<ResourceCase> {};

// One script serves both outcomes. A refused board ends the program at Space, leaving Esc and
// Enter unread; an accepted one reaches the main menu, where Esc and Enter leave it.
TEST_P(ResourceScreens, IllegalResourcesAreRefusedWhenTheBoardIsTakenUp) {
  Machine machine;
  machine.boards = {Board{GetParam().ioBase, GetParam().irq}};
  const RunResult run = RunFromMenu(machine, "snap:shown Space Esc Enter");
  EXPECT_EQ(run.exitStatus, 0) << run.standardError;
  const ScreenDump& s = run.Screen("shown");
  if (GetParam().refused) {
    EXPECT_EQ(s.Text(8, 34, 13), " Fatal Error ");
    EXPECT_EQ(s.Text(9, 13, 56), "IO or IRQ assigned by system is illegal. Check your CMOS");
    EXPECT_EQ(s.Text(10, 13, 56), "setting or contact with your PCI mother board vandor for");
    EXPECT_EQ(s.Text(11, 13, 21), "solving this problem.");
    EXPECT_TRUE(AttrsAre(s, 24, 0, 79, 0x4F));
    EXPECT_EQ(s.Text(24, 24, 32), "Press Space Bar to Exit Parvolin");
  } else {
    EXPECT_EQ(s.Text(6, 32, 12), "  Main Menu ");
  }
  EXPECT_TRUE(Blank(run.Screen("exit")));
}

// IRQ 15 is the highest value accepted here and 16 the first one past it. Zero and 255 are refused
// as well, and so is an I/O base of zero even with a usable IRQ.
INSTANTIATE_TEST_SUITE_P(
    Boards, ResourceScreens,
    ::testing::Values(ResourceCase{"IrqNotConnected", "0x6100", 255, true},
                      ResourceCase{"IrqZero", "0x6100", 0, true},
                      ResourceCase{"Irq16", "0x6100", 16, true},
                      ResourceCase{"Irq15", "0x6100", 15, false},
                      ResourceCase{"IoBaseZero", "0x0", 11, true}),
    [](const auto& p) { return std::string(p.param.name); });

// Board lines as the list shows them, from the window's column 3 to 56.
std::string ListLine(int number, const std::string& node, const char* base, const char* irq) {
  // A two-digit IRQ makes the line exactly 54 characters long, the width the tests read: 52 up to
  // the IRQ and two for its digits. So an IRQ of 255 is expected as 25, and 9 needs a space after
  // it.
  return std::to_string(number) + " . Node ID: " + node + ", IOBASE: " + base + "H, IRQ: " +
         irq;
}

// The second board's IRQ of 255 does not keep it out of the list, but it is refused once chosen.
// Tests that need to go on to its menu must first set another IRQ.
Machine TwoBoards() {
  Machine machine;
  machine.boards = {Board{"0x6100", 11, "\"node_id\": \"00:20:18:12:34:56\""},
                    Board{"0x6200", 255, "\"node_id\": \"00:20:18:AB:CD:EF\""}};
  return machine;
}

// Up on the first line must wrap to the last, which with two boards is the second.
TEST(BoardListScreens, TwoBoardsAreListedAndUpWrapsToTheSecond) {
  const RunResult run = RunFromMenu(TwoBoards(), "snap:list Up snap:second Esc Enter");
  ASSERT_EQ(run.exitStatus, 0) << run.standardError;
  const ScreenDump& s = run.Screen("list");
  EXPECT_EQ(s.Char(4, 11), 0xC9);
  // The window grows with the list: its top border is row 4, the boards take rows 5 and 6, and the
  // bottom border follows on row 7.
  EXPECT_EQ(s.Char(7, 11), 0xC8);
  EXPECT_EQ(s.Char(7, 69), 0xBC);
  EXPECT_EQ(s.Text(4, 31, 18), " Select LAN Board ");
  EXPECT_EQ(s.Text(5, 14, 54), ListLine(1, "00 20 18 12 34 56", "6100", "11"));
  EXPECT_EQ(s.Text(6, 14, 54), ListLine(2, "00 20 18 AB CD EF", "6200", "25"));
  EXPECT_TRUE(AttrsAre(s, 5, 12, 68, 0x0F));
  EXPECT_TRUE(AttrsAre(s, 6, 12, 68, 0x3F));
  EXPECT_EQ(s.Text(20, 8, 53), "There are more than one PCI LAN board on your system.");
  EXPECT_EQ(s.Text(21, 8, 41), "Please select the one you want to set up.");
  EXPECT_EQ(s.Text(24, 8, 9), "Help = F1");
  const ScreenDump& second = run.Screen("second");
  EXPECT_TRUE(AttrsAre(second, 6, 12, 68, 0x0F));
  EXPECT_TRUE(AttrsAre(second, 5, 12, 68, 0x3F));
  EXPECT_TRUE(Blank(run.Screen("exit")));
}

TEST(BoardListScreens, LeavingTheMainMenuReturnsToTheListOnTheSameLine) {
  const RunResult run = RunFromMenu(
      TwoBoards(), "Down Enter snap:refused Space");
  // The second board's IRQ is FFh: it is refused when taken up, which ends.
  EXPECT_EQ(run.exitStatus, 0) << run.standardError;
  EXPECT_EQ(run.Screen("refused").Text(8, 34, 13), " Fatal Error ");

  // With a usable IRQ the same choice leads to the main menu. Leaving that menu with Esc and Enter
  // goes back to the list; the program ends only when the same keys are given there.
  Machine machine = TwoBoards();
  machine.boards[1].irq = 10;
  const RunResult again = RunFromMenu(
      machine, "Down Enter snap:menu Esc Enter snap:list F1 snap:help Esc snap:back Esc Enter");
  ASSERT_EQ(again.exitStatus, 0) << again.standardError;
  EXPECT_EQ(again.Screen("menu").Text(6, 32, 12), "  Main Menu ");
  const ScreenDump& list = again.Screen("list");
  // The second line must still be highlighted, which shows that the list keeps its position while
  // a board is in use.
  EXPECT_TRUE(AttrsAre(list, 6, 12, 68, 0x0F));
  EXPECT_EQ(list.Text(6, 14, 54), ListLine(2, "00 20 18 AB CD EF", "6200", "10"));
  const ScreenDump& help = again.Screen("help");
  EXPECT_EQ(help.Text(6, 29, 23), " Help for Select Board ");
  EXPECT_EQ(help.Text(7, 12, 58), "Parvolin has found more than one LAN board on your system.");
  EXPECT_EQ(again.Screen("back").rows, list.rows);
  EXPECT_TRUE(Blank(again.Screen("exit")));
}

// As in the main menu, the X argument removes the exit dialog, so Esc alone ends the program
// without a following Enter.
TEST(BoardListScreens, InstallerModeLeavesTheListAtOnce) {
  const RunResult run = RunParvolin(TwoBoards(), "snap:list Esc", {"X"});
  EXPECT_EQ(run.exitStatus, 0) << run.standardError;
  EXPECT_EQ(run.Screen("list").Text(4, 31, 18), " Select LAN Board ");
  EXPECT_TRUE(Blank(run.Screen("exit")));
}

TEST(DiscoveryScreens, OccupiedBaseIsRelocatedTo1000WithTheWarning) {
  Machine machine = TwoBoards();
  machine.boards[1].irq = 10;
  // The device covers 0x6100 to 0x611F, the whole range of the first board. The second board at
  // 0x6200 is clear of it.
  machine.ioDevices = "{\"base\": \"0x6100\", \"size\": 32}";
  const RunResult run = RunFromMenu(machine, "snap:warning Space snap:list Esc Enter");
  ASSERT_EQ(run.exitStatus, 0) << run.standardError;
  const ScreenDump& warning = run.Screen("warning");
  EXPECT_EQ(warning.Char(7, 10), 0xC9);
  EXPECT_EQ(warning.Char(12, 73), 0xBC);
  EXPECT_EQ(warning.Text(8, 13, 58), "Parvolin has detected that the assigned IO is occupied  by");
  EXPECT_EQ(warning.Text(11, 13, 12), "assigned IO.");
  EXPECT_EQ(warning.Text(24, 26, 27), "Press Space Bar To Continue");
  EXPECT_TRUE(AttrsAre(warning, 24, 0, 79, 0x4F));
  const ScreenDump& list = run.Screen("list");
  // The list must show the new base for the first board, while the second keeps the one it was
  // assigned.
  EXPECT_EQ(list.Text(5, 14, 54), ListLine(1, "00 20 18 12 34 56", "1000", "11"));
  EXPECT_EQ(list.Text(6, 14, 54), ListLine(2, "00 20 18 AB CD EF", "6200", "10"));
}

TEST(DiscoveryScreens, NoFreeRangeEndsWithTheMessage) {
  Machine machine;
  // The device reaches from 0x1000 to 0xFFFF, as 0x1000 + 0xF000 is 0x10000. That covers the
  // default board's base at 0x6100 and leaves no free range to move it to.
  machine.ioDevices = "{\"base\": \"0x1000\", \"size\": \"0xF000\"}";
  const RunResult run = RunFromMenu(machine, "snap:message Space");
  EXPECT_EQ(run.exitStatus, 0) << run.standardError;
  const ScreenDump& s = run.Screen("message");
  EXPECT_EQ(s.Text(8, 13, 57), "Parvolin can not find any empty IO for your PCI LAN card.");
  EXPECT_EQ(s.Text(10, 13, 8), "problem.");
  EXPECT_TRUE(Blank(run.Screen("exit")));
}

// Unlike the fatal messages, this one lets the user continue: its bottom bar says so, and the main
// menu follows.
TEST(MainMenuScreens, AnAbsentEepromGivesTheWarningBeforeTheMenu) {
  Machine machine;
  machine.boards = {Board{"0x6100", 11, "\"faults\": {\"eeprom\": \"absent\"}"}};
  const RunResult run = RunFromMenu(machine, "snap:warning Enter Space snap:menu Esc Enter");
  ASSERT_EQ(run.exitStatus, 0) << run.standardError;
  const ScreenDump& warning = run.Screen("warning");
  EXPECT_EQ(warning.Text(8, 13, 57), "Parvolin has detected that either there is no EEPROM(9346");
  EXPECT_EQ(warning.Text(24, 26, 27), "Press Space Bar To Continue");
  EXPECT_TRUE(AttrsAre(warning, 24, 0, 79, 0x4F));
  EXPECT_EQ(run.Screen("menu").Text(6, 32, 12), "  Main Menu ");
}

// With /T there is no intro, so the warning is the first thing that waits for a key. The single
// Space answers it, and the run then finishes without further keys.
TEST(MainMenuScreens, TestAndLogRunStillWaitsForTheEepromWarning) {
  Machine machine;
  machine.boards = {Board{"0x6100", 11, "\"faults\": {\"eeprom\": \"absent\"}"}};
  const RunResult run = RunParvolin(machine, "snap:warning Space", {"/T"});
  EXPECT_EQ(run.exitStatus, 0) << run.standardError;
  EXPECT_EQ(run.Screen("warning").Text(8, 13, 57),
            "Parvolin has detected that either there is no EEPROM(9346");
}

TEST(BoardListScreens, AnEepromStuckAtZeroListsAZeroNodeId) {
  Machine machine = TwoBoards();
  // The fault is appended to the text that already holds the node ID, so it needs its own comma.
  // The listed ID must then be all zeros in spite of the one given.
  machine.boards[1].extra += ", \"faults\": {\"eeprom\": \"do_low\"}";
  machine.boards[1].irq = 9;
  const RunResult run = RunFromMenu(machine, "snap:list Esc Enter");
  ASSERT_EQ(run.exitStatus, 0) << run.standardError;
  EXPECT_EQ(run.Screen("list").Text(6, 14, 54),
            ListLine(2, "00 00 00 00 00 00", "6200", "9 "));
}

TEST(BoardListScreens, MoreThanEightBoardsListTheFirstEight) {
  Machine machine;
  machine.boards.clear();
  for (int i = 0; i < 9; ++i) {
    char base[8];
    // The bases run from 0x6100 to 0x6900 in steps of 0x100. Each takes six characters and a
    // terminator, which fits the buffer of eight.
    std::snprintf(base, sizeof base, "0x%X", 0x6100 + 0x100 * i);
    machine.boards.push_back(Board{base, 10});
  }
  const RunResult run = RunFromMenu(machine, "snap:list Up snap:last Down snap:first Esc Enter");
  ASSERT_EQ(run.exitStatus, 0) << run.standardError;
  const ScreenDump& list = run.Screen("list");
  // Eight lines fill rows 5 to 12, which puts the bottom border on row 13. The ninth board must
  // not add a row.
  EXPECT_EQ(list.Char(13, 11), 0xC8);
  EXPECT_EQ(list.Text(12, 14, 2), "8 ");
  // The base starts 40 characters into a line, at column 54. The eighth board has 0x6100 + 7 *
  // 0x100 = 0x6800.
  EXPECT_EQ(list.Text(12, 54, 4), "6800");
  // Up from the first line must stop at the eighth board, so wrapping uses the number of boards
  // listed, not the number present.
  EXPECT_TRUE(AttrsAre(run.Screen("last"), 12, 12, 68, 0x0F));
  EXPECT_TRUE(AttrsAre(run.Screen("first"), 5, 12, 68, 0x0F));
}

// The second Esc closes the dialog and counts as No. Down is pressed first so that the kept
// highlight is the second line, from which the next Down wraps to the first.
TEST(BoardListScreens, EscThenNoLeavesTheListAsItWasAndDownWraps) {
  const RunResult run = RunFromMenu(
      TwoBoards(), "Down snap:before Esc snap:warning Esc snap:after Down snap:wrapped Esc Enter");
  ASSERT_EQ(run.exitStatus, 0) << run.standardError;
  EXPECT_EQ(run.Screen("warning").Text(8, 33, 14), " Exit Warning ");
  EXPECT_EQ(run.Screen("after").rows, run.Screen("before").rows);
  EXPECT_EQ(run.Screen("after").attrs, run.Screen("before").attrs);
  EXPECT_TRUE(AttrsAre(run.Screen("wrapped"), 5, 12, 68, 0x0F));
  EXPECT_TRUE(Blank(run.Screen("exit")));
}

}  // namespace
