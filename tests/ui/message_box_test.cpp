/*
 * Runs the toolkit's message and Yes/No dialogs on queued keys and checks which key ends them,
 * what is answered and that the screen comes back. The whole key sequence is queued before the
 * call, since a dialog doesn't return until it closes. A queue that is empty afterwards shows that
 * it didn't close too early; KeysUsedUp shows that it went on too long. The legend test at the end
 * needs no dialog and reads the texts directly.
 */
#include <gtest/gtest.h>

#include <vector>

#include "setup_diag/ui/hotkey_bars.h"
#include "setup_diag/ui/message_box.h"
#include "tests/ui/toolkit_fixture.h"

namespace {

using namespace fake_pc;

// The Exit Warning's layout: buttons on row 13 from columns 28 and 43.
constexpr TextBlock<9, 41> kQuestionText(8, 20, {
    {10, 24, "Are you sure you want to exit ?"}, {13, 29, "Yes"}, {13, 44, "No"}});
// Counted from the window's corner: row 1, column 3 in a window at 8, 10 appears at row 9, column
// 13.
constexpr TextBlock<5, 61> kNoticeText{{{1, 3, "Something happened."}}};

class MessageBoxTest : public ToolkitTest {
 protected:
  Window question = MakeWindow(8, 20, 16, 60, kWarningStyle, " Exit Warning ", kQuestionText);
  Window notice = MakeWindow(8, 10, 12, 70, kWarningStyle, " Note ", kNoticeText);

