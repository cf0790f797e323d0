// The On Board Diagnostics screen as a user sees it: the board's values,
// the counters the five tests move, the keys that interrupt them, and the
// Diagnostics Failure Help menu.
#include <gtest/gtest.h>

#include <string>

#include "tests/diag/diag_run.h"
#include "tests/support/case_names.h"

namespace {

using namespace diag_tests;

// Into the screen, let it count for a second of virtual time, catch it.
const std::string kCountForASecond = std::string(kToOnBoard) + "wait:1 snap:counts ";
// Out of the screen and the menus.
const std::string kLeaveOnBoard = std::string("Esc ") + kLeaveMenus;

// The texts are compared at the full width of their fields, 17, 28, 12, 4 and 8 characters, so
// each expected value carries its trailing blanks: an interrupt of 11 is written "11  ", not "11".
struct ValuesCase {
  const char* name;
  BoardSetup board;
  std::string nodeId, medium, ioBase, interrupt, fullDuplex;
};

class OnBoardValues : public ::testing::TestWithParam<ValuesCase> {};

// The snapshot is taken without any wait, so the board values and a count of exactly 1 come from
// the same early moment. A wait before it would let further cycles run and break the count
// comparisons.
TEST_P(OnBoardValues, WindowShowsTheBoardAndCountsFromTheFirstCycle) {
  const ValuesCase& c = GetParam();
  MachineSetup machine;
  // Overwrites the first board in place, which relies on a default MachineSetup already holding
  // one.
  machine.boards[0] = c.board;
  // The first keyboard check comes after the first cycle.
  const RunResult run =
      RunParvolin(machine, std::string(kToOnBoard) + "snap:first " + kLeaveOnBoard);
  // A fatal assertion: a run that failed ends the test here with its error text, before anything
  // below asks for a screen the run may not have produced.
  ASSERT_EQ(run.exitStatus, 0) << run.standardError;
  const ScreenDump& s = run.Screen("first");
  EXPECT_TRUE(FramedWindow(s, 4, 8, 19, 72, " On Board Diagnostics ", 0x3F));
  EXPECT_EQ(s.Attr(6, 11), 0x0F);
  EXPECT_EQ(s.Text(6, 11, 31), "Node ID .......................");
  EXPECT_EQ(s.Text(10, 11, 31), "Full-duplex ...................");
  EXPECT_EQ(s.Text(6, 43, 17), c.nodeId);
  EXPECT_EQ(s.Text(7, 43, 28), c.medium);
  EXPECT_EQ(s.Text(8, 43, 12), c.ioBase);
  EXPECT_EQ(s.Text(9, 43, 4), c.interrupt);
  EXPECT_EQ(s.Text(10, 43, 8), c.fullDuplex);
  // Each heading is 12 characters wide with its blanks, so its colour is checked over 12 cells: 42
  // to 53 here, 58 to 69 for the fail heading.
  EXPECT_EQ(s.Text(12, 42, 12), " Pass Count ");
  EXPECT_TRUE(AttrsAre(s, 12, 42, 53, 0x2F));
  EXPECT_EQ(s.Text(12, 58, 12), " Fail Count ");
  EXPECT_TRUE(AttrsAre(s, 12, 58, 69, 0x4F));
  // The label fills 31 characters from column 11, then 10 blanks put the pass digit at index 41,
  // column 52, and 15 more put the fail digit at column 68. Rows 14 and 15 are compared only over
  // their labels; their counts are not asserted in this test.
  EXPECT_EQ(s.Text(13, 11, 58), "1.Board Reset .................          1               0");
  EXPECT_EQ(s.Text(14, 11, 31), "2.I/O Registers ...............");
  EXPECT_EQ(s.Text(15, 11, 31), "3.Loop Back Test ..............");
  EXPECT_EQ(s.Text(16, 11, 58), "4.Cable Connection ............          1               0");
  EXPECT_EQ(s.Text(17, 11, 58), "5.RAM Test ....................          1               0");
  EXPECT_EQ(s.Attr(13, 52), 0x0F);
  // The text is 73 characters long; seven blanks bring it to the 80 columns of the row, so
  // leftovers of an earlier status line would show up as a difference.
  EXPECT_EQ(s.Row(24), "     F1 = Help     Esc = Exit     Space Bar =  Help for LAN Board Failure" +
                           std::string(7, ' '));
  EXPECT_TRUE(AttrsAre(s, 24, 0, 79, 0x70));
}

// In the second case the node ID comes from EEPROM words 1 to 3, low byte first: 0A00h gives 00
// 0A, 2C1Bh gives 1B 2C and 4E3Dh gives 3D 4E. Interrupt 9 is expected as "2/9".
INSTANTIATE_TEST_SUITE_P(
    Boards, OnBoardValues,
    ::testing::Values(
        ValuesCase{"AutoDetect",
                   BoardSetup{"0x6100", 11, "\"node_id\": \"00:20:18:12:34:56\""},
                   "00 20 18 12 34 56", "10 BASE T, TP/CX Auto Detect", "6100 H      ", "11  ",
                   "Disabled"},
        // Word 0 4003h: full duplex, 10BASE2, 32 KB boot ROM.
        ValuesCase{"Base2FullDuplexIrq9",
                   BoardSetup{"0x300", 9,
                             "\"eeprom\": [\"0x40C3\", \"0x0A00\", \"0x2C1B\", \"0x4E3D\"]"},
                   "00 0A 1B 2C 3D 4E", "10 BASE 2                   ", "300 H       ", "2/9 ",
                   "Enabled "}),
    [](const ::testing::TestParamInfo<ValuesCase>& param) { return param.param.name; });

// A cycle adds one result to each of the five tests, so on a healthy board all pass counts agree
// whenever a cycle is complete. Comparing with the first test avoids fixing the number of cycles
// that fit into the second; only a minimum of four is required.
TEST(OnBoardScreen, HealthyBoardPassesEveryTestEqually) {
  const RunResult run = RunParvolin(OneBoard(""), kCountForASecond + kLeaveOnBoard);
  ASSERT_EQ(run.exitStatus, 0) << run.standardError;
  const auto counts = ScreenCounts(run.Screen("counts"));
  EXPECT_GT(counts[0].pass, 3);
  for (int test = 0; test < 5; ++test) {
    EXPECT_EQ(counts[test].pass, counts[0].pass) << "test " << test + 1;
    EXPECT_EQ(counts[test].fail, 0) << "test " << test + 1;
  }
}

// A skipped test is neither passed nor failed: the screen shows a dash in both count columns.
enum Outcome { kPasses, kFails, kSkipped };

// The outcomes follow the row order of the screen, so the same index serves for outcomes, counts
// and kTestRows. The board keys are a piece of JSON, given without enclosing braces.
struct FaultCase {
  const char* name;
  std::string boardKeys;
  Outcome outcomes[5];  // reset, registers, loopback, cable, RAM
};

class FaultLab : public ::testing::TestWithParam<FaultCase> {};

// Every cycle fails the fitting test and passes the others; the failure
// shows only in the counters.
TEST_P(FaultLab, FailsExactlyTheFittingTestOnTheScreen) {
  const RunResult run = RunParvolin(OneBoard(GetParam().boardKeys), kCountForASecond + kLeaveOnBoard);
  ASSERT_EQ(run.exitStatus, 0) << run.standardError;
  const ScreenDump& s = run.Screen("counts");
  const auto counts = ScreenCounts(s);
  // The reset test is the yardstick because it counts in each case below, either as passed or as
  // failed; the sum is right for both. A case that skipped reset would need another reference.
  const long cycles = counts[0].pass + counts[0].fail;
  // Without this check, a screen that still showed zeros everywhere would satisfy both the passing
  // and the failing branch.
  EXPECT_GE(cycles, 1);
  for (int test = 0; test < 5; ++test) {
    switch (GetParam().outcomes[test]) {
      case kPasses:
        EXPECT_EQ(counts[test].pass, cycles) << "test " << test + 1;
        EXPECT_EQ(counts[test].fail, 0) << "test " << test + 1;
        break;
      case kFails:
        EXPECT_EQ(counts[test].pass, 0) << "test " << test + 1;
        EXPECT_EQ(counts[test].fail, cycles) << "test " << test + 1;
        break;
      case kSkipped:
        EXPECT_EQ(s.Char(kTestRows[test], 52), '-');
        EXPECT_EQ(s.Char(kTestRows[test], 68), '-');
        // The nine cells from column 43 to 51, left of the dash, must be blank too, so no digits
        // of a wider number are left in the field.
        EXPECT_EQ(s.Text(kTestRows[test], 43, 9), std::string(9, ' '));
        break;
    }
  }
}

// The two RAM faults differ only in place: a bad bit at 4011h fails the loopback test as well as
// the RAM test, one at 7F00h only the RAM test. The case names become test names, so they must be
// unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Faults, FaultLab,
    ::testing::Values(
        FaultCase{"ResetNever", "\"faults\": {\"reset\": \"never\"}",
                  {kFails, kPasses, kPasses, kPasses, kPasses}},
        FaultCase{"StuckBitInPage1",
                  "\"faults\": {\"stuck_bit\": {\"page\": 1, \"offset\": 15, \"mask\": 1}}",
                  {kPasses, kFails, kPasses, kPasses, kPasses}},
        FaultCase{"CrcBroken", "\"faults\": {\"crc\": \"broken\"}",
                  {kPasses, kPasses, kFails, kPasses, kPasses}},
        FaultCase{"AddressFilterBroken", "\"faults\": {\"address_filter\": \"broken\"}",
                  {kPasses, kPasses, kFails, kPasses, kPasses}},
        FaultCase{"RamBitInTheLoopbackFrame",
                  "\"faults\": {\"ram_bit\": {\"address\": \"0x4011\", \"mask\": \"0x10\"}}",
                  {kPasses, kPasses, kFails, kPasses, kFails}},
        FaultCase{"RamBitElsewhere",
                  "\"faults\": {\"ram_bit\": {\"address\": \"0x7F00\", \"mask\": 1}}",
                  {kPasses, kPasses, kPasses, kPasses, kFails}},
        FaultCase{"NoCable", "\"cable\": \"none\"",
                  {kPasses, kPasses, kPasses, kFails, kPasses}},
        FaultCase{"CableWithCollisions", "\"cable\": \"collisions\"",
                  {kPasses, kPasses, kPasses, kFails, kPasses}},
        FaultCase{"LinkTestDisabled", "\"eeprom\": [\"0x0040\"]",
                  {kPasses, kPasses, kPasses, kSkipped, kPasses}}),
    [](const ::testing::TestParamInfo<FaultCase>& param) { return param.param.name; });

