/*
 * Holds the On Board Diagnostics window with its help, and puts the board's settings into the
 * window's text. FillOnBoardValues formats each setting and writes it through ValueCell into
 * onBoardText, the block onBoardWindow is made from. It therefore has to run before the window is
 * opened, which both the interactive screen and the batch run do. The result rows 13-17 are left
 * alone here.
 */
#include "setup_diag/diag/onboard_window.h"

#include "setup_diag/config/board_config.h"
#include "setup_diag/config/config_texts.h"
#include "setup_diag/config/value_fields.h"
#include "setup_diag/program/board_table.h"

namespace {

constexpr int16_t kTop = 4;
constexpr int16_t kLeft = 8;
// One column further right than kValueFieldColumn, because these labels start at column 11 instead
// of 10. They end at column 41, which leaves column 42 blank.
constexpr int16_t kValueColumn = 43;

// The zeros and dashes stand where the counters end (columns 52 and 68);
// they show again each time the window opens, whatever the last run counted.
constinit TextBlock<16, 65> onBoardText(kTop, kLeft, {
    {6, 11, "Node ID ......................."},
    {7, 11, "Medium Type ..................."},
    {8, 11, "I/O Base ......................"},
    {9, 11, "Interrupt ....................."},
    {10, 11, "Full-duplex ..................."},
    {13, 11, "1.Board Reset .................          0               0"},
    {14, 11, "2.I/O Registers ...............          0               0"},
    {15, 11, "3.Loop Back Test ..............          0               0"},
    {16, 11, "4.Cable Connection ............          -               -"},
    {17, 11, "5.RAM Test ....................          0               0"},
});

// The text size counts the terminator, which must not take a cell in the window.
constexpr int kNodeIdFieldWidth = kNodeIdTextSize - 1;
// "%X H" and six blanks: "FFE0 H      ".
constexpr int kIoBaseFieldWidth = 4 + 2 + 6;

constexpr TextBlock<14, 61> kOnBoardHelpText(5, 10, {
    {6, 12, "RUN DIAGNOSTICS ON BOARD  tests your  LAN board  off  the"},
    {7, 12, "network. It makes no difference whether your LAN board is"},
    {8, 12, "connected or disconnected to a network."},
    {10, 12, "You are recommended to test your LAN board off network"},
    {11, 12, "before you test it on the network."},
});

// ValueCell(6) is block row 6 - 4 = 2, cell 43 - 8 = 35.
char* ValueCell(int16_t screenRow) {
  return onBoardText.Row(screenRow - kTop) + (kValueColumn - kLeft);
}

}  // namespace

// Rows 4-19 and columns 8-72 match the 16 by 65 cells of onBoardText.
constinit Window onBoardWindow = MakeWindow(kTop, kLeft, 19, 72, kTestScreenStyle,
                                            " On Board Diagnostics ", onBoardText);

constinit Window onBoardHelpWindow = MakeWindow(
    5, 10, 18, 70, kHelpStyle, " HELP for On-Board Diagnostics ", kOnBoardHelpText);

void FillOnBoardValues() {
  char nodeId[kNodeIdTextSize];
  FormatNodeId(currentConfig, nodeId);
  PutValueField(ValueCell(6), nodeId, kNodeIdFieldWidth);
  PutValueField(ValueCell(7), MediumViewText(GetMediumType(currentConfig)),
                kMediumFieldWidth);
  char ioBase[kIoBaseTextSize];
  FormatIoBase(adapterContext.ioBase, ioBase);
  // A base of 300h gives "300 H", five characters, and seven blanks fill the field, clearing what
  // a longer base left there.
  PutValueField(ValueCell(8), ioBase, kIoBaseFieldWidth);
  PutValueField(ValueCell(9), InterruptText(adapterContext.irq), kInterruptTextWidth);
  PutValueField(ValueCell(10), FullDuplexText(GetFullDuplex(currentConfig)),
                kFullDuplexFieldWidth);
}
