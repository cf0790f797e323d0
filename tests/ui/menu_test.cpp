/*
 * Drives the toolkit's menu with keys queued in advance and judges it by the screens stored as
 * each key was taken. A typical test sets the current item, queues keys that end by leaving the
 * menu, calls Run and then looks at screen k for the effect of the keys before key k. Comparing
 * stored screens with each other shows that a key changed nothing or that a redraw was complete;
 * comparing with one saved beforehand shows that leaving restored everything. Tests that draw
 * without the loop open and close the windows themselves.
 */
#include <gtest/gtest.h>

#include "setup_diag/ui/hotkey_bars.h"
#include "setup_diag/ui/menu.h"
#include "tests/ui/toolkit_fixture.h"
#include "tests/support/case_names.h"

namespace {

using namespace fake_pc;

// The size matches the window, rows 8 to 12 and columns 20 to 49. With the origin 8, 20 the texts
// are placed by screen position, so "First" at 9, 22 lies in row 1, column 2 of the window.
constexpr TextBlock<5, 30> kItemsText(8, 20, {
    {9, 22, "First"}, {10, 22, "Second"}, {11, 22, "Third"}});
// Without an origin the positions count from the block's own corner: column 2 in a window whose
// left edge is 4 comes out at screen column 6, where the tests look for it.
constexpr TextBlock<1, 74> kDescriptionAText{{{0, 2, "About A"}}};
constexpr TextBlock<1, 74> kDescriptionBText{{{0, 2, "About B"}}};
constexpr TextBlock<6, 61> kHelpAText{{{1, 2, "Help A"}}};
constexpr TextBlock<6, 61> kHelpBText{{{1, 2, "Help B"}}};

// A three-item menu at rows 8-12, columns 20-49; items 0 and 2 share their
// companions, item 1 has its own.
class MenuTest : public ToolkitTest {
 protected:
  Window descriptionA = MakeWindow(21, 4, 21, 77, kDescriptionStyle, "", kDescriptionAText);
  Window descriptionB = MakeWindow(21, 4, 21, 77, kDescriptionStyle, "", kDescriptionBText);
  Window helpA = MakeWindow(5, 10, 10, 70, kHelpStyle, " Help for A ", kHelpAText);
  Window helpB = MakeWindow(5, 10, 10, 70, kHelpStyle, " Help for B ", kHelpBText);
  Window bar = MakeHotkeyBar(kMainLegend, 0x70);
  // The menu holds pointers to the fixture's own windows, so tests can look at their state while
  // the loop runs.
  MenuList menu = {3,
                   0,
                   0x0F,
                   {MENU_KEYS},
                   MakeWindow(8, 20, 12, 49, kDialogStyle, " Test ", kItemsText),
                   {&descriptionA, &descriptionB, &descriptionA},
                   {&bar, &bar, &bar},
                   {&helpA, &helpB, &helpA}};

