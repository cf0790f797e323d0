// The On-Network Diagnostics menu and the test screens of one station as a
// user sees them: the menu with its status lines and help, the Initiator
// and Responder windows as they open, the Responder Not Found Warning.
// (Two stations exchanging frames: tests/stations/.)
#include <gtest/gtest.h>

#include <string>

#include "tests/diag/diag_run.h"
#include "tests/support/case_names.h"

namespace {

using namespace diag_tests;

// The first three keys open the Run Diagnostics Menu from the main menu, and the next three choose
// its third item. The trailing space lets a test append its own keys directly.
constexpr const char* kToOnNetworkMenu = "Down Down Enter Down Down Enter ";
// Out of the On-Network menu, the Run Diagnostics Menu and the main menu.
constexpr const char* kLeaveAll = "Esc Esc Esc";

// Works on the two item rows, 13 and 14, between the frame columns 40 and 74. No highlight gives
// -1 and two give -2, neither of which matches an item a test expects.
int HighlightedItem(const ScreenDump& s) {
  int found = -1;
  for (int item = 0; item < 2; ++item) {
    if (AttrsAre(s, 13 + item, 41, 73, 0x0F)) found = found == -1 ? item : -2;
  }
  return found;
}

TEST(OnNetworkMenu, OpensOverTheDiagnosticsMenuOnItsFirstItem) {
  // The second Down comes on the last item and must wrap to the first, since the menu has only
  // two.
  const RunResult run = RunParvolin(MachineSetup{}, std::string(kToOnNetworkMenu) +
                                                       "snap:menu Down snap:down Down snap:wrap " +
                                                       kLeaveAll);
  ASSERT_EQ(run.exitStatus, 0) << run.standardError;
  const ScreenDump& s = run.Screen("menu");
  EXPECT_TRUE(FramedWindow(s, 12, 40, 15, 74, " On-Network Diagnotics Menu ", 0x3B));
  EXPECT_EQ(s.Text(13, 46, 19), "Set Up As Initiator");
  EXPECT_EQ(s.Text(14, 46, 19), "Set Up As Responder");
  EXPECT_EQ(s.Attr(14, 46), 0x3F);
  EXPECT_EQ(HighlightedItem(s), 0);
  // The trailing blank is part of the check: the item's name must stand as a whole word at the
  // start of the status line.
  EXPECT_EQ(s.Text(22, 7, 10), "Initiator ");
  EXPECT_TRUE(AttrsAre(s, 22, 4, 77, 0x2F));
  EXPECT_EQ(s.Text(24, 21, 14), "Previous = Esc");
  EXPECT_TRUE(AttrsAre(s, 24, 0, 79, 0x70));
  // The Run Diagnostics Menu stays underneath.
  EXPECT_EQ(s.Text(11, 27, 15), "Run EEPROM Test");

  EXPECT_EQ(HighlightedItem(run.Screen("down")), 1);
  EXPECT_EQ(run.Screen("down").Text(22, 7, 10), "Responder ");
  EXPECT_EQ(HighlightedItem(run.Screen("wrap")), 0);
}

// The expected help window of one item. Its first line is checked at row 6 and its last at
// lastRow, both from column 12.
struct HelpCase {
  int item;
  std::string title;
  std::string first;  // row 6, column 12
  int lastRow;
  std::string last;
};

class OnNetworkHelp : public ::testing::TestWithParam<HelpCase> {};

// The frame is the same for both items, so only the title and the text lines come from the case.
// The snapshots on either side of the help show that closing it restores the menu completely.
TEST_P(OnNetworkHelp, ShowsOverTheContinueBar) {
  const HelpCase& c = GetParam();
  const std::string down = c.item == 1 ? "Down " : "";
  const RunResult run = RunParvolin(
      MachineSetup{}, std::string(kToOnNetworkMenu) + down + "snap:before F1 snap:help Space snap:after " + kLeaveAll);
  ASSERT_EQ(run.exitStatus, 0) << run.standardError;
  const ScreenDump& s = run.Screen("help");
  EXPECT_TRUE(FramedWindow(s, 5, 10, 18, 70, c.title, 0x2F));
  EXPECT_EQ(s.Text(6, 12, static_cast<int>(c.first.size())), c.first);
  EXPECT_EQ(s.Text(c.lastRow, 12, static_cast<int>(c.last.size())), c.last);
  // Row 10 is checked across the full inside width, columns 11 to 69, so the window's colour must
  // also fill the cells around the text.
  EXPECT_TRUE(AttrsAre(s, 10, 11, 69, 0x2F));
  EXPECT_EQ(s.Text(24, 26, 27), "Press Space Bar To Continue");
  EXPECT_TRUE(AttrsAre(s, 24, 0, 79, 0x70));
  EXPECT_EQ(run.Screen("after").rows, run.Screen("before").rows);
  EXPECT_EQ(run.Screen("after").attrs, run.Screen("before").attrs);
}

INSTANTIATE_TEST_SUITE_P(
    Items, OnNetworkHelp,
    ::testing::Values(
        HelpCase{0, " HELP for SetUp as an Initiator ",
                 "This option allows you to set up your station to serve as", 14,
                 "network diagnostics begins."},
        HelpCase{1, " HELP for SetUp as a Responder ",
                 "This option allows you to set up your station to serve as", 15,
                 "the Responder is available for other Initiators again."}),
    [](const ::testing::TestParamInfo<HelpCase>& param) { return testing_support::CaseName(param.param.title); });

// The window of the role as the test starts in it: dashes and zeros, the
// mode, the blinking status and this station's node ID filled in.
TEST(OnNetworkScreens, TheInitiatorScreenWhileSearching) {
  // The first snapshot is taken right after Enter, while the search is still on. The wait then
  // lets the search give up, Space closes the warning that follows, and the three Escs leave the
  // menus.
  const RunResult run = RunParvolin(
      MachineSetup{}, std::string(kToOnNetworkMenu) + "Enter snap:search wait:6 Space Esc Esc Esc");
  ASSERT_EQ(run.exitStatus, 0) << run.standardError;
  const ScreenDump& s = run.Screen("search");
  EXPECT_TRUE(FramedWindow(s, 4, 8, 19, 72, " On Network Diagnostics ", 0x3F));
  EXPECT_EQ(s.Text(6, 11, 30), "Mode: .............. INITIATOR");
  EXPECT_EQ(s.Text(7, 11, 49), "Status: ............ Searching for Responder.....");
  EXPECT_EQ(s.Text(8, 11, 38), "Source ID: ......... 02 00 4C 50 00 01");
  EXPECT_EQ(s.Text(9, 11, 38), "Destination ID: .... -- -- -- -- -- --");
  // The counter is right-aligned: 45 characters of label and dots, then ten blanks and the zero,
  // 56 in all. The last digit is therefore in column 66.
  EXPECT_EQ(s.Text(12, 11, 56), "Packets Transmitted OK: .....................          0");
  EXPECT_EQ(s.Text(13, 11, 56), "Packets Transmitted Error: ..................          0");
  EXPECT_EQ(s.Text(15, 11, 56), "Packets Received OK: ........................          0");
  EXPECT_EQ(s.Text(16, 11, 56), "Packets Received Error: .....................          0");
  // The label and its value are checked as two stretches. The label with its dots takes 21
  // characters from column 11, so the value starts at column 32, and the nine letters of INITIATOR
  // end at column 40.
  EXPECT_TRUE(AttrsAre(s, 6, 9, 31, 0x0F));
  EXPECT_TRUE(AttrsAre(s, 6, 32, 40, 0x0F));
  // Only the status text blinks: its 28 characters fill columns 32 to 59. 0xCF is the red 0x4F
  // with the top bit set, which is the blink bit in text mode.
  EXPECT_TRUE(AttrsAre(s, 7, 32, 59, 0xCF));
  EXPECT_TRUE(AttrsAre(s, 12, 9, 71, 0x0F));
  EXPECT_EQ(s.Text(24, 23, 33), "Esc = Exit Diagnostics on Network");
  EXPECT_TRUE(AttrsAre(s, 24, 0, 79, 0x70));
  // The item's status line stays open under the test screen.
  EXPECT_EQ(s.Text(22, 7, 9), "Initiator");
}

TEST(OnNetworkScreens, TheResponderScreenWhileWaiting) {
  // The "before" snapshot is taken after Down, so it already has the Responder item highlighted
  // and can be compared with the menu that Esc returns to.
  const RunResult run = RunParvolin(MachineSetup{}, std::string(kToOnNetworkMenu) +
                                                       "Down snap:before Enter snap:wait Esc snap:after " +
                                                       kLeaveAll);
  ASSERT_EQ(run.exitStatus, 0) << run.standardError;
  const ScreenDump& s = run.Screen("wait");
  EXPECT_TRUE(FramedWindow(s, 4, 5, 19, 73, " On Network Diagnostics ", 0x3F));
  // This window's labels start one column further left than the Initiator's, but two blanks follow
  // the dots, so the values again begin at column 32.
  EXPECT_EQ(s.Text(6, 10, 31), "Mode: ..............  RESPONDER");
  EXPECT_EQ(s.Text(7, 10, 50), "Status: ............  Waiting for Initiator.......");
  EXPECT_EQ(s.Text(8, 10, 39), "Source ID: .........  02 00 4C 50 00 01");
  EXPECT_EQ(s.Text(10, 7, 64), "No.   Initiator  ID      Tx OK     Tx FAIL     Rx OK     Rx FAIL");
  EXPECT_EQ(s.Text(11, 7, 65), "--- ----------------- ---------- ---------- ---------- ----------");
  // The table has six lines, rows 12 to 17, and all of them are drawn before any Initiator is
  // known: no number, dashes for the ID and four zero counters.
  for (int row = 12; row <= 17; ++row) {
    EXPECT_EQ(s.Text(row, 6, 66),
              "   . -- -- -- -- -- --          0          0          0          0")
        << row;
  }
  EXPECT_TRUE(AttrsAre(s, 7, 32, 59, 0xCF));
  EXPECT_EQ(s.Text(24, 23, 33), "Esc = Exit Diagnostics on Network");
  // Esc ends a Responder's test straight back to the menu: no result window.
  EXPECT_EQ(run.Screen("after").rows, run.Screen("before").rows);
  EXPECT_EQ(run.Screen("after").attrs, run.Screen("before").attrs);
}

// One way for the search to end without a Responder. The keys run from the open search screen up
// to the moment the warning is due.
struct NotFoundCase {
  const char* name;
  std::string keys;  // after Enter on the Initiator item
};

class ResponderNotFound : public ::testing::TestWithParam<NotFoundCase> {};

// The search gives up (a segment-less board hears nobody) or Esc stops it:
// the warning, then Space (or Esc) takes the screen down to the menu.
TEST_P(ResponderNotFound, ShowsTheWarningAndGoesBackToTheMenu) {
  // "before" is taken ahead of Enter, so the final comparison is with the plain menu and proves
  // that both the warning and the test screen beneath it are gone.
  const RunResult run =
      RunParvolin(MachineSetup{}, std::string(kToOnNetworkMenu) + "snap:before Enter " +
                                     GetParam().keys + " snap:warning Space snap:after " + kLeaveAll);
  ASSERT_EQ(run.exitStatus, 0) << run.standardError;
  const ScreenDump& s = run.Screen("warning");
  // This window and the Interrupt Line Warning share their top left corner and colours. The bottom
  // row, 19 here and 16 there, and the title tell them apart.
  EXPECT_TRUE(FramedWindow(s, 7, 10, 19, 70, " Responder Not Found Warning ", 0x4F));
  EXPECT_EQ(s.Text(8, 12, 56), "There is no Responder  available  on the network  to run");
  EXPECT_EQ(s.Text(9, 12, 23), "on-network diagnostics.");
  EXPECT_EQ(s.Text(11, 12, 56), "Please set up  another station as a Responder using  the");
  EXPECT_EQ(s.Text(12, 12, 56), "Set Up as  Responder option from  On-Network Diagnostics");
  EXPECT_EQ(s.Text(13, 12, 5), "Menu.");
  EXPECT_EQ(s.Text(15, 12, 57), "If you have already set up a Responder,  please check the");
  EXPECT_EQ(s.Text(16, 12, 55), "cable connection  and  make sure  the Responder  is not");
  EXPECT_EQ(s.Text(17, 12, 26), "serving another Initiator.");
  EXPECT_TRUE(AttrsAre(s, 12, 11, 69, 0x4F));
  EXPECT_EQ(s.Text(24, 26, 27), "Press Space Bar To Continue");
  EXPECT_TRUE(AttrsAre(s, 24, 0, 79, 0x4F));
  EXPECT_EQ(run.Screen("after").rows, run.Screen("before").rows);
  EXPECT_EQ(run.Screen("after").attrs, run.Screen("before").attrs);
}

// Five seconds are enough for the search to give up without a key. In the other case Esc comes
// after one second, while the search is still running.
INSTANTIATE_TEST_SUITE_P(Ways, ResponderNotFound,
                         ::testing::Values(NotFoundCase{"SearchGivesUp", "wait:5"},
                                           NotFoundCase{"EscWhileSearching", "wait:1 Esc"}),
                         [](const auto& p) { return std::string(p.param.name); });

// A refused interrupt line together with the role it is tried in. An empty item string leaves the
// menu on the Initiator, and "Down " moves it to the Responder.
struct LineCase {
  const char* name;
  int irq;
  const char* item;  // keys to the item in the On-Network menu
};

class UnusableLine : public ::testing::TestWithParam<LineCase> {};

// A board on the keyboard's line or on the cascade gets no test: a warning
// in red over a bar that offers its help, the help over the ContinueBar,
// and Esc (or Space) back to the menu as it was. The board is not touched.
TEST_P(UnusableLine, IsRefusedWithAWarningAndItsHelp) {
  MachineSetup machine;
  // Only the interrupt line differs from the default machine, so the refusal can't come from
  // another setting.
  machine.boards[0].irq = GetParam().irq;
  // The warning is opened twice. The first time F1 opens the help and Esc closes only that, the
  // letter and Enter must do nothing, and the next Esc closes the warning. The second time Space
  // closes it, so both ways out are covered.
  const RunResult run = RunParvolin(
      machine, std::string(kToOnNetworkMenu) + GetParam().item +
                   "snap:before Enter snap:warning F1 snap:help Esc snap:back \"a\" Enter Esc "
                   "snap:after Enter Space snap:space " + kLeaveAll);
  ASSERT_EQ(run.exitStatus, 0) << run.standardError;
  const ScreenDump& s = run.Screen("warning");
  EXPECT_TRUE(FramedWindow(s, 7, 10, 16, 70, " Interrupt Line Warning ", 0x4F));
  EXPECT_EQ(s.Text(8, 12, 56), "The interrupt line assigned to this LAN board can not be");
  EXPECT_EQ(s.Text(9, 12, 36), "used for the on-network diagnostics.");
  EXPECT_EQ(s.Text(11, 12, 57), "Please assign the board an interrupt other than IRQ 1 and");
  EXPECT_EQ(s.Text(12, 12, 55), "IRQ 2 in your CMOS setting, then run the diagnostics on");
  EXPECT_EQ(s.Text(13, 12, 14), "network again.");
  EXPECT_TRUE(AttrsAre(s, 10, 11, 69, 0x4F));
  EXPECT_TRUE(AttrsAre(s, 15, 11, 69, 0x4F));
  EXPECT_EQ(s.Text(24, 17, 9), "F1 = Help");
  EXPECT_EQ(s.Text(24, 36, 27), "Press Space Bar To Continue");
  EXPECT_TRUE(AttrsAre(s, 24, 0, 79, 0x4F));
  // No test screen underneath.
  EXPECT_EQ(s.Text(4, 8, 1), run.Screen("before").Text(4, 8, 1));

  const ScreenDump& h = run.Screen("help");
  EXPECT_TRUE(FramedWindow(h, 5, 10, 18, 70, " Help for Interrupt Line Warning ", 0x2F));
  EXPECT_EQ(h.Text(6, 12, 49), "The on-network diagnostics take over the keyboard");
  EXPECT_EQ(h.Text(8, 12, 56), "a LAN board on IRQ 1 can not be served at the same time.");
  EXPECT_EQ(h.Text(12, 12, 55), "board set to IRQ 2 is wired to IRQ 9 in an AT computer.");
  EXPECT_EQ(h.Text(14, 12, 57), "Every other interrupt line, IRQ 3 to IRQ 15, can be used.");
  EXPECT_TRUE(AttrsAre(h, 9, 11, 69, 0x2F));
  EXPECT_EQ(h.Text(24, 26, 27), "Press Space Bar To Continue");
  // The help brings its own grey bar over the warning's red one, so closing it has to restore the
  // bar as well as the window area.
  EXPECT_TRUE(AttrsAre(h, 24, 0, 79, 0x70));

  // The help closes back to the warning; other keys leave it standing.
  EXPECT_EQ(run.Screen("back").rows, s.rows);
  EXPECT_EQ(run.Screen("back").attrs, s.attrs);
  for (const char* after : {"after", "space"}) {
    EXPECT_EQ(run.Screen(after).rows, run.Screen("before").rows) << after;
    EXPECT_EQ(run.Screen(after).attrs, run.Screen("before").attrs) << after;
  }
}

// Both refused lines are tried in both roles, because the check must come before either test
// screen is opened.
INSTANTIATE_TEST_SUITE_P(Lines, UnusableLine,
                         ::testing::Values(LineCase{"KeyboardLineInitiator", 1, ""},
                                           LineCase{"KeyboardLineResponder", 1, "Down "},
                                           LineCase{"CascadeInitiator", 2, ""},
                                           LineCase{"CascadeResponder", 2, "Down "}),
                         [](const auto& p) { return std::string(p.param.name); });

// The counterpart of UnusableLine: the parameter is the board's interrupt line, and the test must
// start instead of being refused.
class UsableLine : public ::testing::TestWithParam<int> {};

// Every other line of the main menu's range runs the test.
TEST_P(UsableLine, RunsTheTest) {
  MachineSetup machine;
  machine.boards[0].irq = GetParam();
  // Half a second is well short of the time the search needs to give up, so the snapshot catches
  // it running. Esc then stops it, which brings up the warning that Space closes.
  const RunResult run = RunParvolin(
      machine, std::string(kToOnNetworkMenu) + "Enter wait:0.5 snap:search Esc snap:warning Space " +
                   kLeaveAll);
  ASSERT_EQ(run.exitStatus, 0) << run.standardError;
  EXPECT_EQ(run.Screen("search").Text(7, 32, 28), "Searching for Responder.....");
  // Ending in this warning confirms that the search really ran. A refused line would show the
  // Interrupt Line Warning at the same place.
  EXPECT_TRUE(FramedWindow(run.Screen("warning"), 7, 10, 19, 70, " Responder Not Found Warning ",
                           0x4F));
}

// 3 and 15 are the ends of the range that the warning's help calls usable, and 9 is the line the
// help says an IRQ 2 board is wired to in an AT computer.
INSTANTIATE_TEST_SUITE_P(Lines, UsableLine, ::testing::Values(3, 9, 15),
                         [](const auto& p) { return "Irq" + std::to_string(p.param); });

TEST(OnNetworkMenu, KeepsItsItemForTheRun) {
  // A Responder's test goes straight back to the menu on Esc, so the next Esc closes the menu
  // itself. Enter alone reopens it because the Run Diagnostics Menu beneath has kept its own item
  // too.
  const RunResult run = RunParvolin(
      MachineSetup{}, std::string(kToOnNetworkMenu) + "Down Enter Esc snap:back Esc Enter snap:again " +
                         kLeaveAll);
  ASSERT_EQ(run.exitStatus, 0) << run.standardError;
  EXPECT_EQ(HighlightedItem(run.Screen("back")), 1);
  EXPECT_EQ(run.Screen("back").Text(22, 7, 9), "Responder");
  // Checked after the menu was closed and opened again, so the choice must outlive the menu
  // window. The "back" snapshot covers only the return from a test.
  EXPECT_EQ(HighlightedItem(run.Screen("again")), 1);
}

}  // namespace
