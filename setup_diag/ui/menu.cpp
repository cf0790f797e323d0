/*
 * Runs a vertical menu and leaves the action on an item to the caller's callbacks. RunMenuLoop
 * waits for a listed key, then moves the selection, shows help or calls the enter or escape
 * handler. While it waits, the description and legend windows of currentItem are open, and a
 * branch that closes them redraws before the next key. They are looked up through currentItem, so
 * they must be closed before it changes.
 */
#include "setup_diag/ui/menu.h"

#include "setup_diag/ui/hotkey_bars.h"
#include "setup_diag/ui/text_screen.h"

namespace {

constexpr uint8_t kMonochromeHighlight = 0x70;
constexpr int16_t kValueBarLeft = 40;

void Redraw(MenuList& menu, const MenuBehaviour& behaviour) {
  if (behaviour.valueBar) {
    DrawMenuValueBar(menu);
  } else {
    DrawMenu(menu);
  }
  if (behaviour.afterDraw != nullptr) behaviour.afterDraw(menu, behaviour.context);
}

}  // namespace

// Returns the key as read, not the list entry: Enter arrives as 1C0Dh, matches the entry 000Dh by
// its character and comes back as 1C0Dh. 0 means that nothing matched; a 0 entry ends the list
// early.
KeyCode ReadMenuKey(const MenuList& menu) {
  const KeyCode key = WaitAndReadKey();
  for (const KeyCode entry : menu.keyList) {
    if (entry == 0) break;
    if (KeyChar(entry) == KeyChar(key) || KeyScan(entry) == KeyScan(key)) return key;
  }
  return 0;
}

void HighlightMenuRow(const Window& window, uint16_t row, uint8_t attribute) {
  const uint8_t shown = ColourDisplay == 1 ? attribute : kMonochromeHighlight;
  // With top 6, framed 1 and row 2 this is screen row 9.
  const int16_t screenRow = static_cast<int16_t>(window.top + window.framed + row);
  for (int16_t column = static_cast<int16_t>(window.left + window.framed);
       column <= window.right - static_cast<int16_t>(window.framed); ++column) {
    PutCellAttr(screenRow, column, shown);
  }
}

void DrawMenu(MenuList& menu) {
  DrawWindow(menu.window);
  HighlightMenuRow(menu.window, menu.currentItem, menu.highlightAttr);
  OpenItemWindows(menu);
}

void DrawMenuValueBar(MenuList& menu) {
  DrawWindow(menu.window);
  const int16_t left = menu.window.left;
  // The left edge is moved only for the highlight, so that the bar starts at column 40 (41 when
  // framed). It must be put back before the window is drawn or closed again.
  menu.window.left = kValueBarLeft;
  HighlightMenuRow(menu.window, menu.currentItem, menu.highlightAttr);
  menu.window.left = left;
  OpenItemWindows(menu);
}

void MarkMenuRows(const Window& window, uint16_t count, uint16_t mask,
                  uint8_t character) {
  // The mask has 16 bits, hence the second limit; a mask of 0005h marks rows 0 and 2.
  for (uint16_t k = 0; k < count && k < 16; ++k) {
    if ((mask >> k) & 1) {
      PutCellChar(static_cast<int16_t>(window.top + window.framed + k),
                  static_cast<int16_t>(window.left + window.framed + 1), character);
    }
  }
}

void OpenItemWindows(MenuList& menu) {
  OpenWindow(*menu.descriptionWindow[menu.currentItem]);
  OpenWindow(*menu.hotkeyBar[menu.currentItem]);
}

void CloseItemWindows(MenuList& menu) {
  CloseWindow(*menu.descriptionWindow[menu.currentItem]);
  CloseWindow(*menu.hotkeyBar[menu.currentItem]);
}

void ShowItemHelp(MenuList& menu) {
  Window& help = *menu.helpWindow[menu.currentItem];
  OpenWindow(help);
  OpenWindow(ContinueBar);
  WaitForSpaceOrEsc();
  CloseWindow(help);
  CloseWindow(ContinueBar);
}

void SelectPreviousItem(MenuList& menu) {
  // The selection wraps: with six items, up from item 0 gives 5, and down from item 5 gives 0.
  menu.currentItem = menu.currentItem == 0 ? static_cast<uint16_t>(menu.itemCount - 1)
                                           : static_cast<uint16_t>(menu.currentItem - 1);
}

void SelectNextItem(MenuList& menu) {
  menu.currentItem = menu.currentItem + 1 >= menu.itemCount
                         ? 0
                         : static_cast<uint16_t>(menu.currentItem + 1);
}

MenuLeftBy RunMenuLoop(MenuList& menu, const MenuBehaviour& behaviour) {
  OpenWindow(menu.window);
  Redraw(menu, behaviour);
  MenuLeftBy leftBy = MenuLeftBy::kEscape;
  bool leave = false;
  while (!leave) {
    const KeyCode key = ReadMenuKey(menu);
    if (key == 0) continue;
    if (!IsExtendedKey(key)) {
      if (KeyChar(key) == kCharEnter) {
        // Recorded even if the handler chooses to stay; the key that finally leaves the menu sets
        // it again.
        leftBy = MenuLeftBy::kEnter;
        if (behaviour.enter == nullptr) {
          leave = true;
        } else if (behaviour.enterOpensScreens) {
          // The item windows make way for the handler's screens. The redraw below follows even
          // when leaving, because the code after the loop closes them once more.
          CloseItemWindows(menu);
          leave = behaviour.enter(menu, behaviour.context) == MenuOutcome::kLeave;
          Redraw(menu, behaviour);
        } else {
          // The item windows stay open here, so the handler must leave them and currentItem as
          // they are.
          leave = behaviour.enter(menu, behaviour.context) == MenuOutcome::kLeave;
        }
      } else if (KeyChar(key) == kCharEsc) {
        leftBy = MenuLeftBy::kEscape;
        // Without an escape handler, Esc leaves the menu at once.
        leave = behaviour.escape == nullptr ||
                behaviour.escape(menu, behaviour.context) == MenuOutcome::kLeave;
      }
      continue;
    }
    switch (KeyScan(key)) {
      case kScanF1:
        CloseItemWindows(menu);
        ShowItemHelp(menu);
        Redraw(menu, behaviour);
        break;
      case kScanUp:
        CloseItemWindows(menu);
        SelectPreviousItem(menu);
        Redraw(menu, behaviour);
        break;
      case kScanDown:
        CloseItemWindows(menu);
        SelectNextItem(menu);
        Redraw(menu, behaviour);
        break;
      default:
        break;
    }
  }
  CloseItemWindows(menu);
  CloseWindow(menu.window);
  return leftBy;
}
