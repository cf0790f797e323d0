// Vertical menus: the MenuList record, its drawing operations and the one
// standard menu loop every menu of the program runs.
//
// A menu is static data: the box (a Window whose text block holds the item
// texts, item k on interior row k), and per item its description line, its
// hotkey bar and its help window. currentItem persists for the whole run, so
// a menu reopens on the item last chosen.
//
// Using the standard loop:
//
//   MenuList runDiagnosticsMenu = {3, 0, 0x0F, {MENU_KEYS}, MakeWindow(...),
//                                  {&desc0, &desc1, &desc2},
//                                  {&previousLegendBar, &previousLegendBar,
//                                   &previousLegendBar},
//                                  {&help0, &help1, &help2}};
//
//   MenuOutcome OnEnter(MenuList& menu, void*) {
//     switch (menu.currentItem) { case 0: RunEepromTestScreen(); break; ... }
//     return MenuOutcome::kStay;
//   }
//   ...
//   MenuBehaviour behaviour;
//   behaviour.enter = OnEnter;        // Esc leaves: behaviour.escape stays null
//   RunMenuLoop(runDiagnosticsMenu, behaviour);
//
// RunMenuLoop opens the box, draws the menu (highlight, the item's
// description line and hotkey bar), and reads keys until the menu is left:
//   - Up/Down move with wrap-around, F1 shows the item's help over the
//     ContinueBar and comes back to the same item; keys not in the key list
//     are lost.
//   - Enter: with enterOpensScreens (the default) the loop closes the item
//     windows, calls `enter`, and draws the menu again; without it `enter` is
//     called with the menu as it is (a menu that only records a choice
//     returns kLeave; one that shows a message box over itself may return
//     kStay). A null `enter` leaves at once.
//   - Esc: calls `escape` (the main menu and the board list ask first); a
//     null `escape` leaves.
//   - `afterDraw` runs after every drawing of the menu (marks of the current
//     setting, value fields written on the screen).
// Leaving closes the item windows and the box; the result says whether Enter
// or Esc left it, and menu.currentItem is the item it was left on.
//
// An Enter action that has to take the menu box off the screen (the board
// list runs the main menu) closes menu.window itself and opens it again
// before it returns kStay.
#pragma once
#include <cstdint>

#include "setup_diag/ui/keys.h"
#include "setup_diag/ui/window.h"

inline constexpr int kMenuMaxItems = 16;

struct MenuList {
  uint16_t itemCount;
  uint16_t currentItem;
  uint8_t highlightAttr;
  KeyCode keyList[10];  // ends at the first 0
  Window window;
  Window* descriptionWindow[kMenuMaxItems];
  Window* hotkeyBar[kMenuMaxItems];
  Window* helpWindow[kMenuMaxItems];
};

// The key list of every menu of the program: Up, Down, Esc, Enter, F1.
#define MENU_KEYS kKeyUp, kKeyDown, kKeyEsc, kKeyEnter, kKeyF1, 0

// WaitForKey and ReadKey; the key if the key list lets it pass (same
// character, or else same scan code, as an entry), else 0.
KeyCode ReadMenuKey(const MenuList& menu);
// DrawWindow of the box (removing the old highlight and marks), the
// highlight on the current item, OpenItemWindows.
void DrawMenu(MenuList& menu);
// DrawMenu with the highlight on columns 41 to right-1 (the set-up menu's
// value half): the box's left column is 40 while the bar is drawn, then 8.
void DrawMenuValueBar(MenuList& menu);
// Attribute of the interior cells of a row (70h on a monochrome screen).
void HighlightMenuRow(const Window& window, uint16_t row, uint8_t attribute);
// For each item k below count whose bit is set in mask, writes `character`
// (character only) in column left + framed + 1 of its row.
void MarkMenuRows(const Window& window, uint16_t count, uint16_t mask,
                  uint8_t character);
// The current item's description line, then its hotkey bar.
void OpenItemWindows(MenuList& menu);
void CloseItemWindows(MenuList& menu);
// The current item's help over the ContinueBar until Space or Esc.
void ShowItemHelp(MenuList& menu);

// Moves the current item with wrap-around.
void SelectPreviousItem(MenuList& menu);
void SelectNextItem(MenuList& menu);

enum class MenuOutcome : uint8_t { kStay, kLeave };
enum class MenuLeftBy : uint8_t { kEnter, kEscape };

struct MenuBehaviour {
  MenuOutcome (*enter)(MenuList& menu, void* context) = nullptr;
  bool enterOpensScreens = true;
  MenuOutcome (*escape)(MenuList& menu, void* context) = nullptr;
  void (*afterDraw)(MenuList& menu, void* context) = nullptr;
  bool valueBar = false;  // draw with DrawMenuValueBar
  void* context = nullptr;
};

// The standard menu loop (see the top of this file).
MenuLeftBy RunMenuLoop(MenuList& menu, const MenuBehaviour& behaviour);