  char Ask() {
    try {
      // Each button starts one column before its word, to take in the blank around it: "Yes"
      // stands at 29 and its button at 28, "No" at 44 and its button at 43.
      return AskYesNo(question, 13, 28, 13, 43);
    } catch (const KeysUsedUp&) {
      ADD_FAILURE() << "the dialog waited for more keys";
      // Neither of the real answers, so a comparison with 'Y' or 'N' fails too.
      return '?';
    }
  }
};

TEST_F(MessageBoxTest, ShowMessageClosesOnlyOnSpaceOrEscAndRestoresTheScreen) {
  for (uint16_t closer : {kSpace, kEsc}) {
    const auto before = pc.Screen();
    // Both closers run in one test, so the screens of the first round must go or index 0 would
    // still refer to them.
    pc.keys.screenAtKey.clear();
    pc.Press({kEnter, Letter('y'), kF1, kDown, closer});
    ShowMessage(notice);
    // Four ignored keys and the closer make five. ASSERT stops here on a mismatch, before entry 0
    // is read.
    ASSERT_EQ(pc.keys.screenAtKey.size(), 5u);
    const ScreenBytes& shown = pc.keys.screenAtKey[0];
    EXPECT_EQ(TextIn(shown, 9, 13, 19), "Something happened.");
    EXPECT_EQ(TextIn(shown, 24, 26, 27), "Press Space Bar To Continue");
    EXPECT_EQ(AttrIn(shown, 24, 26), 0x4F);
    for (const ScreenBytes& screen : pc.keys.screenAtKey) EXPECT_EQ(screen, shown);
    EXPECT_EQ(pc.Screen(), before);
    EXPECT_TRUE(pc.keys.keys.empty());
  }
}

TEST_F(MessageBoxTest, ShowMessageWithBarUsesTheCallersBar) {
  pc.Press({kSpace});
  ShowMessageWithBar(notice, ExitBar);
  const ScreenBytes& shown = pc.keys.screenAtKey.at(0);
  EXPECT_EQ(TextIn(shown, 24, 24, 32), "Press Space Bar to Exit Parvolin");
  EXPECT_EQ(AttrIn(shown, 24, 0), 0x4F);
}

struct AnswerCase {
  const char* name;
  std::vector<uint16_t> keys;
  char answer;
};

class YesNoAnswerTest : public MessageBoxTest,
                        public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(YesNoAnswerTest, OnlyEnterOnYesAnswersYes) {
  const auto before = pc.Screen();
  // Press takes an initializer list, which a vector can't be turned into, so the keys go in one by
  // one.
  for (uint16_t key : GetParam().keys) pc.Press({key});
  EXPECT_EQ(Ask(), GetParam().answer);
  EXPECT_TRUE(pc.keys.keys.empty()) << "the dialog ended too early";
  EXPECT_EQ(pc.Screen(), before);
}

// Yes is selected at the start, and the letters only move the selection, so 'y' followed by Esc is
// still 'N'. The arrows don't toggle: Right twice stays on No, and Left twice after Right stays on
// Yes.
INSTANTIATE_TEST_SUITE_P(
    Keys, YesNoAnswerTest,
    ::testing::Values(
        AnswerCase{"EnterAtOnce", {kEnter}, 'Y'},
        AnswerCase{"EscAtOnce", {kEsc}, 'N'},
        AnswerCase{"NThenEnter", {Letter('N'), kEnter}, 'N'},
        AnswerCase{"LowerNThenEnter", {Letter('n'), kEnter}, 'N'},
        AnswerCase{"NThenYThenEnter", {Letter('N'), Letter('Y'), kEnter}, 'Y'},
        AnswerCase{"YThenEsc", {Letter('y'), kEsc}, 'N'},
        AnswerCase{"RightThenEnter", {kRight, kRight, kEnter}, 'N'},
        AnswerCase{"RightLeftEnter", {kRight, kLeft, kLeft, kEnter}, 'Y'},
        AnswerCase{"OtherKeysIgnored", {Letter('q'), kSpace, kF1, kUp, kEnter}, 'Y'}),
    [](const auto& p) { return std::string(p.param.name); });

struct ButtonCase {
  const char* name;
  uint8_t mode;
  // The dialog ignores 'x', which is used to look at the starting state: every case needs a first
  // key so that screen 1 exists.
  uint16_t key;  // pressed before looking
  bool yesSelected;
};

class YesNoButtonTest : public MessageBoxTest,
                        public ::testing::WithParamInterface<ButtonCase> {};

TEST_P(YesNoButtonTest, SelectedAndDeselectedButtonsHaveTheirAttributes) {
  UseMode(GetParam().mode);
  pc.Press({GetParam().key, kEsc});
  Ask();
  const ScreenBytes& shown = pc.keys.screenAtKey.at(1);
  const bool colour = GetParam().mode != 7;
  // Exactly one of the two is selected in each case. The widths include the blanks, so " Yes "
  // covers columns 28 to 32 and " No " 43 to 46.
  struct {
    int column;
    int width;
    bool selected;
  } buttons[] = {{28, 5, GetParam().yesSelected}, {43, 4, !GetParam().yesSelected}};
  for (const auto& b : buttons) {
    for (int i = 0; i < b.width; ++i) {
      SCOPED_TRACE(testing::Message() << "column " << b.column + i);
      uint8_t expected = 0x4F;
      // In colour a selected button is 07h except for its first letter at offset 1, which is 0Fh:
      // for Yes column 29 is 0Fh and 28 and 30 to 32 are 07h. In monochrome the whole button is
      // 70h. A deselected button stays 4Fh in either mode.
      if (b.selected) expected = colour ? (i == 1 ? 0x0F : 0x07) : 0x70;
      EXPECT_EQ(AttrIn(shown, 13, b.column + i), expected);
    }
  }
  EXPECT_EQ(TextIn(shown, 13, 28, 5), " Yes ");
  EXPECT_EQ(TextIn(shown, 13, 43, 4), " No ");
  EXPECT_EQ(TextIn(shown, 24, 3, 9), "'Y' = Yes");
}

INSTANTIATE_TEST_SUITE_P(
    Screens, YesNoButtonTest,
    ::testing::Values(ButtonCase{"ColourAtStart", 3, Letter('x'), true},
                      ButtonCase{"ColourAfterN", 3, Letter('n'), false},
                      ButtonCase{"ColourAfterRight", 3, kRight, false},
                      ButtonCase{"MonochromeAtStart", 7, Letter('x'), true},
                      ButtonCase{"MonochromeAfterN", 7, Letter('N'), false}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(HotkeyLegendTest, GlyphsStandWhereTheLegendsPutThem) {
  struct Glyph {
    const LegendText* legend;
    int column;
    uint8_t code;
  } glyphs[] = {
      {&kMainLegend, 48, 0x18},     {&kMainLegend, 49, 0x19},
      {&kMainLegend, 68, 0x11},     {&kMainLegend, 69, 0xC4},
      {&kMainLegend, 70, 0xD9},     {&kPreviousLegend, 50, 0x18},
      {&kPreviousLegend, 70, 0x11}, {&kPreviousLegend, 72, 0xD9},
      {&kEditorLegend, 50, 0xC4},   {&kEditorLegend, 51, 0xC4},
      {&kEditorLegend, 52, 0xD9},   {&kYesNoLegend, 39, 0x11},
      {&kYesNoLegend, 40, 0xC4},    {&kYesNoLegend, 41, ' '},
      {&kYesNoLegend, 42, 0xC4},    {&kYesNoLegend, 43, 0x10},
      {&kYesNoLegend, 56, 0x11},    {&kYesNoLegend, 58, 0xD9},
  };
  for (const Glyph& g : glyphs) {
    // The cast matters for codes above 7Fh: where char is signed, C4h would compare as a negative
    // number and never match.
    EXPECT_EQ(static_cast<uint8_t>(g.legend->cells[g.column]), g.code) << "column " << g.column;
  }
  EXPECT_EQ(std::string(kYesNoLegend.cells + 64, 12), "ESC = Cancel");
  EXPECT_EQ(std::string(kMainLegend.cells, 80).size(), 80u);
  // The 80 columns are followed by a terminator, so the legend can also be used as a C string.
  EXPECT_EQ(kMainLegend.cells[80], '\0');
}

}  // namespace
