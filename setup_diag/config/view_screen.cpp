// View Current Configuration: the board's configuration as last read from
// its EEPROM, with the I/O base and interrupt the system gave the board.

#include "setup_diag/config/board_config.h"
#include "setup_diag/config/config_screens.h"
#include "setup_diag/config/config_texts.h"
#include "setup_diag/config/value_fields.h"
#include "setup_diag/program/board_table.h"
#include "setup_diag/ui/hotkey_bars.h"
#include "setup_diag/ui/keys.h"
#include "setup_diag/ui/message_box.h"
#include "setup_diag/ui/window.h"

namespace {

// The text block, the window and ValueCell share this origin, but the strings carry absolute
// screen rows and columns. Moving the window means changing those strings, the literal corner 18,
// 71 and kValueFieldColumn as well.
constexpr int16_t kTop = 5;
constexpr int16_t kLeft = 8;

// Written at run time: the value fields from column 42 of rows 6-11.
constinit TextBlock<14, 64> viewText(kTop, kLeft, {
    {6, 10, "Ethernet Address: ............."},
    {7, 10, "Medium Type: .................."},
    {8, 10, "Full-duplex: .................."},
    {9, 10, "I/O Base: ....................."},
    {10, 10, "Interrupt: ...................."},
    {11, 10, "Boot ROM Size: ................"},
    {13, 10, "This is your PCI LAN board current configuration. If this is"},
    {14, 10, "the configuration you want to use,  go back to the Main Menu"},
    {15, 10, "and choose  EXIT Parvolin. On the other hand, if you want to"},
    {16, 10, "change the configuration,go back to the Main Menu and choose"},
    {17, 10, "SET UP NEW CONFIGURATION."},
});

// The corners are inclusive, so rows 5-18 and columns 8-71 give the 14 by 64 cells of viewText;
// the two sizes have to change together.
constinit Window viewWindow = MakeWindow(kTop, kLeft, 18, 71, kDialogStyle,
                                         " Current Configuration ", viewText);

constexpr TextBlock<16, 61> kViewHelpText(5, 10, {
    {6, 12, "VIEW CURRENT CONFIGURATION is an information display. It"},
    {7, 12, "shows  you the configuration  currently contained  in the"},
    {8, 12, "board's EEPROM and the assigned system resource. It dose"},
    {9, 12, "not allow you to change the configuration."},
    {11, 12, "However, if you want to change the current configuration,"},
    {12, 12, "you can return to  the Main Menu  and choose  SET UP NEW"},
    {13, 12, "CONFIGURATION to do it."},
});

constinit Window viewHelpWindow =
    MakeWindow(5, 10, 20, 70, kHelpStyle, " Help for View Current Configuration ",
               kViewHelpText);

// "%X H" and the blanks after it; wide enough for the largest base.
constexpr int kIoBaseFieldWidth = 12;
constexpr int kNodeIdFieldWidth = 17;

// Turns a screen row into the address of that row's value field inside viewText. ValueCell(6) is
// block row 6 - 5 = 1, cell 42 - 8 = 34. The labels end at column 40, so column 41 stays blank
// between the dots and the value.
char* ValueCell(int16_t screenRow) {
  return viewText.Row(screenRow - kTop) + (kValueFieldColumn - kLeft);
}

// Mixes two sources: currentConfig for what the EEPROM holds, adapterContext for the assigned I/O
// base and interrupt. The fields keep their text between visits, and the blank padding is what
// wipes the tail of a longer earlier value.
void WriteViewValues() {
  char nodeId[kNodeIdTextSize];
  FormatNodeId(currentConfig, nodeId);
  PutValueField(ValueCell(6), nodeId, kNodeIdFieldWidth);
  PutValueField(ValueCell(7), MediumViewText(GetMediumType(currentConfig)),
                kMediumFieldWidth);
  PutValueField(ValueCell(8), FullDuplexText(GetFullDuplex(currentConfig)),
                kFullDuplexFieldWidth);
  char ioBase[kIoBaseTextSize];
  FormatIoBase(adapterContext.ioBase, ioBase);
  PutValueField(ValueCell(9), ioBase, kIoBaseFieldWidth);
  PutValueField(ValueCell(10), InterruptText(adapterContext.irq), kInterruptTextWidth);
  // Read once, so that the text and the width that depends on it describe the same ROM size.
  const BootRomSize rom = GetBootRomSize(currentConfig);
  PutValueField(ValueCell(11), BootRomText(rom), BootRomFieldWidth(rom));
}

}  // namespace

void ViewCurrentConfiguration() {
  // Runs on every visit and before OpenWindow, so the window is drawn with present values rather
  // than those of the last visit.
  WriteViewValues();
  OpenWindow(viewWindow);
  OpenWindow(viewLegendBar);
  for (;;) {
    const KeyCode key = WaitAndReadKey();
    const uint8_t character = KeyChar(key);
    if (character == kCharSpace || character == kCharEsc) break;
    // The scan code counts only for an extended key. The help opens over the view and the loop
    // then goes on; keys without a meaning here are ignored.
    if (IsExtendedKey(key) && KeyScan(key) == kScanF1) {
      ShowMessageWithBar(viewHelpWindow, ContinueBar);
    }
  }
  CloseWindow(viewLegendBar);
  CloseWindow(viewWindow);
}