// The keys must leave the counting screen in front again, or the snapshot taken after them would
// hold no counts. An empty text means there is nothing to look for, and such a case takes no
// "during" snapshot.
struct InterruptionCase {
  const char* name;
  std::string keys;  // pressed while the tests count; ends back on the screen
  std::string shown; // what the interruption showed, caught as "during"
  int row, column;
};

class Interruptions : public ::testing::TestWithParam<InterruptionCase> {};

// No test runs while a key is being handled, and the counts go on from
// where they were: the first cycle afterwards adds exactly one.
TEST_P(Interruptions, ResumeTheCountsWhereTheyWere) {
  const InterruptionCase& c = GetParam();
  // Without a cable one test fails in every cycle while the others pass, so a single run shows
  // that both the pass and the fail counts survive the interruption.
  const RunResult run =
      RunParvolin(OneBoard("\"cable\": \"none\""),
                  kCountForASecond + c.keys + " snap:after " + kLeaveOnBoard);
  ASSERT_EQ(run.exitStatus, 0) << run.standardError;
  const auto before = ScreenCounts(run.Screen("counts"));
  const auto after = ScreenCounts(run.Screen("after"));
  // Needed to tell resuming from restarting: with at least 2 before, resuming gives 3 or more,
  // whereas counts that began again would show 1.
  ASSERT_GT(before[0].pass, 1);
  for (int test = 0; test < 5; ++test) {
    // Index 3 is the cable test. With 5 cycles before the key, it goes from 0 passed and 5 failed
    // to 0 and 6, the others from 5 and 0 to 6 and 0.
    const bool cable = test == 3;
    EXPECT_EQ(after[test].pass, before[test].pass + (cable ? 0 : 1)) << "test " << test + 1;
    EXPECT_EQ(after[test].fail, before[test].fail + (cable ? 1 : 0)) << "test " << test + 1;
  }
  // The guard also keeps the cases without a "during" snapshot from asking for one.
  if (!c.shown.empty()) {
    EXPECT_EQ(run.Screen("during").Text(c.row, c.column, static_cast<int>(c.shown.size())),
              c.shown);
  }
}

