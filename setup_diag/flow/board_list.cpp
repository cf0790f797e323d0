/*
 * Lists up to eight discovered boards and hands the chosen one to the main menu. SelectBoard has
 * each listed board's EEPROM read, writes one text line per board into the window's text, fits the
 * window's height to the lines and runs the menu loop. Enter copies the board's I/O base and IRQ
 * to adapterContext before the main menu starts, and leaving that menu brings the list back. The
 * list itself is left only by ending the program.
 */
#include "setup_diag/flow/board_list.h"

#include <cstdio>
#include <cstring>

#include "setup_diag/adapter/eeprom_access.h"
#include "setup_diag/program/board_table.h"
#include "setup_diag/flow/main_menu.h"
#include "setup_diag/program/program_exit.h"
#include "setup_diag/program/run_flags.h"
#include "setup_diag/ui/hotkey_bars.h"
#include "setup_diag/ui/menu.h"

namespace {

// The list has one line per board and room for eight; the companion tables
// hold eight entries.
constexpr int kListedBoards = 8;
constexpr int16_t kListTop = 4;
constexpr int kListColumns = 59;
constexpr int kListTextRows = 14;

TextBlock<kListTextRows, kListColumns> listText;

constexpr TextBlock<2, 69> kDescriptionText{{
    {0, 2, "There are more than one PCI LAN board on your system."},
    {1, 2, "Please select the one you want to set up."},
}};
constinit Window listDescription =
    MakeWindow(20, 6, 21, 74, kDescriptionStyle, "", kDescriptionText);

constexpr TextBlock<10, 61> kHelpText{{
    {1, 2, "Parvolin has found more than one LAN board on your system."},
    {2, 2, "Since Parvolin  can set up  only one LAN board at a time,"},
    {3, 2, "you are now asked  to choose  the one you want to set up."},
    {5, 2, "If  you want to set up more than one LAN board,  you can"},
    {6, 2, "run Parvolin  as many times as needed to set up all your"},
    {7, 2, "LAN boards."},
}};
constinit Window listHelp =
    MakeWindow(6, 10, 15, 70, kHelpStyle, " Help for Select Board ", kHelpText);

// A bar window can be open only once at a time, so the list has its own bar instead of sharing
// mainLegendBar.
constinit Window listLegendBar = MakeHotkeyBar(kMainLegend, 0x70);

#define EIGHT(x) x, x, x, x, x, x, x, x
constinit MenuList boardList = {
    0,
    0,
    0x0F,
    {MENU_KEYS},
    MakeWindow(kListTop, 11, kListTop + kListTextRows - 1, 69, kDialogStyle,
               " Select LAN Board ", listText),
    {EIGHT(&listDescription)},
    {EIGHT(&listLegendBar)},
    {EIGHT(&listHelp)},
};
#undef EIGHT

// Copies the text without its terminating zero, so the cells behind it keep their contents.
// Nothing is clipped: column plus length must stay within the line's 59 cells.
void PutField(char* line, int column, const char* text) {
  std::memcpy(line + column, text, std::strlen(text));
}

// One list line, columns counted from the window's left edge.
void WriteListLine(char* line, int position, const BoardEntry& entry) {
  char number[8];
  std::snprintf(number, sizeof number, "%-2d", (position + 1) % 100);
  PutField(line, 3, number);
  PutField(line, 5, ". ");
  PutField(line, 7, "Node ID:");
  for (int i = 0; i < 6; ++i) {
    char hex[4];
    std::snprintf(hex, sizeof hex, "%02X ", entry.eepromWords[2 + i]);
    PutField(line, 16 + 3 * i, hex);
  }
  // The sixth byte starts at column 16 + 15 = 31, so its trailing blank falls on column 33. The
  // comma replaces that blank and must be written after the loop.
  PutField(line, 33, ",");
  PutField(line, 35, "IOBASE:     H");
  char base[8];
  std::snprintf(base, sizeof base, "%4X", static_cast<unsigned>(entry.ioBase & 0xFFFF));
  PutField(line, 43, base);
  PutField(line, 48, ",");
  PutField(line, 50, "IRQ:   ");
  // Two cells: one digit then a blank, or the first two digits (FFh: "25").
  char irq[8];
  std::snprintf(irq, sizeof irq, "%-3u", static_cast<unsigned>(entry.irq));
  line[55] = irq[0];
  line[56] = irq[1];
}

void FillList(uint16_t listed) {
  std::memset(listText.cells, ' ', sizeof listText.cells - 1);
  for (uint16_t i = 0; i < listed; ++i) {
    BoardEntry& entry = boardTable.entries[i];
    uint16_t words[8] = {};
    ReadEepromWords(words, static_cast<uint16_t>(entry.ioBase));
    for (int k = 0; k < 8; ++k) {
      // Low byte first: if word 1 is 3412h, bytes 2 and 3 become 12h and 34h and the list shows
      // "12 34". The node ID is bytes 2 to 7, that is words 1 to 3.
      entry.eepromWords[2 * k] = static_cast<uint8_t>(words[k] & 0xFF);
      entry.eepromWords[2 * k + 1] = static_cast<uint8_t>(words[k] >> 8);
    }
    WriteListLine(listText.Row(i + 1), i, entry);
  }
}

MenuOutcome OnEnter(MenuList& menu, void*) {
  const BoardEntry& entry = boardTable.entries[menu.currentItem];
  // RunMainMenu checks and uses adapterContext, so the board must be taken up before the call.
  adapterContext = {static_cast<uint16_t>(entry.ioBase), entry.irq};
  CloseWindow(menu.window);
  RunMainMenu();
  OpenWindow(menu.window);
  return MenuOutcome::kStay;
}

MenuOutcome OnEscape(MenuList&, void*) {
  // An installer run ends at once without the dialog. Otherwise a declined dialog keeps the list
  // open.
  if (InstallerMode == 1 || ConfirmExit()) QuitProgram();
  return MenuOutcome::kStay;
}

}  // namespace

void SelectBoard() {
  const uint16_t listed =
      boardTable.boardCount > kListedBoards ? kListedBoards : boardTable.boardCount;
  FillList(listed);
  boardList.itemCount = listed;
  // With two boards the bottom is 4 + 2 + 1 = 7: rows 5 and 6 hold the lines, with one row above
  // and one below them.
  boardList.window.bottom = static_cast<int16_t>(kListTop + listed + 1);
  if (boardList.currentItem >= listed) boardList.currentItem = 0;

  MenuBehaviour behaviour;
  behaviour.enter = OnEnter;
  behaviour.escape = OnEscape;
  RunMenuLoop(boardList, behaviour);
  QuitProgram();  // the list is left only through QuitProgram
}
