// The On-Network Diagnostics menu: set this station up as Initiator or as
// Responder; each item runs the test screen of its role over the menu.
#include "setup_diag/adapter/network_diagnostic.h"
#include "setup_diag/diag/diagnostics_screens.h"
#include "setup_diag/ui/hotkey_bars.h"
#include "setup_diag/ui/menu.h"
#include "setup_diag/ui/window.h"

namespace {

// The order of these items is the role number: row 13 is item 0, Initiator, and row 14 is item 1,
// Responder.
constexpr TextBlock<4, 35> kMenuText(12, 40, {
    {13, 46, "Set Up As Initiator"},
    {14, 46, "Set Up As Responder"},
});

constexpr TextBlock<1, 74> kInitiatorStatusText(22, 4, {{22, 7, "Initiator"}});
constexpr TextBlock<1, 74> kResponderStatusText(22, 4, {{22, 7, "Responder"}});
// Both status lines are one row high, without a title, and share the same place, so one takes the
// place of the other as the item changes. Row 22 lies below the menu (rows 12-15) and the help
// windows (rows 5-18), which therefore leave it readable.
constinit Window initiatorStatusLine =
    MakeWindow(22, 4, 22, 77, kDescriptionStyle, "", kInitiatorStatusText);
constinit Window responderStatusLine =
    MakeWindow(22, 4, 22, 77, kDescriptionStyle, "", kResponderStatusText);

constexpr TextBlock<14, 61> kInitiatorHelpText(5, 10, {
    {6, 12, "This option allows you to set up your station to serve as"},
    {7, 12, "an Initiator while running diagnostics on network."},
    {9, 12, "Before you set up an Initiator, a Responder must be set up"},
    {10, 12, "and is available( i.e. it is not responding to another"},
    {11, 12, "Initiator )."},
    {13, 12, "Once an Initiator  finds an available Responder  the on-"},
    {14, 12, "network diagnostics begins."},
});
constexpr TextBlock<14, 61> kResponderHelpText(5, 10, {
    {6, 12, "This option allows you to set up your station to serve as"},
    {7, 12, "a Responder while running diagnostics on network."},
    {9, 12, "A Responder can respond packets upon Initiators' requests"},
    {10, 12, "over the network. However, once a Responder is serving an"},
    {11, 12, "Initiator, it can not respond to other Initiators until"},
    {12, 12, "the Initiator terminates the diagnostic test."},
    {14, 12, "After an Initiator terminates the on-network diagnostics,"},
    {15, 12, "the Responder is available for other Initiators again."},
});
// Rows 5-18 and columns 10-70 match the 14 by 61 cells of both help texts; a longer text needs the
// block and the window enlarged together.
constinit Window initiatorHelpWindow = MakeWindow(
    5, 10, 18, 70, kHelpStyle, " HELP for SetUp as an Initiator ", kInitiatorHelpText);
constinit Window responderHelpWindow = MakeWindow(
    5, 10, 18, 70, kHelpStyle, " HELP for SetUp as a Responder ", kResponderHelpText);

// The status lines, hotkey bars and help windows are parallel lists indexed by item, Initiator
// first. Reordering one list alone would pair an item with the other role's help or status, and
// reordering the items would also change the role that OnEnter passes on.
constinit MenuList onNetworkMenu = {
    2,
    kRoleInitiator,
    0x0F,
    {MENU_KEYS},
    MakeWindow(12, 40, 15, 74, kDialogStyle, " On-Network Diagnotics Menu ", kMenuText),
    {&initiatorStatusLine, &responderStatusLine},
    {&previousLegendBar, &previousLegendBar},
    {&initiatorHelpWindow, &responderHelpWindow},
};

// The item's status line and hotkey bar stay open under the test screen,
// and closing the test screen brings the menu back as it was.
MenuOutcome OnEnter(MenuList& menu, void*) {
  // The item index is used directly as the role, 0 for Initiator and 1 for Responder, with no
  // table between them.
  NetworkTestScreen(static_cast<uint8_t>(menu.currentItem));
  // Returned whether the test ran or the board's line was refused, so the user can pick the other
  // role or try again.
  return MenuOutcome::kStay;
}

}  // namespace

void OnNetworkDiagnosticsMenu() {
  MenuBehaviour behaviour;
  behaviour.enter = OnEnter;
  // Goes with OnEnter: NetworkTestScreen opens and closes its own windows above what the menu
  // already shows.
  behaviour.enterOpensScreens = false;
  RunMenuLoop(onNetworkMenu, behaviour);
}