// The wait:5 case stays in the help longer than the tests counted before, and still only one cycle
// may be added. In FailureExplanation the first Space opens the menu, Enter the explanation, the
// second Space returns to the menu and Esc to the counts.
INSTANTIATE_TEST_SUITE_P(
    Keys, Interruptions,
    ::testing::Values(
        InterruptionCase{"F1Help", "F1 snap:during Space", "RUN DIAGNOSTICS ON BOARD", 6, 12},
        InterruptionCase{"F1HelpLeftWithEsc", "F1 wait:5 snap:during Esc",
                         "before you test it on the network.", 11, 12},
        InterruptionCase{"FailureHelpMenu", "Space snap:during Esc", " Diagnostics Failure Help ",
                         5, 30},
        InterruptionCase{"FailureExplanation", "Space Enter snap:during Space Esc",
                         " Help for Hardware Failure ", 5, 27},
        InterruptionCase{"OtherKey", "\"a\"", "", 0, 0},
        InterruptionCase{"Enter", "Enter", "", 0, 0}),
    [](const ::testing::TestParamInfo<InterruptionCase>& param) { return param.param.name; });

// In mode 7 the counters go to the monochrome text memory, where the
// windows are, and the failure help menu's bar turns 70h.
TEST(OnBoardScreen, MonochromeScreenShowsTheCountsAndTheMenuBar) {
  MachineSetup machine;
  machine.videoMode = 7;
  const RunResult run = RunParvolin(machine, kCountForASecond + "Space snap:menu Esc " +
                                                 kLeaveOnBoard);
  ASSERT_EQ(run.exitStatus, 0) << run.standardError;
  const auto counts = ScreenCounts(run.Screen("counts"));
  EXPECT_GT(counts[0].pass, 1);
  EXPECT_EQ(counts[4].pass, counts[0].pass);
  // The same cells, row 6 from column 21 to 64, carry 0Fh in the colour tests of this menu.
  EXPECT_TRUE(AttrsAre(run.Screen("menu"), 6, 21, 64, 0x70));
}

