// Set Up New Configuration, as a user sees it: the set-up menu with its
// value bar, the four sub-menus with the mark of the current setting, the
// warnings, and the configuration word that reaches the EEPROM. The EEPROM
// word is read back by saving currentConfig (re-read from the EEPROM after
// an update) to a configuration file.
#include <gtest/gtest.h>

#include "tests/config/config_runs.h"

namespace config_tests {
namespace {

using testing_support::RunResult;
using testing_support::ScreenDump;

// A match anywhere in the row counts, so checks that depend on the column use Text instead. Blanks
// in `text` are part of the match, such as the margins around a window title.
bool HasText(const ScreenDump& screen, int row, const std::string& text) {
  return screen.Row(row).find(text) != std::string::npos;
}

// Runs the set-up keys from the main menu's item 0, leaves the set-up menu
// with Esc followed by `afterEsc`, and saves the configuration.
RunResult SetUpAndSave(const BoardSetup& board, const std::string& setUpKeys,
                       const std::string& afterEsc) {
  // The "left" screen is taken after the Esc and before `afterEsc`, so it holds the Update Confirm
  // box if one came up. `afterEsc` must be empty when no box is expected, or its keys would go to
  // the main menu. The save counts its moves from kSetUpItem because the main menu stays on the
  // item last chosen: two Downs lead from 1 to 3.
  return RunParvolin(OneBoard(board), Choose(kSetUpItem) + setUpKeys + " Esc snap:left " +
                                          afterEsc + " " + SaveAs("SAVED.CFG", kSetUpItem) +
                                          "Esc");
}

// `asks` and `written` vary separately: a box answered with No or Esc has `asks` true and
// `written` equal to `before`.
struct WordCase {
  // Ends up in the name of the generated test, so it must be unique in the table and made of
  // letters, digits or underscores.
  const char* name;
  // Bits 7-6 hold the medium (00 Auto Detect, 01 Link Test Disabled, 10 for 10 Base 5, 11 for 10
  // Base 2), bit 14 full duplex, and bits 1-0 the boot ROM (00 none, 01 8 KB, 10 16 KB, 11 32 KB).
  uint16_t before;
  const char* setUpKeys;  // in the set-up menu, from its item 0
  // The box opens on the answer that updates, so "Enter" alone confirms, while "Right Enter" or
  // "Esc" declines.
  const char* afterEsc;   // answer to the Update Confirm box, if asked
  bool asks;              // the Update Confirm box is shown
  uint16_t written;       // the configuration word in the EEPROM afterwards
};

// GoogleTest finds this function through the namespace of WordCase, so the two must stay together.
// Without it a failing case would be printed as raw bytes.
void PrintTo(const WordCase& c, std::ostream* out) { *out << c.name; }

// Holds no state: each case starts its own run with fresh folders, so no case sees what another
// one saved.
class ConfigurationWordWritten : public testing::TestWithParam<WordCase> {};

TEST_P(ConfigurationWordWritten, OnlyTheBitsTheUserChanged) {
  const WordCase& c = GetParam();
  const RunResult run = SetUpAndSave({0x300, 10, c.before}, c.setUpKeys, c.afterEsc);
  EXPECT_EQ(HasText(run.Screen("left"), 13, " Update Confirm "), c.asks);
  // `written` widens to an int from 0 to 65535, so SavedWord's -1 (no file) and -2 (wrong size)
  // can't pass for a word.
  EXPECT_EQ(SavedWord(run), c.written);
  EXPECT_EQ(run.exitStatus, 0);
}

// Sub-menus open on the current setting, so the key counts depend on `before`. In
// Base5KeepsUnshownBits the medium bits of 0x3F are 00, two Downs reach 10 Base 5, and 0x3F
// becomes 0xBF. In Rom16KThenDisabled the size menu opens on 32 KB, one Up gives 16 KB, and the
// Boot ROM menu then reopens on Enabled, one Down from Disabled. ChangedBackAsksNothing shows that
// the question depends on the resulting value and not on whether a choice was made.
INSTANTIATE_TEST_SUITE_P(
    SetUp, ConfigurationWordWritten,
    testing::Values(
        // Medium 10 Base 5 (bits 7-6 = 10); bits 5-2 and the high byte kept.
        WordCase{"Base5KeepsUnshownBits", 0xA53F, "Enter Down Down Enter", "Enter", true, 0xA5BF},
        WordCase{"ChangedBackAsksNothing", 0x0000, "Enter Down Down Enter Enter Up Up Enter", "",
                 false, 0x0000},
        WordCase{"NothingChangedAsksNothing", 0x00C2, "Down Down", "", false, 0x00C2},
        WordCase{"NoLeavesTheEepromAlone", 0x0000, "Enter Down Down Enter", "Right Enter", true,
                 0x0000},
        WordCase{"EscInTheConfirmLeavesTheEepromAlone", 0x0000, "Enter Down Down Enter",
                 "Esc", true, 0x0000},
        // Full duplex set under Auto Detect stays set when the medium changes.
        WordCase{"FullDuplexSurvivesBase5", 0x0000, "Down Enter Up Enter Up Enter Down Down Enter",
                 "Enter", true, 0x4080},
        WordCase{"FullDuplexDisabled", 0x4000, "Down Enter Down Enter", "Enter", true, 0x0000},
        // 32 KB, then 16 KB, then the boot ROM disabled: bits 1-0 = 00.
        WordCase{"Rom16KThenDisabled", 0x0003, "Down Down Enter Enter Up Enter Enter Down Enter",
                 "Enter", true, 0x0000},
        WordCase{"RomEnabledAt8K", 0x0000, "Down Down Enter Up Enter Enter", "Enter", true,
                 0x0001},
        WordCase{"Rom32K", 0x0080, "Down Down Enter Up Enter Down Down Enter", "Enter", true,
                 0x0083},
        // Esc, or F1 and Esc, in a sub-menu changes nothing.
        WordCase{"EscInSubMenus", 0x0001,
                 "Enter Down Esc Down Enter F1 Esc Esc Down Enter Down Esc Enter Enter Esc", "",
                 false, 0x0001},
        WordCase{"LinkTestDisabledStands", 0x0000, "Enter Down Enter Space", "Enter", true,
                 0x0040}),
    [](const testing::TestParamInfo<WordCase>& param) { return param.param.name; });

// The word 0x40C2 gives each field a value other than its zero setting: bit 14 is full duplex, 11
// in bits 7-6 is 10 Base 2, and 10 in bits 1-0 is 16 KB.
TEST(SetUpMenu, ValueBarFieldsLegendAndStatusLine) {
  const RunResult run = RunParvolin(OneBoard({0x300, 10, 0x40C2}),
                                    Choose(kSetUpItem) + "snap:item0 Down snap:item1 F1 snap:help "
                                                         "Space snap:back Esc Esc");
  const ScreenDump& s = run.Screen("item0");
  EXPECT_TRUE(HasText(s, 4, " Set Up New Configuration Menu "));
  EXPECT_EQ(s.Text(5, 10, 31), "Medium Type: ..................");
  // Padded to 28 cells, the length of the longest value ("10 BASE T, TP/CX Auto Detect"), so the
  // remains of a longer text would fail the check.
  EXPECT_EQ(s.Text(5, 42, 28), "10 BASE 2                   ");
  EXPECT_EQ(s.Text(6, 42, 8), "Enabled ");
  EXPECT_EQ(s.Text(7, 42, 14), "16 Kilo-Bytes ");
  // The bar covers the value half of the row only.
  EXPECT_EQ(s.Attr(5, 40), 0x3F);
  // The bar runs from column 41 to 70: the 28 cells of the value and one blank on each side. The
  // columns just outside it, 40 and 71, are checked to pin both ends.
  EXPECT_EQ(s.Attr(5, 41), 0x0F);
  EXPECT_EQ(s.Attr(5, 70), 0x0F);
  EXPECT_EQ(s.Attr(5, 71), 0x3B);
  EXPECT_EQ(s.Attr(6, 41), 0x3F);
  EXPECT_EQ(s.Text(22, 5, 50), "Choose MEDIUM TYPE option to select a medium type.");
  EXPECT_EQ(s.Attr(22, 5), 0x2F);
  EXPECT_EQ(s.Text(24, 6, 9), "Help = F1");
  EXPECT_EQ(s.Text(24, 21, 14), "Previous = Esc");
  // 0x18 and 0x19 are the up and down arrows of the PC character set; in the next check 0x11 0xC4
  // 0xD9 draws the Enter key's sign.
  EXPECT_EQ(s.Text(24, 41, 11), "Select = \x18\x19");
  EXPECT_EQ(s.Text(24, 59, 14), "Accept   = \x11\xC4\xD9");

  const ScreenDump& item1 = run.Screen("item1");
  EXPECT_EQ(item1.Attr(5, 41), 0x3F);
  EXPECT_EQ(item1.Attr(6, 41), 0x0F);
  EXPECT_EQ(item1.Text(22, 5, 68),
            "Choose Full-Duplex option to enable or disable Full-duplex function.");

  const ScreenDump& help = run.Screen("help");
  EXPECT_TRUE(HasText(help, 5, " HELP for Set Up Full-duplex Function "));
  EXPECT_EQ(help.Text(18, 12, 9), "protocol.");
  EXPECT_EQ(help.Text(24, 26, 27), "Press Space Bar To Continue");
  // Closing the help must bring back text and colours alike, with the bar still on item 1.
  // Comparing the text alone would miss a lost highlight.
  EXPECT_EQ(run.Screen("back").rows, item1.rows);
  EXPECT_EQ(run.Screen("back").attrs, item1.attrs);
}

// F1 in the set-up menu picks the help by the highlighted item, and a sub-menu shows the help of
// the item it belongs to. The same title is therefore expected on both levels, with a different
// line checked each time.
TEST(SetUpMenu, EachMenuShowsItsHelp) {
  struct Case {
    const char* keys;  // from the set-up menu's item 0 to the menu, then F1
    const char* title;
    int row;
    const char* line;  // from column 12 (13 for the medium help)
    int column;
  };
  for (const Case& c : {
           Case{"", " HELP for Set Up Medium ", 6, "Supported medium types:", 13},
           Case{"Down Down", " HELP for Set Up Boot ROM ", 13,
                "a adaptive boot ROM size for your system.", 12},
           Case{"Enter", " HELP for Set Up Medium ", 11, "- 10 BASE 2", 13},
           Case{"Down Enter", " HELP for Set Up Full-duplex Function ", 10, "the LAN board.", 12},
           Case{"Down Down Enter", " HELP for Set Up Boot ROM ", 7,
                "to use the remote boot function.", 12},
           Case{"Down Down Enter Up Enter", " HELP for Set Up Boot ROM ", 9,
                "The remote boot function allows a diskless workstation", 12}}) {
    // The longest way out is from the ROM size menu: one Esc closes it together with the Boot ROM
    // menu, one leaves the set-up menu and one ends the run. The other cases need fewer, and the
    // surplus keys do no harm.
    const RunResult run = RunParvolin(
        OneBoard(), Choose(kSetUpItem) + c.keys + " F1 snap:help Space Esc Esc Esc Esc");
    const ScreenDump& help = run.Screen("help");
    EXPECT_TRUE(HasText(help, 5, c.title)) << c.keys;
    // The length comes from the expected line, so text further right in the help window is not
    // compared.
    EXPECT_EQ(help.Text(c.row, c.column, static_cast<int>(std::string(c.line).size())), c.line)
        << c.keys;
    EXPECT_EQ(help.Attr(c.row, c.column), 0x2F) << c.keys;
    EXPECT_EQ(help.Text(24, 26, 27), "Press Space Bar To Continue") << c.keys;
    EXPECT_EQ(run.exitStatus, 0) << c.keys;
  }
}

// Mode 7 is the monochrome text mode. Only the highlight changes to reverse video (0x70) there;
// column 40, outside the bar, keeps the 0x3F it has in colour.
TEST(SetUpMenu, MonochromeValueBarAndSubMenuHighlight) {
  // The folder is the default one, spelled out only to reach the video mode argument behind it.
  const RunResult run = RunParvolin(MachineJson({BoardSetup{}}, "C:\\\\", 7),
                                    Choose(kSetUpItem) + "snap:menu Enter snap:medium Esc Esc Esc");
  const ScreenDump& menu = run.Screen("menu");
  EXPECT_EQ(menu.Attr(5, 40), 0x3F);
  EXPECT_EQ(menu.Attr(5, 41), 0x70);
  EXPECT_EQ(menu.Attr(5, 70), 0x70);
  EXPECT_EQ(menu.Text(5, 42, 9), "10 BASE T");
  const ScreenDump& medium = run.Screen("medium");
  EXPECT_EQ(medium.Attr(11, 29), 0x70);
  EXPECT_EQ(medium.Char(11, 27), 0x10);
}

// 0x00C0 has 11 in bits 7-6, the fourth entry, so mark and highlight both start on row 14 (11 +
// 3). The Up then separates them.
TEST(SetUpMenu, MediumSubMenuMarksTheSettingItOpenedWith) {
  const RunResult run = RunParvolin(
      OneBoard({0x300, 10, 0x00C0}),
      Choose(kSetUpItem) + "Enter snap:open Up snap:moved F1 snap:help Esc snap:afterhelp Esc "
                           "snap:closed Esc Esc");
  const ScreenDump& open = run.Screen("open");
  EXPECT_TRUE(HasText(open, 10, " Medium type SetUp "));
  EXPECT_EQ(open.Text(11, 29, 28), "10 Base T, TP/CX Auto Detect");
  EXPECT_EQ(open.Text(12, 29, 29), "10 Base T, Link Test Disabled");
  EXPECT_EQ(open.Text(14, 29, 9), "10 Base 2");
  EXPECT_EQ(open.Char(14, 27), 0x10);
  EXPECT_EQ(open.Attr(14, 27), 0x0F);
  EXPECT_EQ(open.Attr(14, 26), 0x0F);
  EXPECT_EQ(open.Attr(14, 59), 0x0F);
  EXPECT_EQ(open.Char(13, 27), ' ');
  EXPECT_EQ(open.Text(21, 7, 23), "Select  a  medium type.");
  // 0x10 is the right-pointing triangle used as the mark. The blank after it also ends the hex
  // escape in the source; a hex digit there would be read as part of the character code.
  EXPECT_EQ(open.Text(22, 6, 31), "( Note:   \x10 = Current setting )");
  EXPECT_EQ(open.Text(24, 21, 14), "Previous = Esc");

  const ScreenDump& moved = run.Screen("moved");
  EXPECT_EQ(moved.Attr(13, 30), 0x0F);
  // The row that the highlight left must get the normal window colour back, on the mark's cell
  // too.
  EXPECT_EQ(moved.Attr(14, 30), 0x3F);
  EXPECT_EQ(moved.Char(14, 27), 0x10);  // the mark stays on the setting
  EXPECT_EQ(moved.Attr(14, 27), 0x3F);
  EXPECT_EQ(moved.Char(13, 27), ' ');

  EXPECT_TRUE(HasText(run.Screen("help"), 5, " HELP for Set Up Medium "));
  EXPECT_EQ(run.Screen("help").Text(9, 13, 30), "- 10 BASE T, LinkTest disabled");
  EXPECT_EQ(run.Screen("afterhelp").rows, moved.rows);

  const ScreenDump& closed = run.Screen("closed");
  EXPECT_FALSE(HasText(closed, 10, "Medium type SetUp"));
  // Esc drops the move to row 13, so the value is still the one from the EEPROM. The status line
  // must also return to the set-up menu's own text.
  EXPECT_EQ(closed.Text(5, 42, 9), "10 BASE 2");
  EXPECT_EQ(closed.Text(22, 5, 50), "Choose MEDIUM TYPE option to select a medium type.");
}

// The medium bits of 0x4000 are 00, Auto Detect, which this sub-menu requires; with another medium
// a warning comes up in its place.
TEST(SetUpMenu, FullDuplexSubMenuOpensOnTheSetting) {
  const RunResult run = RunParvolin(OneBoard({0x300, 10, 0x4000}),
                                    Choose(kSetUpItem) + "Down Enter snap:open Esc Esc Esc");
  const ScreenDump& open = run.Screen("open");
  EXPECT_TRUE(HasText(open, 11, " Full-duplex "));
  EXPECT_EQ(open.Text(12, 34, 7), "Enabled");
  EXPECT_EQ(open.Text(13, 34, 8), "Disabled");
  EXPECT_EQ(open.Char(12, 32), 0x10);
  EXPECT_EQ(open.Attr(12, 34), 0x0F);
  EXPECT_EQ(open.Text(21, 7, 39), "Enable or disable Full-duplex Function.");
  EXPECT_EQ(open.Text(22, 7, 31), "( Note:   \x10 = Current setting )");
}

// 0x0080 is 10 Base 5 without full duplex. The sub-menu must not open even after the warning is
// closed, and since nothing was changed, leaving the menu asks nothing.
TEST(SetUpMenu, FullDuplexWithAnotherMediumShowsOnlyTheWarning) {
  const RunResult run = RunParvolin(
      OneBoard({0x300, 10, 0x0080}),
      Choose(kSetUpItem) + "Down Enter snap:warning Enter snap:still Space snap:after Esc "
                           "snap:left Esc");
  const ScreenDump& warning = run.Screen("warning");
  EXPECT_TRUE(HasText(warning, 8, "   Warning   "));
  EXPECT_EQ(warning.Text(9, 12, 56), "If you want to ENABLE the Full-duplex function, you must");
  EXPECT_EQ(warning.Text(10, 12, 43), "set the medium type to 'Auto Detect' first.");
  EXPECT_EQ(warning.Attr(9, 12), 0x4F);
  EXPECT_EQ(warning.Text(24, 26, 27), "Press Space Bar To Continue");
  EXPECT_EQ(warning.Attr(24, 26), 0x4F);
  // Enter doesn't close the warning; the script needs Space to go on.
  EXPECT_EQ(run.Screen("still").rows, warning.rows);
  const ScreenDump& after = run.Screen("after");
  EXPECT_FALSE(HasText(after, 11, "Full-duplex "));
  EXPECT_EQ(after.Text(6, 42, 8), "Disabled");
  // The bar is still on the Full-Duplex item, so the warning doesn't move the selection.
  EXPECT_EQ(after.Attr(6, 41), 0x0F);
  EXPECT_FALSE(HasText(run.Screen("left"), 13, "Update Confirm"));
}

// This warning only informs: after Space the new medium is taken and the sub-menu closes. The
// script then answers No to the update, so only the screens are checked here; the
// LinkTestDisabledStands case checks the word.
TEST(SetUpMenu, LinkTestDisabledWarningThenTheNewMedium) {
  const RunResult run = RunParvolin(
      OneBoard(), Choose(kSetUpItem) + "Enter Down Enter snap:warning Space snap:after Esc "
                                       "snap:confirm Right Enter Esc");
  const ScreenDump& warning = run.Screen("warning");
  EXPECT_TRUE(HasText(warning, 8, " Link Test Disabled Warning "));
  EXPECT_EQ(warning.Text(9, 12, 51), "You have now selected the Link Test Disabled mode !");
  EXPECT_EQ(warning.Text(13, 12, 26), "is any unusual phenomenon.");
  const ScreenDump& after = run.Screen("after");
  EXPECT_FALSE(HasText(after, 10, "Medium type SetUp"));
  // The set-up menu writes this value without a blank after the comma, unlike the View window ("10
  // BASE T, LinkTest Disabled"), so the two expected texts can't be shared.
  EXPECT_EQ(after.Text(5, 42, 28), "10 BASE T,LinkTest Disabled ");
  const ScreenDump& confirm = run.Screen("confirm");
  EXPECT_TRUE(HasText(confirm, 13, " Update Confirm "));
  EXPECT_EQ(confirm.Text(14, 20, 41), "Do you really want to update the EEPROM ?");
  // The question comes with the menu box still shown, its status line gone.
  EXPECT_TRUE(HasText(confirm, 4, " Set Up New Configuration Menu "));
  EXPECT_FALSE(HasText(confirm, 22, "Choose MEDIUM TYPE"));
}

// Choosing Enabled only leads on to the size menu. Until a size is accepted the ROM bits stay 00,
// so Esc there gives up both steps and no update is asked for.
TEST(SetUpMenu, BootRomWithoutRomGoesToTheSizeMenuUnmarked) {
  const RunResult run = RunParvolin(
      OneBoard(), Choose(kSetUpItem) + "Down Down Enter snap:bootrom Up Enter snap:size Esc "
                                       "snap:back Esc snap:left Esc");
  const ScreenDump& bootRom = run.Screen("bootrom");
  EXPECT_TRUE(HasText(bootRom, 12, " Boot ROM "));
  EXPECT_EQ(bootRom.Text(13, 19, 16), "Boot ROM Enabled");
  EXPECT_EQ(bootRom.Text(14, 19, 17), "Boot ROM Disabled");
  EXPECT_EQ(bootRom.Char(14, 17), 0x10);
  EXPECT_EQ(bootRom.Attr(14, 19), 0x0F);
  EXPECT_EQ(bootRom.Text(21, 7, 27), "Enable or disable Boot ROM.");

  const ScreenDump& size = run.Screen("size");
  EXPECT_TRUE(HasText(size, 14, " ROM Size Select "));
  EXPECT_TRUE(HasText(size, 12, " Boot ROM "));  // still open underneath
  EXPECT_EQ(size.Text(15, 30, 12), "8 Kilo-Bytes");
  EXPECT_EQ(size.Text(16, 29, 13), "16 Kilo-Bytes");
  EXPECT_EQ(size.Attr(15, 30), 0x0F);
  // With ROM bits 00 no size is the current one, so no row carries the mark although the highlight
  // starts on the first.
  for (int row = 15; row <= 17; ++row) EXPECT_EQ(size.Char(row, 27), ' ') << row;
  EXPECT_EQ(size.Text(21, 7, 26), "Select your Boot ROM size.");

  const ScreenDump& back = run.Screen("back");
  EXPECT_FALSE(HasText(back, 12, "Boot ROM "));
  EXPECT_FALSE(HasText(back, 14, "ROM Size Select"));
  EXPECT_EQ(back.Text(7, 42, 28), "No Boot ROM                 ");
  EXPECT_FALSE(HasText(run.Screen("left"), 13, "Update Confirm"));
}

// A configured size stands in row 14 plus the value of bits 1-0: 0x0002 gives row 16, 16
// Kilo-Bytes.
TEST(SetUpMenu, SizeMenuMarksTheConfiguredSize) {
  const RunResult run = RunParvolin(OneBoard({0x300, 10, 0x0002}),
                                    Choose(kSetUpItem) + "Down Down Enter snap:bootrom Enter "
                                                         "snap:size Esc Esc Esc");
  EXPECT_EQ(run.Screen("bootrom").Char(13, 17), 0x10);
  EXPECT_EQ(run.Screen("bootrom").Attr(13, 19), 0x0F);
  const ScreenDump& size = run.Screen("size");
  EXPECT_EQ(size.Char(16, 27), 0x10);
  EXPECT_EQ(size.Attr(16, 29), 0x0F);
  EXPECT_EQ(size.Char(15, 27), ' ');
}

TEST(SetUpMenu, BoardThatKeepsNothingGetsTheBadEepromWarning) {
  BoardSetup board;
  board.eepromFault = "no_write";
  // The snapshot is part of the answer keys: Enter confirms the update, the warning appears, and
  // Space closes it before the save starts.
  const RunResult run = SetUpAndSave(board, "Enter Down Down Enter", "Enter snap:bad Space");
  const ScreenDump& bad = run.Screen("bad");
  EXPECT_EQ(bad.Text(8, 13, 57), "Parvolin has detected that either there is no EEPROM(9346");
  EXPECT_EQ(bad.Text(12, 13, 47), "sure you have a good EEPROM on your LAN board !");
  EXPECT_EQ(bad.Attr(8, 13), 0x4F);
  // The board starts with 0x0000 and the user chose 10 Base 5. A saved 0x0080 would mean that the
  // edited value was kept instead of the one read back from the EEPROM.
  EXPECT_EQ(SavedWord(run), 0x0000);
}

TEST(SetUpMenu, ReopensOnTheItemLastUsedAndRebuildsFromTheEeprom) {
  // A change that was not confirmed does not survive leaving the menu.
  const RunResult run = RunParvolin(
      OneBoard(), Choose(kSetUpItem) + "Down Down Enter Up Enter Enter Esc Right Enter "
                                       "Enter snap:again Esc Esc");
  const ScreenDump& again = run.Screen("again");
  // Row 7 is the Boot ROM item, the last one used. Its value must be the EEPROM's and not the 8 KB
  // chosen and then declined.
  EXPECT_EQ(again.Attr(7, 41), 0x0F);
  EXPECT_EQ(again.Text(7, 42, 28), "No Boot ROM                 ");
}

}  // namespace
}  // namespace config_tests