  // Runs the standard loop with Esc leaving; fails if keys run out.
  MenuLeftBy Run(const MenuBehaviour& behaviour = {}) {
    try {
      return RunMenuLoop(menu, behaviour);
    } catch (const KeysUsedUp&) {
      // ADD_FAILURE doesn't end the test, so the value returned next is only a filler that lets
      // the remaining checks run.
      ADD_FAILURE() << "the menu waited for more keys";
      return MenuLeftBy::kEscape;
    }
  }
  // The highlighted interior row as seen before the k-th key.
  int HighlightedRow(size_t k, uint8_t attribute = 0x0F) {
    const ScreenBytes& screen = pc.keys.screenAtKey.at(k);
    int found = -1;
    for (int row = 9; row <= 11; ++row) {
      if (AttrIn(screen, row, 21) == attribute && AttrIn(screen, row, 48) == attribute) {
        EXPECT_EQ(found, -1) << "two rows highlighted";
        found = row - 9;
      }
    }
    return found;
  }
};

TEST_F(MenuTest, OpensOnItsCurrentItemWithCompanionsAndRestoresTheScreenOnLeaving) {
  const auto before = pc.Screen();
  // Starts on item 1 because it alone has the B companions; a menu that always opened on item 0
  // would show "About A".
  menu.currentItem = 1;
  pc.Press({kEsc});
  EXPECT_EQ(Run(), MenuLeftBy::kEscape);
  const ScreenBytes& shown = pc.keys.screenAtKey.at(0);
  EXPECT_EQ(HighlightedRow(0), 1);
  EXPECT_EQ(AttrIn(shown, 10, 20), 0x3B);  // frame keeps its colour
  EXPECT_EQ(AttrIn(shown, 9, 21), 0x3F);
  EXPECT_EQ(TextIn(shown, 21, 6, 7), "About B");
  EXPECT_EQ(TextIn(shown, 24, 8, 9), "Help = F1");
  EXPECT_EQ(pc.Screen(), before);
  EXPECT_EQ(menu.currentItem, 1);
}

struct MoveCase {
  const char* name;
  uint16_t start;
  uint16_t key;
  uint16_t expected;
};

class MenuMoveTest : public MenuTest, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(MenuMoveTest, MovesWithWrapAround) {
  menu.currentItem = GetParam().start;
  // Esc ends the loop and, as it is taken, also stores the screen after the move as entry 1. Entry
  // 0 is the menu as it opened.
  pc.Press({GetParam().key, kEsc});
  Run();
  EXPECT_EQ(menu.currentItem, GetParam().expected);
  // Items 0 and 2 share a description, so for a wrap from one to the other only the highlight
  // shows that the picture followed currentItem.
  EXPECT_EQ(HighlightedRow(1), GetParam().expected);
  const ScreenBytes& shown = pc.keys.screenAtKey.at(1);
  EXPECT_EQ(TextIn(shown, 21, 6, 7), GetParam().expected == 1 ? "About B" : "About A");
}

INSTANTIATE_TEST_SUITE_P(
    UpAndDown, MenuMoveTest,
    ::testing::Values(MoveCase{"DownFromFirst", 0, kDown, 1},
                      MoveCase{"DownFromLast", 2, kDown, 0},
                      MoveCase{"UpFromFirst", 0, kUp, 2},
                      MoveCase{"UpFromMiddle", 1, kUp, 0}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(MenuTest, KeysOutsideTheKeyListChangeNothing) {
  menu.currentItem = 1;
  // The letters and Space are dropped by ReadMenuKey, while F2 and Home get through it as extended
  // keys and must be ignored by the loop itself.
  pc.Press({Letter('a'), kSpace, Letter('Y'), kF2, kHome, kEsc});
  Run();
  // Six keys give six screens. Entry 0 is the menu before any key, and entries 1 to 5 each follow
  // one of the ignored ones.
  for (size_t k = 1; k < pc.keys.screenAtKey.size(); ++k) {
    EXPECT_EQ(pc.keys.screenAtKey[k], pc.keys.screenAtKey[0]) << "after key " << k;
  }
  EXPECT_EQ(menu.currentItem, 1);
}

struct FilterCase {
  uint16_t key;
  // A listed character comes back with 07h in place of its scan code, so Enter 1C0Dh becomes
  // 070Dh. Extended keys come back unchanged, and 0 stands for a key that was dropped.
  uint16_t passed;  // what ReadMenuKey returns
};

class ReadMenuKeyTest : public MenuTest, public ::testing::WithParamInterface<FilterCase> {};

TEST_P(ReadMenuKeyTest, PassesOnlyListedCharactersAndEveryExtendedKey) {
  // Only one key is queued, so a dropped key must return 0 at once; waiting for another would
  // throw KeysUsedUp.
  pc.Press({GetParam().key});
  EXPECT_EQ(ReadMenuKey(menu), GetParam().passed);
}

// The test names are made from the key values, and GoogleTest needs them unique, so a key can be
// listed only once.
INSTANTIATE_TEST_SUITE_P(
    Keys, ReadMenuKeyTest,
    ::testing::Values(FilterCase{kEnter, 0x070D}, FilterCase{kEsc, 0x071B},
                      FilterCase{kUp, 0x4800}, FilterCase{kF1, 0x3B00},
                      FilterCase{kF2, 0x3C00}, FilterCase{kSpace, 0},
                      FilterCase{Letter('a'), 0}, FilterCase{Letter('\t'), 0}),
    [](const ::testing::TestParamInfo<FilterCase>& param) { return "Key" + testing_support::Hex(param.param.key, 4); });

TEST_F(MenuTest, F1ShowsTheItemsHelpOverTheContinueBarAndComesBackToTheSameItem) {
  menu.currentItem = 1;
  // The screens in order: 0 the menu, 1 the help after F1, 2 after Enter, 3 after the letter, 4
  // after Space.
  pc.Press({kF1, kEnter, Letter('x'), kSpace, kEsc});
  Run();
  // While the help waits: its window, the ContinueBar, no description line.
  const ScreenBytes& help = pc.keys.screenAtKey.at(1);
  EXPECT_EQ(TextIn(help, 6, 12, 6), "Help B");
  EXPECT_EQ(TextIn(help, 24, 26, 27), "Press Space Bar To Continue");
  EXPECT_EQ(AttrIn(help, 24, 26), 0x70);
  EXPECT_NE(TextIn(help, 21, 6, 7), "About B");
  // Enter and a letter do not close it; Space does, and the menu is back.
  EXPECT_EQ(pc.keys.screenAtKey.at(2), help);
  EXPECT_EQ(pc.keys.screenAtKey.at(3), help);
  EXPECT_EQ(pc.keys.screenAtKey.at(4), pc.keys.screenAtKey.at(0));
  EXPECT_EQ(menu.currentItem, 1);
}

TEST_F(MenuTest, MonochromeHighlightIs70h) {
  UseMode(7);
  menu.currentItem = 2;
  pc.Press({kEsc});
  Run();
  // The attribute has to be passed because HighlightedRow looks for 0Fh by default.
  EXPECT_EQ(HighlightedRow(0, 0x70), 2);
}

TEST_F(MenuTest, EnterRunsTheActionWithItemWindowsClosedThenRedraws) {
  // Both starting values are wrong answers, so the test also fails if the action is never called.
  struct Seen {
    uint16_t item = 99;
    bool descriptionOpen = true;
  } seen;
  MenuBehaviour behaviour;
  behaviour.context = &seen;
  behaviour.enter = [](MenuList& m, void* context) {
    auto* s = static_cast<Seen*>(context);
    s->item = m.currentItem;
    s->descriptionOpen = m.descriptionWindow[m.currentItem]->isOpen != 0;
    return MenuOutcome::kStay;
  };
  // Down makes item 1 current. Screen 1 is the menu before Enter and screen 2 the one after the
  // action, and they must be equal.
  pc.Press({kDown, kEnter, kEsc});
  Run(behaviour);
  EXPECT_EQ(seen.item, 1);
  EXPECT_FALSE(seen.descriptionOpen);
  EXPECT_EQ(pc.keys.screenAtKey.at(2), pc.keys.screenAtKey.at(1));
}

TEST_F(MenuTest, EnterThatRecordsAChoiceLeavesOnThatItem) {
  MenuBehaviour behaviour;
  behaviour.enterOpensScreens = false;
  behaviour.enter = [](MenuList&, void*) { return MenuOutcome::kLeave; };
  const auto before = pc.Screen();
  // No Esc is queued, so the loop can end only through the action's kLeave. Up from item 0 wraps
  // to item 2.
  pc.Press({kUp, kEnter});
  EXPECT_EQ(Run(behaviour), MenuLeftBy::kEnter);
  EXPECT_EQ(menu.currentItem, 2);
  EXPECT_EQ(pc.Screen(), before);
}

TEST_F(MenuTest, EscapeThatDeclinesKeepsTheMenuAsItWas) {
  int asked = 0;
  MenuBehaviour behaviour;
  behaviour.context = &asked;
  behaviour.escape = [](MenuList&, void* context) {
    // The first call declines and the second accepts, which is why two Escs are queued; screens 1
    // and 2 lie on either side of the declined one.
    return ++*static_cast<int*>(context) == 1 ? MenuOutcome::kStay : MenuOutcome::kLeave;
  };
  pc.Press({kDown, kEsc, kEsc});
  Run(behaviour);
  EXPECT_EQ(asked, 2);
  EXPECT_EQ(pc.keys.screenAtKey.at(2), pc.keys.screenAtKey.at(1));
  EXPECT_EQ(menu.currentItem, 1);
}

TEST_F(MenuTest, AfterDrawRunsOnEveryDrawing) {
  MenuBehaviour behaviour;
  behaviour.afterDraw = [](MenuList& m, void*) {
    // Bit n of the mask stands for item n, so 0b100 marks item 2, on row 11. The mark replaces the
    // first letter of its text, at column 22.
    MarkMenuRows(m.window, m.itemCount, 0b100, 0x10);
  };
  pc.Press({kDown, kEsc});
  Run(behaviour);
  // Covers the first drawing and the one after Down. Row 9 must keep its 'F' in both, as its bit
  // is not set.
  for (const ScreenBytes& screen : pc.keys.screenAtKey) {
    EXPECT_EQ(CharIn(screen, 11, 22), 0x10);
    EXPECT_EQ(CharIn(screen, 9, 22), 'F');
  }
}

TEST_F(MenuTest, MarkMenuRowsWritesOnlyCharactersOfTheMarkedRows) {
  OpenWindow(menu.window);
  // Highlighted before marking, so the checks can tell that the mark left both the bar's 0Fh and
  // the plain 3Fh alone.
  HighlightMenuRow(menu.window, 0, 0x0F);
  MarkMenuRows(menu.window, 3, 0b011, 0x10);
  EXPECT_EQ(pc.Char(9, 22), 0x10);
  EXPECT_EQ(pc.Attr(9, 22), 0x0F);
  EXPECT_EQ(pc.Char(10, 22), 0x10);
  EXPECT_EQ(pc.Attr(10, 22), 0x3F);
  EXPECT_EQ(pc.Char(11, 22), 'T');
  // A redraw writes the item texts again, so marks are lost with it and have to be set anew after
  // each drawing.
  DrawMenu(menu);
  EXPECT_EQ(pc.Char(9, 22), 'F');
  // There is no loop here to clean up, so the test closes what it opened, in reverse order.
  CloseItemWindows(menu);
  CloseWindow(menu.window);
}

TEST_F(MenuTest, ValueBarCoversOnlyColumns41ToTheInnerRightEdge) {
  static constexpr TextBlock<5, 64> kSetUpText;
  // A wider window, columns 8 to 71 with the frame on both, so the last inner column is 70. Item 0
  // is on row 5, just below the top edge.
  menu.window = MakeWindow(4, 8, 8, 71, kDialogStyle, " Set Up ", kSetUpText);
  OpenWindow(menu.window);
  DrawMenuValueBar(menu);
  EXPECT_EQ(pc.Attr(5, 40), 0x3F);
  EXPECT_EQ(pc.Attr(5, 41), 0x0F);
  EXPECT_EQ(pc.Attr(5, 70), 0x0F);
  EXPECT_EQ(pc.Attr(5, 71), 0x3B);
  // The bar begins far to the right of the window's edge, yet drawing it must leave the window's
  // own bounds unchanged.
  EXPECT_EQ(menu.window.left, 8);
  CloseItemWindows(menu);
  CloseWindow(menu.window);
}

}  // namespace
