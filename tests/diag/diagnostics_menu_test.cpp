// The Run Diagnostics Menu and the EEPROM test screen as a user sees them.
#include <gtest/gtest.h>

#include <string>

#include "tests/diag/diag_run.h"
#include "tests/support/case_names.h"

namespace {

using namespace diag_tests;

// Reads the highlight from colour alone: an item is current when columns 26 to 59 of its row, 11
// plus its number, all carry 0x0F. The result is -1 when no row is lit and -2 when more than one
// is, so either fault fails a comparison with an expected item.
int HighlightedItem(const ScreenDump& s) {
  int found = -1;
  for (int item = 0; item < 3; ++item) {
    // With items 0 and 2 both lit, found goes from -1 to 0 and then to -2. It can't return to an
    // item number after that, because only -1 lets one in.
    if (AttrsAre(s, 11 + item, 26, 59, 0x0F)) found = found == -1 ? item : -2;
  }
  return found;
}

TEST(RunDiagnosticsMenu, OpensOnItsFirstItemWithTheSetUpLegend) {
  const RunResult run =
      RunParvolin(MachineSetup{}, std::string(kToDiagnosticsMenu) + "snap:menu " + kLeaveMenus);
  // An ASSERT, not an EXPECT: it ends the test here and prints the program's error output before
  // any snapshot of a failed run is looked at.
  ASSERT_EQ(run.exitStatus, 0) << run.standardError;
  const ScreenDump& s = run.Screen("menu");
  // The frame takes rows 10 and 14 and columns 25 and 60, which leaves rows 11 to 13 and columns
  // 26 to 59 for the items. HighlightedItem relies on the same numbers, so a moved window means
  // changing both.
  EXPECT_TRUE(FramedWindow(s, 10, 25, 14, 60, " Run Diagnostics Menu ", 0x3B));
  EXPECT_EQ(s.Text(11, 27, 15), "Run EEPROM Test");
  EXPECT_EQ(s.Text(12, 27, 24), "Run Diagnostics On Board");
  EXPECT_EQ(s.Text(13, 27, 26), "Run Diagnostics On Network");
  // An item that isn't current has 0x3F, which differs from the frame's 0x3B and the highlight's
  // 0x0F.
  EXPECT_EQ(s.Attr(12, 27), 0x3F);
  EXPECT_EQ(HighlightedItem(s), 0);
  EXPECT_EQ(s.Text(24, 6, 9), "Help = F1");
  EXPECT_EQ(s.Text(24, 21, 14), "Previous = Esc");
  // Each escape is one character cell, so the length is 9 for "Select = " plus 2, which makes 11.
  EXPECT_EQ(s.Text(24, 41, 11), "Select = \x18\x19");
  EXPECT_EQ(s.Text(24, 59, 14), "Accept   = \x11\xC4\xD9");
  EXPECT_TRUE(AttrsAre(s, 24, 0, 79, 0x70));
}

// What one menu item must show: its status lines while it is current, and two lines of its help
// window, each with the place where it stands.
struct ItemCase {
  int item;
  std::string line21;  // empty: the item has no line on row 21
  std::string line22;
  int helpBottom;
  std::string helpTitle;
  // The left column of the help text varies from window to window (12 or 13), and both help lines
  // are read from it.
  int helpColumn;
  std::string helpFirstLine;
  // For help with a single line this is row 6 again, and helpLastLine then repeats helpFirstLine.
  int helpLastRow;
  std::string helpLastLine;
};

class MenuItems : public ::testing::TestWithParam<ItemCase> {};

TEST_P(MenuItems, ShowTheirStatusLinesAndHelp) {
  const ItemCase& c = GetParam();
  std::string keys = kToDiagnosticsMenu;
  // The menu opens on item 0, so pressing Down as many times as the item's number lands on it.
  for (int i = 0; i < c.item; ++i) keys += "Down ";
  // Three snapshots bracket the help: before F1, while it is open, and after Space has closed it.
  keys += "snap:item F1 snap:help Space snap:back ";
  const RunResult run = RunParvolin(MachineSetup{}, keys + kLeaveMenus);
  ASSERT_EQ(run.exitStatus, 0) << run.standardError;
  const ScreenDump& s = run.Screen("item");
  EXPECT_EQ(HighlightedItem(s), c.item);
  EXPECT_EQ(s.Text(22, 7, static_cast<int>(c.line22.size())), c.line22);
  EXPECT_TRUE(AttrsAre(s, 22, 4, 77, 0x2F));
  if (c.line21.empty()) {
    // AttrsAre fails as soon as one cell differs, so this shows only that row 21 isn't a full
    // status line. It doesn't check what the row holds instead.
    EXPECT_FALSE(AttrsAre(s, 21, 4, 77, 0x2F));
  } else {
    EXPECT_EQ(s.Text(21, 7, static_cast<int>(c.line21.size())), c.line21);
    EXPECT_TRUE(AttrsAre(s, 21, 4, 77, 0x2F));
  }
  const ScreenDump& help = run.Screen("help");
  EXPECT_TRUE(FramedWindow(help, 5, 10, c.helpBottom, 70, c.helpTitle, 0x2F));
  EXPECT_EQ(help.Text(6, c.helpColumn, static_cast<int>(c.helpFirstLine.size())),
            c.helpFirstLine);
  EXPECT_EQ(help.Text(c.helpLastRow, c.helpColumn, static_cast<int>(c.helpLastLine.size())),
            c.helpLastLine);
  // The text checks compare characters only, so the colour of the help text needs a check of its
  // own.
  EXPECT_EQ(help.Attr(6, c.helpColumn), 0x2F);
  EXPECT_EQ(help.Text(24, 26, 27), "Press Space Bar To Continue");
  EXPECT_TRUE(AttrsAre(help, 24, 0, 79, 0x70));
  const ScreenDump& back = run.Screen("back");
  // Characters and attributes are compared over the whole screen, so closing the help must also
  // bring back the highlight, the status lines and the bottom bar.
  EXPECT_EQ(back.rows, s.rows);
  EXPECT_EQ(back.attrs, s.attrs);
}

// The test names come from the help titles, and GoogleTest requires them to be unique within the
// suite. A new item therefore needs a title that gives a different name.
INSTANTIATE_TEST_SUITE_P(
    Items, MenuItems,
    ::testing::Values(
        ItemCase{0, "", "Test LAN board's EEPROM.", 9, " HELP for EEPROM Test ", 13,
                 "This option allows you to test board's EEPROM.", 6,
                 "This option allows you to test board's EEPROM."},
        ItemCase{1, "", "Test LAN board off the network.", 18, " HELP for On-Board Diagnostics ",
                 12, "RUN DIAGNOSTICS ON BOARD  tests your  LAN board  off  the", 11,
                 "before you test it on the network."},
        ItemCase{2, "Test LAN board on the network. This test requires the LAN board be",
                 "attached to the network.", 18, " HELP for On-Network Diagnostics ", 13,
                 "RUN DIAGNOSTICS ON NETWORK  tests the LAN board on the", 15,
                 "before you test it on the network."}),
    [](const ::testing::TestParamInfo<ItemCase>& param) { return testing_support::CaseName(param.param.helpTitle); });

TEST(RunDiagnosticsMenu, UpAndDownWrapAround) {
  // Up from item 0 must reach item 2, and Down from there item 0. Three more Downs go through all
  // the items and end on 0 again, which would fail if the menu had a different number of stops.
  const RunResult run = RunParvolin(
      MachineSetup{}, std::string(kToDiagnosticsMenu) + "Up snap:last Down snap:first Down Down "
                                                       "Down snap:again " + kLeaveMenus);
  ASSERT_EQ(run.exitStatus, 0) << run.standardError;
  EXPECT_EQ(HighlightedItem(run.Screen("last")), 2);
  EXPECT_EQ(HighlightedItem(run.Screen("first")), 0);
  EXPECT_EQ(HighlightedItem(run.Screen("again")), 0);
}

TEST(RunDiagnosticsMenu, LeavingAndComingBackKeepsTheCurrentItem) {
  // Down makes item 1 current before Esc. A menu that started afresh on each opening would show
  // item 0 in the last snapshot.
  const RunResult run =
      RunParvolin(MachineSetup{}, std::string(kToDiagnosticsMenu) +
                                     "Down Esc snap:main Enter snap:again " + kLeaveMenus);
  ASSERT_EQ(run.exitStatus, 0) << run.standardError;
  const ScreenDump& main = run.Screen("main");
  EXPECT_EQ(main.Text(6, 32, 12), "  Main Menu ");
  // The title is centred in the 36 columns from 25 to 60: its 22 characters leave 7 on each side,
  // so it would start at column 32 if the window were still open.
  EXPECT_NE(main.Text(10, 32, 22), " Run Diagnostics Menu ");
  EXPECT_EQ(HighlightedItem(run.Screen("again")), 1);
}

TEST(EepromTestScreen, GoodEepromEndsWithTheOkWindowOverTheGreyBar) {
  // Enter, a letter and F1 are pressed while the result window is open, and Space comes only after
  // the second snapshot. If one of the first three closed the window, "still" would differ from
  // "ok".
  const RunResult run = RunParvolin(MachineSetup{}, std::string(kToEepromTest) +
                                                       "snap:ok Enter \"a\" F1 snap:still Space "
                                                       "snap:menu " + kLeaveMenus);
  ASSERT_EQ(run.exitStatus, 0) << run.standardError;
  const ScreenDump& s = run.Screen("ok");
  EXPECT_TRUE(FramedWindow(s, 5, 10, 20, 70, " Help for EEPROM OK ", 0x2F));
  EXPECT_EQ(s.Text(6, 12, 46), "The EEPROM of your LAN board is working fine !");
  EXPECT_TRUE(AttrsAre(s, 6, 11, 69, 0x2F));
  EXPECT_EQ(s.Text(24, 26, 27), "Press Space Bar To Continue");
  EXPECT_TRUE(AttrsAre(s, 24, 0, 79, 0x70));
  // The test window itself has closed.
  EXPECT_NE(s.Text(9, 28, 4), "Mode");
  EXPECT_EQ(run.Screen("still").rows, s.rows) << "only Space or Esc closes it";
  const ScreenDump& menu = run.Screen("menu");
  EXPECT_EQ(HighlightedItem(menu), 0);
  EXPECT_EQ(menu.Text(22, 7, 24), "Test LAN board's EEPROM.");
}

TEST(EepromTestScreen, MissingEepromEndsWithTheFailureWindowOverTheRedBar) {
  // Here a Space comes before the usual path to the test, unlike in the run with a good EEPROM.
  // Esc closes the result window this time, where that run uses Space.
  const RunResult run = RunParvolin(OneBoard("\"faults\": {\"eeprom\": \"absent\"}"),
                                    "Space " + std::string(kToEepromTest) + "snap:failure Esc "
                                    "snap:menu " + kLeaveMenus);
  ASSERT_EQ(run.exitStatus, 0) << run.standardError;
  const ScreenDump& s = run.Screen("failure");
  EXPECT_TRUE(FramedWindow(s, 5, 10, 20, 70, " Help for EEPROM Failure ", 0x4F));
  EXPECT_EQ(s.Text(6, 12, 55), "Parvolin has found that the EEPROM of your LAN board is");
  EXPECT_EQ(s.Text(7, 12, 26), "not functioning correctly.");
  EXPECT_EQ(s.Text(9, 12, 56), "Since the LAN board can not work without EEPROM, replace");
  EXPECT_EQ(s.Text(10, 12, 44), "with a new EEPROM and run EEPROM Test again.");
  EXPECT_EQ(s.Text(12, 12, 55), "If the EEPROM Test still fail with a new EEPROM, please");
  EXPECT_EQ(s.Text(13, 12, 54), "contact the technics professional or Customer Support.");
  // The bottom bar is red (0x4F) after a failure, where the good result leaves it grey (0x70).
  EXPECT_TRUE(AttrsAre(s, 24, 0, 79, 0x4F));
  EXPECT_EQ(run.Screen("menu").Text(10, 32, 22), " Run Diagnostics Menu ");
}

// The test overwrites every word with its patterns and puts words 0-7 back:
// a later /T run on the same board logs the image as it was.
TEST(EepromTestScreen, GoodEepromKeepsWordsZeroToSeven) {
  MachineSetup machine;
  machine.boards[0] = BoardSetup{"0x100", 10,
                                "\"eeprom\": [\"0x4003\", \"0x2000\", \"0x1218\", \"0x5634\", "
                                "\"0x1234\", \"0xABCD\", \"0x0000\", \"0x8001\"]"};
  RunOptions options;
  // Both runs are given these same two directories, so the second starts from what the first left
  // there. Separate ones would cut the link this test depends on.
  options.stateDir = testing_support::MakeTempDir("diag-state");
  options.workDir = testing_support::MakeTempDir("diag-work");
  const RunResult test =
      RunParvolin(machine, std::string(kToEepromTest) + "snap:ok Space " + kLeaveMenus, options);
  ASSERT_EQ(test.exitStatus, 0) << test.standardError;
  EXPECT_EQ(test.Screen("ok").Text(6, 12, 46), "The EEPROM of your LAN board is working fine !");
  // Set only after the first run, which has to go through the menus. The second run gets an empty
  // key script.
  options.args = {"/T"};
  const RunResult log = RunParvolin(machine, "", options);
  ASSERT_EQ(log.exitStatus, 0) << log.standardError;
  // The log shows each word low byte first, four words to a line: 0x4003 appears as "03 40" and
  // 0xABCD as "CD AB".
  EXPECT_NE(testing_support::ReadFile(options.workDir + "/K731LOG")
                .find("\r\n03 40 00 20 18 12 34 56 \r\n34 12 CD AB 00 00 01 80 \r\n"),
            std::string::npos);
}

}  // namespace