TEST(OnBoardScreen, HelpIsTheOnBoardHelpOverTheGreyBar) {
  const RunResult run = RunParvolin(OneBoard(""), std::string(kToOnBoard) + "F1 snap:help Space " +
                                                      kLeaveOnBoard);
  ASSERT_EQ(run.exitStatus, 0) << run.standardError;
  const ScreenDump& s = run.Screen("help");
  EXPECT_TRUE(FramedWindow(s, 5, 10, 18, 70, " HELP for On-Board Diagnostics ", 0x2F));
  EXPECT_EQ(s.Text(6, 12, 57), "RUN DIAGNOSTICS ON BOARD  tests your  LAN board  off  the");
  EXPECT_EQ(s.Text(7, 12, 57), "network. It makes no difference whether your LAN board is");
  EXPECT_EQ(s.Text(8, 12, 39), "connected or disconnected to a network.");
  EXPECT_EQ(s.Text(10, 12, 54), "You are recommended to test your LAN board off network");
  EXPECT_EQ(s.Text(11, 12, 34), "before you test it on the network.");
  // Columns 11 to 69 are the inside of the frame, whose sides stand at 10 and 70, so the blanks
  // around the text are checked along with it.
  EXPECT_TRUE(AttrsAre(s, 6, 11, 69, 0x2F));
  EXPECT_EQ(s.Text(24, 26, 27), "Press Space Bar To Continue");
  EXPECT_TRUE(AttrsAre(s, 24, 0, 79, 0x70));
}

