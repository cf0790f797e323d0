// The Run Diagnostics Menu: the EEPROM test, the on-board diagnostics and
// the on-network diagnostics, each with its status line and help window.
#include "setup_diag/diag/diagnostics_menu.h"

#include "setup_diag/diag/diagnostics_screens.h"
#include "setup_diag/diag/onboard_window.h"
#include "setup_diag/ui/hotkey_bars.h"
#include "setup_diag/ui/menu.h"
#include "setup_diag/ui/window.h"

namespace {

// These numbers are the menu's item positions: they follow the text rows 11 to 13 and index the
// status line, bar and help entries of runDiagnosticsMenu. A new or moved item has to change in
// all of these places.
enum DiagnosticsItem : uint16_t {
  kEepromItem = 0,
  kOnBoardItem = 1,
  kOnNetworkItem = 2,
};

// Five rows from 10 and 36 columns from 25 end at row 14 and column 60, as the menu window does.
// The first and last rows carry no item.
constexpr TextBlock<5, 36> kMenuText(10, 25, {
    {11, 27, "Run EEPROM Test"},
    {12, 27, "Run Diagnostics On Board"},
    {13, 27, "Run Diagnostics On Network"},
});

constexpr TextBlock<1, 74> kEepromStatusText(22, 4, {
    {22, 7, "Test LAN board's EEPROM."},
});
constexpr TextBlock<1, 74> kOnBoardStatusText(22, 4, {
    {22, 7, "Test LAN board off the network."},
});
// The only status text of two lines: it starts one row higher, at 21, so that it still ends on row
// 22 like the others.
constexpr TextBlock<2, 74> kOnNetworkStatusText(21, 4, {
    {21, 7, "Test LAN board on the network. This test requires the LAN board be"},
    {22, 7, "attached to the network."},
});

constinit Window eepromStatusLine =
    MakeWindow(22, 4, 22, 77, kDescriptionStyle, "", kEepromStatusText);
constinit Window onBoardStatusLine =
    MakeWindow(22, 4, 22, 77, kDescriptionStyle, "", kOnBoardStatusText);
constinit Window onNetworkStatusLines =
    MakeWindow(21, 4, 22, 77, kDescriptionStyle, "", kOnNetworkStatusText);

constexpr TextBlock<5, 61> kEepromHelpText(5, 10, {
    {6, 13, "This option allows you to test board's EEPROM."},
});
constinit Window eepromHelpWindow =
    MakeWindow(5, 10, 9, 70, kHelpStyle, " HELP for EEPROM Test ", kEepromHelpText);

constexpr TextBlock<14, 61> kOnNetworkHelpText(5, 10, {
    {6, 13, "RUN DIAGNOSTICS ON NETWORK  tests the LAN board on the"},
    {7, 13, "network to see if the LAN board can receive signal from"},
    {8, 13, "the network  and send signal to the network accurately."},
    {10, 13, "At least 2 network stations is needed to run diagnostics"},
    {11, 13, "on network. One serves as an Initiator and the other"},
    {12, 13, "serves as a Responder."},
    {14, 13, "You are recommended to test your LAN board off network"},
    {15, 13, "before you test it on the network."},
});
constinit Window onNetworkHelpWindow = MakeWindow(
    5, 10, 18, 70, kHelpStyle, " HELP for On-Network Diagnostics ", kOnNetworkHelpText);

// Starts with the item count and the item first selected. The three lists at the end hold one
// pointer per item, in item order; the legend bar is the same for all three.
constinit MenuList runDiagnosticsMenu = {
    3,
    kEepromItem,
    0x0F,
    {MENU_KEYS},
    MakeWindow(10, 25, 14, 60, kDialogStyle, " Run Diagnostics Menu ", kMenuText),
    {&eepromStatusLine, &onBoardStatusLine, &onNetworkStatusLines},
    {&previousLegendBar, &previousLegendBar, &previousLegendBar},
    {&eepromHelpWindow, &onBoardHelpWindow, &onNetworkHelpWindow},
};

// Each screen is modal, so control comes back here only after it has closed its windows; kStay
// then keeps the menu running for another choice. The default branch serves kOnNetworkItem.
MenuOutcome OnEnter(MenuList& menu, void*) {
  switch (menu.currentItem) {
    case kEepromItem:
      EepromTestScreen();
      break;
    case kOnBoardItem:
      OnBoardDiagnosticsScreen();
      break;
    default:
      OnNetworkDiagnosticsMenu();
      break;
  }
  return MenuOutcome::kStay;
}

}  // namespace

// Only the Enter action is set, and the other behaviour fields keep their defaults. The selection
// is not reset here, since it lives in the static menu record.
void RunDiagnosticsMenu() {
  MenuBehaviour behaviour;
  behaviour.enter = OnEnter;
  RunMenuLoop(runDiagnosticsMenu, behaviour);
}
