// Parvoset's main screen, the Main Topics bar and the exit box, as the user
// sees them.
#include <gtest/gtest.h>

#include <string>

#include "tests/installer/parvoset_run.h"

namespace parvoset_test {
namespace {

// Runs the program with a script of keys in which "snap:name" items store the screen, then
// compares the stored characters and attributes with the expected layout. ExpectMainScreen and
// ExpectExitBox hold that layout once and take the bar's position as an argument. Scripts that end
// on the main screen append kQuit so that the program leaves through the exit box.
const std::string kMainLegend = std::string(7, ' ') + "\x18, \x19:Change option," +
                                std::string(12, ' ') + "Enter:Select," + std::string(12, ' ') +
                                "Esc:Return" + std::string(7, ' ');
// Fills the whole row: 10 + 19 + 29 + 12 + 10 = 80. Esc is not offered, because it does not close
// the exit box.
const std::string kExitLegend = std::string(10, ' ') + "\x18, \x19:Change option," +
                                std::string(29, ' ') + "Enter:Select" + std::string(10, ' ');

// Each text is padded to 38 characters, the inside width of the box, so the bar covers the row
// from frame to frame.
const char* const kTopics[] = {"   Board Configuration and Diagnose   ",
                               "   Driver Profile Installatoin        ",
                               "   Driver Installation Guide          "};

// The whole main screen with the bar on one topic.
void ExpectMainScreen(const ScreenDump& s, int barTopic) {
  // Header: single frame in 31h around a 30h fill, the two titles.
  EXPECT_EQ(s.Char(0, 0), 0xDA);
  EXPECT_EQ(s.Char(0, 79), 0xBF);
  EXPECT_EQ(s.Char(3, 0), 0xC0);
  EXPECT_EQ(s.Char(3, 79), 0xD9);
  EXPECT_EQ(s.Text(0, 1, 78), std::string(78, '\xC4'));
  EXPECT_EQ(s.Char(1, 0), 0xB3);
  EXPECT_EQ(s.Char(2, 79), 0xB3);
  EXPECT_TRUE(AttrsAre(s, 0, 0, 80, 0x31));
  EXPECT_TRUE(AttrsAre(s, 3, 0, 80, 0x31));
  EXPECT_EQ(s.Text(1, 1, 16), std::string(16, ' '));
  EXPECT_TRUE(AttrsAre(s, 1, 1, 16, 0x30));
  EXPECT_EQ(s.Text(1, 17, 41), "       PCI Plug & Play Ethernet Card     ");
  EXPECT_EQ(s.Text(2, 17, 40), "    Diagnostics & Setup Utility Ver 2.5 ");
  EXPECT_TRUE(AttrsAre(s, 1, 17, 41, 0x31));
  EXPECT_TRUE(AttrsAre(s, 2, 17, 40, 0x31));
  // The second title is one character shorter than the first. It ends at column 56, and the fill
  // takes over from 57 up to the frame at 79.
  EXPECT_TRUE(AttrsAre(s, 2, 57, 22, 0x30));
  // Shaded background of rows 4-23 around the box.
  for (int row : {4, 5, 17, 23}) {
    EXPECT_EQ(s.Text(row, 0, 80), std::string(80, '\xB0')) << row;
    EXPECT_TRUE(AttrsAre(s, row, 0, 80, 0x12));
  }
  // Row 10 crosses the box, which covers columns 18 to 57, so the shading shows only on either
  // side of it.
  EXPECT_EQ(s.Text(10, 0, 18), std::string(18, '\xB0'));
  EXPECT_EQ(s.Text(10, 58, 22), std::string(22, '\xB0'));
  // The Main Topics box: double frame with separator in 1Eh.
  EXPECT_EQ(s.Char(6, 18), 0xC9);
  EXPECT_EQ(s.Char(6, 57), 0xBB);
  EXPECT_EQ(s.Char(8, 18), 0xCC);
  EXPECT_EQ(s.Char(8, 57), 0xB9);
  EXPECT_EQ(s.Text(8, 19, 38), std::string(38, '\xCD'));
  EXPECT_EQ(s.Char(16, 18), 0xC8);
  EXPECT_EQ(s.Char(16, 57), 0xBC);
  EXPECT_EQ(s.Char(12, 18), 0xBA);
  EXPECT_EQ(s.Char(12, 57), 0xBA);
  EXPECT_TRUE(AttrsAre(s, 6, 18, 40, 0x1E));
  EXPECT_TRUE(AttrsAre(s, 16, 18, 40, 0x1E));
  EXPECT_EQ(s.Text(7, 29, 13), "Main   Topics");
  EXPECT_TRUE(AttrsAre(s, 7, 29, 13, 0x1E));
  // Only the 13 cells of the title take the frame's colour; the cells beside it keep the attribute
  // of the empty interior.
  EXPECT_TRUE(AttrsAre(s, 7, 19, 10, 0x12));
  for (int t = 0; t < 3; ++t) {
    // Topics stand on rows 10, 12 and 14, with an empty row between them. All three are checked,
    // so a bar left behind on the previous topic fails too.
    const int row = 10 + 2 * t;
    EXPECT_EQ(s.Text(row, 19, 38), kTopics[t]);
    EXPECT_TRUE(AttrsAre(s, row, 19, 38, t == barTopic ? 0x71 : 0x1F)) << "topic " << t;
  }
  EXPECT_TRUE(AttrsAre(s, 11, 19, 38, 0x12));
  // Key legend.
  EXPECT_EQ(s.Row(24), kMainLegend);
  EXPECT_TRUE(AttrsAre(s, 24, 0, 80, 0x5F));
}

// The box covers rows 11 to 16 and columns 32 to 46. Item 0 is YES and item 1 is NO, on adjacent
// rows, and the legend on row 24 changes with the box.
void ExpectExitBox(const ScreenDump& s, int barItem) {
  EXPECT_EQ(s.Char(11, 32), 0xC9);
  EXPECT_EQ(s.Char(11, 46), 0xBB);
  EXPECT_EQ(s.Char(13, 32), 0xCC);
  EXPECT_EQ(s.Char(16, 46), 0xBC);
  EXPECT_TRUE(AttrsAre(s, 11, 32, 15, 0x1C));
  EXPECT_EQ(s.Text(12, 36, 7), " Exit  ");
  EXPECT_TRUE(AttrsAre(s, 12, 36, 7, 0x1C));
  EXPECT_EQ(s.Text(14, 33, 13), "     YES     ");
  EXPECT_EQ(s.Text(15, 33, 13), "     NO      ");
  EXPECT_TRUE(AttrsAre(s, 14, 33, 13, barItem == 0 ? 0x71 : 0x1F));
  EXPECT_TRUE(AttrsAre(s, 15, 33, 13, barItem == 1 ? 0x71 : 0x1F));
  EXPECT_EQ(s.Row(24), kExitLegend);
  EXPECT_TRUE(AttrsAre(s, 24, 0, 80, 0x5F));
}

using MainTopics = ParvosetRun;

TEST_F(MainTopics, TheMainScreenCellForCell) {
  // The std::string is needed because kQuit is a character pointer, and two pointers cannot be
  // added.
  const RunResult r = Run(std::string("snap:main") + kQuit);
  ExpectMainScreen(r.Screen("main"), 0);
}

TEST_F(MainTopics, AMonochromeScreenGetsTheSameLayout) {
  // Starts with a comma because it is appended after the last key of the machine description.
  machineExtra = R"(, "video_mode": 7)";
  const RunResult r = Run(std::string("snap:main") + kQuit);
  EXPECT_EQ(r.exitStatus, 0) << r.standardError;
  ExpectMainScreen(r.Screen("main"), 0);
}

// Three topics: Up from 0 goes to 2, Down from 2 back to 0, and the next Down to 1.
TEST_F(MainTopics, TheBarWrapsBothWays) {
  const RunResult r = Run(std::string("Up snap:up Down snap:down Down snap:second") + kQuit);
  ExpectMainScreen(r.Screen("up"), 2);
  ExpectMainScreen(r.Screen("down"), 0);
  ExpectMainScreen(r.Screen("second"), 1);
}

TEST_F(MainTopics, HelpKeysRedrawAndKeepTheBar) {
  const RunResult r = Run(std::string("Down F1 snap:f1 Down Alt-H snap:alth") + kQuit);
  ExpectMainScreen(r.Screen("f1"), 1);
  ExpectMainScreen(r.Screen("alth"), 2);
}

// Esc inside the box puts the bar back on YES, as the third screen shows after the bar was on NO.
// The closing Enter therefore ends the program.
TEST_F(MainTopics, EscOpensTheExitBoxAndEscThereStaysInIt) {
  const RunResult r = Run("Esc snap:exitbox Down snap:no Esc snap:again Enter");
  ExpectExitBox(r.Screen("exitbox"), 0);
  ExpectExitBox(r.Screen("no"), 1);
  ExpectExitBox(r.Screen("again"), 0);
  EXPECT_EQ(r.exitStatus, 0);
}

// The bar was on topic 2 before the exit box and comes back on 0, unlike the return from a topic,
// which keeps it.
TEST_F(MainTopics, NoRedrawsTheMainScreenWithTheBarOnTheFirstTopic) {
  const RunResult r = Run(std::string("Down Down Esc Down Enter snap:back") + kQuit);
  ExpectMainScreen(r.Screen("back"), 0);
}

TEST_F(MainTopics, YesClearsTheScreenAndEnds) {
  const RunResult r = Run("Esc Enter");
  EXPECT_EQ(r.exitStatus, 0) << r.standardError;
  // The script takes no snapshot of this name; it is the screen as the program leaves it.
  const ScreenDump& s = r.Screen("exit");
  for (int row = 0; row < 25; ++row) {
    EXPECT_EQ(s.Row(row), std::string(80, ' ')) << row;
    EXPECT_TRUE(AttrsAre(s, row, 0, 80, 0x07));
  }
}

TEST_F(MainTopics, AfterATopicTheBarIsOnThatTopic) {
  const RunResult r = Run(std::string("Down Down Enter Esc snap:back") + kQuit);
  ExpectMainScreen(r.Screen("back"), 2);
}

TEST_F(MainTopics, BoardConfigurationRunsParvolinInItsInstallerMode) {
  // Keys after the first Enter go to Parvolin while it runs: its screen is stored, Esc leaves it,
  // and the next snapshot is Parvoset's again.
  const RunResult r = Run(std::string("Enter snap:parvolin Esc snap:back") + kQuit);
  EXPECT_EQ(r.exitStatus, 0) << r.standardError;
  const ScreenDump& child = r.Screen("parvolin");
  EXPECT_NE(child.Text(7, 29, 13), "Main   Topics");
  EXPECT_EQ(child.Text(7, 24, 26), "View Current Configuration");
  EXPECT_EQ(child.Text(1, 17, 41), "       PCI Plug & Play Ethernet Card     ")
      << "Parvolin draws no desktop of its own over Parvoset's header";
  ExpectMainScreen(r.Screen("back"), 0);
  // Compares the whole log, so a second command or a retry would fail the test.
  EXPECT_EQ(Commands(), "Parvolin X\n");
}

}  // namespace
}  // namespace parvoset_test