TEST(OnBoardScreen, EscAndReEntryStartTheCountsFromZero) {
  const RunResult run = RunParvolin(
      OneBoard(""), kCountForASecond + "Esc snap:menu Enter snap:again " + kLeaveOnBoard);
  ASSERT_EQ(run.exitStatus, 0) << run.standardError;
  // More than one cycle must have run before Esc; otherwise the 1 expected after re-entry could be
  // an old count left standing.
  EXPECT_GT(ScreenCounts(run.Screen("counts"))[0].pass, 1);
  const ScreenDump& menu = run.Screen("menu");
  EXPECT_EQ(menu.Text(10, 32, 22), " Run Diagnostics Menu ");
  // Looks at the cells where the board window had its first label; finding the label there would
  // mean the window was not removed.
  EXPECT_NE(menu.Text(6, 11, 7), "Node ID") << "the window has closed";
  const auto again = ScreenCounts(run.Screen("again"));
  for (int test = 0; test < 5; ++test) {
    EXPECT_EQ(again[test].pass, 1) << "test " << test + 1;
    EXPECT_EQ(again[test].fail, 0) << "test " << test + 1;
  }
}

TEST(FailureHelpMenu, ShowsItsItemsOverTheOnBoardScreen) {
  const RunResult run = RunParvolin(OneBoard(""), std::string(kToOnBoard) + "Space snap:menu "
                                                      "Down Down Down Down Down snap:wrapped "
                                                      "F1 snap:help Space Esc " + kLeaveOnBoard);
  ASSERT_EQ(run.exitStatus, 0) << run.standardError;
  const ScreenDump& s = run.Screen("menu");
  EXPECT_TRUE(FramedWindow(s, 5, 20, 11, 65, " Diagnostics Failure Help ", 0x5F));
  // The items are compared letter for letter, spelling included, so a change to the menu's wording
  // has to be made here as well.
  const char* items[5] = {"Board Reset Failure", "I/O Registers Failure", "Loopback Failure",
                          "Ram Test Failure", "Cable Conection Failure"};
  // Item i stands on row 6 + i: the frame runs from row 5 to 11, which leaves exactly rows 6 to 10
  // for the five items.
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(s.Text(6 + i, 29, static_cast<int>(std::string(items[i]).size())), items[i]);
  }
  EXPECT_TRUE(AttrsAre(s, 6, 21, 64, 0x0F)) << "highlight on the first item";
  EXPECT_TRUE(AttrsAre(s, 7, 21, 64, 0x5F));
  EXPECT_EQ(s.Text(22, 7, 32), "Select an item for failure help.");
  EXPECT_EQ(s.Attr(22, 7), 0x2F);
  EXPECT_EQ(s.Text(24, 8, 9), "Help = F1");
  EXPECT_EQ(s.Text(24, 23, 10), "Exit = Esc");
  // 18h and 19h are the up and down arrows of the PC character set; 11h, C4h and D9h below draw
  // the bent arrow of the Enter key.
  EXPECT_EQ(s.Text(24, 39, 11), "Select = \x18\x19");
  EXPECT_EQ(s.Text(24, 57, 14), "Accept   = \x11\xC4\xD9");
  EXPECT_TRUE(AttrsAre(s, 24, 0, 79, 0x70));
  // Four downs reach the last item on row 10; the fifth must bring the bar back to row 6 rather
  // than leave it at the end.
  EXPECT_TRUE(AttrsAre(run.Screen("wrapped"), 6, 21, 64, 0x0F)) << "five downs wrap around";
  const ScreenDump& help = run.Screen("help");
  EXPECT_TRUE(FramedWindow(help, 5, 10, 20, 70, " Help for Diagnostics Failure ", 0x2F));
  EXPECT_EQ(help.Text(6, 12, 56), "When there are some tests fail and you want to know what");
  EXPECT_EQ(help.Text(8, 12, 30), "Failure Help Menu for details.");
  EXPECT_TRUE(AttrsAre(help, 24, 0, 79, 0x70));
}

