// Start-up as a user sees it: parvolin run headless with key scripts.
#include <gtest/gtest.h>

#include "tests/flow/screen_run.h"
#include "tests/support/case_names.h"

namespace {

using namespace flow_screens;

// Compared with the whole of standard output, so each space and line break counts.
constexpr char kUsage[] =
    "\n The available parameters are:"
    "\n  /? : Show this message."
    "\n  /T : Test the LAN adapter and output to a log file.\n";
constexpr char kTitle[] = "Parvolin ---- LAN Adapter SetUp And Diagnostics Version V2.50, 1998";
constexpr char kProductLine[] = "Ethernet PCI LAN Adapter SetUp and Diagnostics";
constexpr char kPressSpace[] = "<  Press Space Bar to Continue  >";

// 0xB1 is the shaded block of the PC character set, and with attribute 0x7E it forms the desktop.
// A shadow keeps the block and changes only the attribute.
void ExpectDesktopAndTitleBar(const ScreenDump& s) {
  EXPECT_TRUE(Filled(s, 0, 0, 0, 79, 0xB1, 0x7E));
  EXPECT_TRUE(AttrsAre(s, 1, 3, 76, 0x1E));
  // The title is 67 characters long. From column 7 it ends at column 73, inside a bar that spans
  // columns 3 to 76.
  EXPECT_EQ(s.Text(1, 7, 67), kTitle);
  EXPECT_EQ(s.Text(1, 3, 4), "    ");
  EXPECT_TRUE(Filled(s, 1, 0, 1, 2, 0xB1, 0x7E));
  // The title bar's shadow: row 2, columns 4-78, attributes only.
  EXPECT_TRUE(Filled(s, 2, 4, 2, 78, 0xB1, 0x07));
  EXPECT_TRUE(Filled(s, 2, 0, 2, 3, 0xB1, 0x7E));
}

// Each wait step lets the intro advance by one frame, so wait:15 reaches the last one. The ten
// further waits must change nothing, which shows that the scroll has stopped by itself.
TEST(StartupScreens, IntroScrollsFifteenFramesThenSpaceRestoresTheDesktop) {
  const RunResult run =
      RunParvolin(Machine{}, "snap:frame0 wait:15 snap:last wait:10 snap:still Space snap:menu Esc Enter");
  ASSERT_EQ(run.exitStatus, 0) << run.standardError;

  const ScreenDump& first = run.Screen("frame0");
  ExpectDesktopAndTitleBar(first);
  EXPECT_EQ(first.Char(7, 10), 0xC9);
  EXPECT_EQ(first.Char(16, 70), 0xBC);
  EXPECT_EQ(first.Attr(7, 10), 0x3F);
  EXPECT_EQ(first.Text(15, 18, 46), kProductLine);
  EXPECT_EQ(first.Attr(15, 18), 0x0E);
  // In the first frame the text has only entered at the bottom row, 15, and rows 8 to 14 above it
  // are still empty.
  EXPECT_TRUE(Filled(first, 8, 12, 14, 68, ' ', 0x0E));
  EXPECT_EQ(first.Text(24, 13, 20), "Space Bar = Continue");
  EXPECT_EQ(first.Text(24, 49, 17), "Esc = Exit to DOS");
  EXPECT_TRUE(AttrsAre(first, 24, 0, 79, 0x70));
  // The outer box's shadow.
  EXPECT_TRUE(Filled(first, 17, 11, 17, 72, 0xB1, 0x07));

  const ScreenDump& last = run.Screen("last");
  EXPECT_EQ(last.Text(8, 24, 33), kPressSpace);
  // At the end only the prompt on the top row, 8, remains, and everything that scrolled before it
  // has gone.
  EXPECT_TRUE(Filled(last, 9, 12, 15, 68, ' ', 0x0E));
  EXPECT_EQ(run.Screen("still").rows, last.rows);

  const ScreenDump& menu = run.Screen("menu");
  ExpectDesktopAndTitleBar(menu);
  // These areas surround the main menu. The intro's box, rows 7 to 16 and columns 10 to 70, was
  // larger than the menu window, so parts of it would still show here if the desktop had not been
  // restored.
  EXPECT_TRUE(Filled(menu, 15, 0, 19, 79, 0xB1, 0x7E));
  EXPECT_TRUE(Filled(menu, 3, 0, 5, 79, 0xB1, 0x7E));
  EXPECT_TRUE(Filled(menu, 7, 0, 13, 17, 0xB1, 0x7E));
  EXPECT_TRUE(Filled(menu, 7, 61, 13, 79, 0xB1, 0x7E));

  EXPECT_TRUE(Blank(run.Screen("exit")));
  EXPECT_EQ(run.standardOutput, "");
}

// After three frames the product line must have left row 15 but still be somewhere in the rows
// above. The bottom bar shows that the intro is still running, and Esc then ends it.
TEST(StartupScreens, ALetterDoesNotStopTheScroll) {
  const RunResult run = RunParvolin(Machine{}, "\"a\" wait:3 snap:later Esc");
  ASSERT_EQ(run.exitStatus, 0) << run.standardError;
  const ScreenDump& later = run.Screen("later");
  EXPECT_EQ(later.Text(24, 13, 20), "Space Bar = Continue");
  EXPECT_NE(later.Text(15, 18, 46), kProductLine);
  bool moved = false;
  for (int row = 8; row < 15; ++row) moved |= later.Text(row, 18, 46) == kProductLine;
  EXPECT_TRUE(moved);
  EXPECT_TRUE(Blank(run.Screen("exit")));
}

// Esc on the intro ends the program at once: no dialog asks for confirmation, so the script needs
// no Enter.
TEST(StartupScreens, EscOnTheIntroEndsWithABlankScreen) {
  const RunResult run = RunParvolin(Machine{}, "Esc");
  EXPECT_EQ(run.exitStatus, 0) << run.standardError;
  EXPECT_TRUE(Blank(run.Screen("exit")));
  EXPECT_EQ(run.standardOutput, "");
}

class UsageScreens : public ::testing::TestWithParam<const char*> {};

TEST_P(UsageScreens, PrintsTheUsageTextAndDrawsNothing) {
  const RunResult run = RunParvolin(Machine{}, "", {GetParam()});
  EXPECT_EQ(run.exitStatus, 0) << run.standardError;
  EXPECT_EQ(run.standardOutput, kUsage);
  const ScreenDump& end = run.Screen("exit");
  // The screen is compared with its own first cell, so the test does not depend on what an
  // untouched screen holds, only on its being the same throughout. The next check rules out the
  // desktop's block.
  EXPECT_TRUE(Filled(end, 0, 0, 24, 79, end.Char(0, 0), end.Attr(0, 0)));
  EXPECT_NE(end.Char(0, 0), 0xB1);
}

// A lower-case /x counts as unknown and prints the usage, while /X selects the installer mode. A
// slash with nothing after it prints the usage too.
INSTANTIATE_TEST_SUITE_P(Arguments, UsageScreens,
                         ::testing::Values("/?", "/x", "-?", "/", "/Q"),
    testing_support::TextCase());

class TestAndLogSelection : public ::testing::TestWithParam<const char*> {};

TEST_P(TestAndLogSelection, DrawsTheDesktopWithoutTheIntro) {
  const RunResult run = RunParvolin(Machine{}, "", {GetParam()});
  EXPECT_EQ(run.exitStatus, 0) << run.standardError;
  // No key was ever read: the intro never ran.
  EXPECT_FALSE(run.HasScreen("end"));
  EXPECT_EQ(run.standardOutput.find("available parameters"), std::string::npos);
}

// T is accepted in either case, and with a slash, a dash, two slashes or nothing before it.
INSTANTIATE_TEST_SUITE_P(Arguments, TestAndLogSelection,
                         ::testing::Values("/t", "-T", "//T", "T"),
    testing_support::TextCase());

class InstallerSelection : public ::testing::TestWithParam<const char*> {};

// This mode draws neither the desktop nor the title bar, so the menu must appear without them. Esc
// needs no Enter because the exit dialog is skipped.
TEST_P(InstallerSelection, GoesStraightToTheMainMenuAndEscLeavesAtOnce) {
  const RunResult run = RunParvolin(Machine{}, "snap:menu Esc", {GetParam()});
  EXPECT_EQ(run.exitStatus, 0) << run.standardError;
  const ScreenDump& menu = run.Screen("menu");
  EXPECT_EQ(menu.Text(6, 32, 12), "  Main Menu ");
  EXPECT_NE(menu.Char(0, 0), 0xB1);
  EXPECT_NE(menu.Text(1, 7, 8), "Parvolin");
  EXPECT_TRUE(Blank(run.Screen("exit")));
}

INSTANTIATE_TEST_SUITE_P(Arguments, InstallerSelection, ::testing::Values("/X", "X"),
    testing_support::TextCase());

// Mode 1 is a 40-column text mode. The program rings the bell three times, prints its message to
// standard output and ends without waiting for a key.
TEST(StartupScreens, UnsupportedVideoModeEndsWithTheMessageAndTheScreenUntouched) {
  Machine machine;
  machine.videoMode = 1;
  const RunResult run = RunParvolin(machine, "");
  EXPECT_EQ(run.exitStatus, 0) << run.standardError;
  EXPECT_EQ(run.standardOutput, "\a\a\a incorrect video mode  !");
  const ScreenDump& end = run.Screen("exit");
  EXPECT_TRUE(Filled(end, 0, 0, 24, 79, end.Char(0, 0), end.Attr(0, 0)));
  EXPECT_NE(end.Char(0, 0), 0xB1);
}

// Mode 7 is the monochrome text mode. The first item, on row 7, is highlighted in reverse video,
// 0x70, instead of the 0x0F of colour modes.
TEST(StartupScreens, MonochromeModeDrawsWithTheMonochromeHighlight) {
  Machine machine;
  machine.videoMode = 7;
  const RunResult run = RunParvolin(machine, "Space snap:menu Esc Enter");
  ASSERT_EQ(run.exitStatus, 0) << run.standardError;
  const ScreenDump& menu = run.Screen("menu");
  EXPECT_EQ(menu.Char(0, 0), 0xB1);
  EXPECT_TRUE(AttrsAre(menu, 7, 19, 57, 0x70));
}

// Two ways for a machine to fail the PCI check: no PCI BIOS at all, or one that is present but
// reports an unsuitable mechanism value.
struct NonPciCase {
  const char* name;
  bool present;
  int mechanism;
};

class NonPciScreens : public ::testing::TestWithParam<NonPciCase> {};

// The first Space leaves the intro, so the message comes after it. The script sends Enter and a
// letter before the Space that the bottom bar asks for.
TEST_P(NonPciScreens, ShowTheFatalMessageOverTheExitBar) {
  Machine machine;
  machine.pciPresent = GetParam().present;
  machine.mechanism = GetParam().mechanism;
  const RunResult run = RunParvolin(machine, "Space snap:message Enter \"x\" Space");
  EXPECT_EQ(run.exitStatus, 0) << run.standardError;
  const ScreenDump& s = run.Screen("message");
  EXPECT_EQ(s.Char(7, 10), 0xC9);
  EXPECT_EQ(s.Char(13, 67), 0xBC);
  EXPECT_EQ(s.Text(7, 32, 13), " Fatal Error ");
  EXPECT_EQ(s.Text(8, 12, 54), "This is a PCI version Parv. It doesn't support NON-PCI");
  EXPECT_EQ(s.Text(9, 12, 10), "system !!!");
  EXPECT_EQ(s.Attr(8, 12), 0x4F);
  EXPECT_EQ(s.Text(24, 24, 32), "Press Space Bar to Exit Parvolin");
  EXPECT_TRUE(AttrsAre(s, 24, 0, 79, 0x4F));
  EXPECT_TRUE(Blank(run.Screen("exit")));
}

// 0x30 has its two lowest bits clear, while the default value 1 has bit 0 set. A PCI BIOS that is
// present is therefore not enough.
INSTANTIATE_TEST_SUITE_P(Machines, NonPciScreens,
                         ::testing::Values(NonPciCase{"NoPciBios", false, 1},
                                           NonPciCase{"NoMechanismBit", true, 0x30}),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