// The item is only highlighted, never accepted with Enter: two downs and Esc are enough for the
// menu to remember it. Item 2 is on row 6 + 2 = 8.
TEST(FailureHelpMenu, ReopensOnTheItemLastChosen) {
  const RunResult run = RunParvolin(
      OneBoard(""), std::string(kToOnBoard) + "Space Down Down Esc snap:back Space snap:again Esc " +
                        kLeaveOnBoard);
  ASSERT_EQ(run.exitStatus, 0) << run.standardError;
  EXPECT_TRUE(AttrsAre(run.Screen("again"), 8, 21, 64, 0x0F));
  // Closing the menu must also bring back the status line and the test table that it covered or
  // replaced.
  const ScreenDump& back = run.Screen("back");
  EXPECT_EQ(back.Text(24, 5, 9), "F1 = Help");
  EXPECT_EQ(back.Text(13, 11, 13), "1.Board Reset");
}

// The item is the zero-based menu position, and it also sets the number of Down keys. Only the top
// of the window varies; its bottom is row 20 in each case. The title also supplies the test's
// name, so two cases must not share one.
struct ExplanationCase {
  int item;
  int top;
  std::string title;
  int firstRow;
  std::string firstLine;
  int lastRow;
  std::string lastLine;
};

class FailureExplanations : public ::testing::TestWithParam<ExplanationCase> {};

TEST_P(FailureExplanations, AreRedWindowsOverTheRedBar) {
  const ExplanationCase& c = GetParam();
  // For item 2 this gives Space, Down, Down, Enter, the snapshot, then Space back to the menu and
  // Esc to the counts. It relies on a fresh run opening the menu on its first item.
  std::string keys = std::string(kToOnBoard) + "Space ";
  for (int i = 0; i < c.item; ++i) keys += "Down ";
  keys += "Enter snap:explanation Space snap:menu Esc " + std::string(kLeaveOnBoard);
  const RunResult run = RunParvolin(OneBoard(""), keys);
  ASSERT_EQ(run.exitStatus, 0) << run.standardError;
  const ScreenDump& s = run.Screen("explanation");
  EXPECT_TRUE(FramedWindow(s, c.top, 10, 20, 70, c.title, 0x4F));
  EXPECT_EQ(s.Text(c.firstRow, 12, static_cast<int>(c.firstLine.size())), c.firstLine);
  // Checking the last line as well as the first catches a text that is cut short or has shifted by
  // a row; each is compared only over the length given.
  EXPECT_EQ(s.Text(c.lastRow, 12, static_cast<int>(c.lastLine.size())), c.lastLine);
  EXPECT_TRUE(AttrsAre(s, c.firstRow, 11, 69, 0x4F));
  EXPECT_EQ(s.Text(24, 26, 27), "Press Space Bar To Continue");
  EXPECT_TRUE(AttrsAre(s, 24, 0, 79, 0x4F));
  // Back in the menu on the same item, its bar and status line again.
  const ScreenDump& menu = run.Screen("menu");
  EXPECT_TRUE(AttrsAre(menu, 6 + c.item, 21, 64, 0x0F));
  EXPECT_EQ(menu.Text(22, 7, 32), "Select an item for failure help.");
  EXPECT_TRUE(AttrsAre(menu, 24, 0, 79, 0x70));
}

// The cases follow the menu, where RAM is item 3 and the cable item 4. The counting screen has
// these two the other way round, so its indexes cannot be reused here.
INSTANTIATE_TEST_SUITE_P(
    Items, FailureExplanations,
    ::testing::Values(
        ExplanationCase{0, 5, " Help for Hardware Failure ", 6,
                        "Parvolin has found that your LAN board is failed to reset", 13,
                        "Support."},
        ExplanationCase{1, 5, " Help for Register Failure ", 6,
                        "Parvolin has found that there are some errors with the I/O", 12,
                        "Please contact  the technics professional  or  Customer"},
        ExplanationCase{2, 4, " Help for Loopback Failure ", 5,
                        "Parvolin has detected some errors during internal loopback", 17,
                        "or Customer Support."},
        ExplanationCase{3, 5, " Help for RAM Test Failure ", 6,
                        "Parvolin has detected that the internal buffer RAM of your", 8,
                        "crucial consequence."},
        ExplanationCase{4, 5, " Help for Connection Failure ", 6,
                        "Parvolin has detected that there is either no cable or a", 11,
                        "type setting of your LAN board."}),
    [](const ::testing::TestParamInfo<ExplanationCase>& param) { return testing_support::CaseName(param.param.title); });

}  // namespace
