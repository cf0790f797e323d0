// The Diagnostics Failure Help menu: one explanation per on-board test,
// chosen by the user whatever the fail counts show.
#include "setup_diag/diag/diagnostics_screens.h"
#include "setup_diag/ui/hotkey_bars.h"
#include "setup_diag/ui/menu.h"
#include "setup_diag/ui/message_box.h"
#include "setup_diag/ui/window.h"

namespace {

// Item n stands on row 6 + n, in the same order as failureExplanations. Rows 5 and 11 of the block
// carry no item, which makes 7 rows for 5 items.
constexpr TextBlock<7, 46> kMenuText(5, 20, {
    {6, 29, "Board Reset Failure"},
    {7, 29, "I/O Registers Failure"},
    {8, 29, "Loopback Failure"},
    {9, 29, "Ram Test Failure"},
    {10, 29, "Cable Conection Failure"},
});

// One text serves all five items, so the line reads the same wherever the selection stands.
constexpr TextBlock<1, 74> kStatusText(22, 4, {
    {22, 7, "Select an item for failure help."},
});
constinit Window statusLine = MakeWindow(22, 4, 22, 77, kDescriptionStyle, "", kStatusText);

// Its own bar: the on-board legend bar stays open underneath.
constinit Window failureHelpLegendBar = MakeHotkeyBar(kMainLegend, 0x70);

// Explains the menu itself. The explanations of the single tests are the five blocks further down.
constexpr TextBlock<16, 61> kHelpText(5, 10, {
    {6, 12, "When there are some tests fail and you want to know what"},
    {7, 12, "the problems are. Select the test item from Diagnostics"},
    {8, 12, "Failure Help Menu for details."},
});
constinit Window helpWindow =
    MakeWindow(5, 10, 20, 70, kHelpStyle, " Help for Diagnostics Failure ", kHelpText);

// An explanation block covers the whole rectangle of its window: 16 rows from 5 reach row 20, and
// 61 columns from 10 reach column 70. Changing one of these sizes means changing the matching
// MakeWindow call in failureExplanations.
constexpr TextBlock<16, 61> kResetFailureText(5, 10, {
    {6, 12, "Parvolin has found that your LAN board is failed to reset"},
    {7, 12, "correctly."},
    {9, 12, "Your  LAN board  may not work correctly under the circum-"},
    {10, 12, "stances."},
    {12, 12, "Please  contact  the  technics  professional or Customer"},
    {13, 12, "Support."},
});
constexpr TextBlock<16, 61> kRegisterFailureText(5, 10, {
    {6, 12, "Parvolin has found that there are some errors with the I/O"},
    {7, 12, "registers of your LAN board."},
    {9, 12, "Your  LAN board  may not work correctly under the circum-"},
    {10, 12, "stances."},
    {12, 12, "Please contact  the technics professional  or  Customer"},
    {13, 12, "Support."},
});
// The longest explanation, so its block begins at row 4 instead of 5 and has 17 rows. It still
// ends at row 20, level with the other four.
constexpr TextBlock<17, 61> kLoopbackFailureText(4, 10, {
    {5, 12, "Parvolin has detected some errors during internal loopback"},
    {6, 12, "test. This indicates that your system may have one of the"},
    {7, 12, "following conditions:"},
    {9, 12, "- Internal data path error."},
    {11, 12, "- CRC logic error."},
    {13, 12, "- Address recognition logic error."},
    {15, 12, "If your LAN board cannot work correctly under the circum-"},
    {16, 12, "stances. Please contact the technics professional  or"},
    {17, 12, "or Customer Support."},
});
constexpr TextBlock<16, 61> kRamFailureText(5, 10, {
    {6, 12, "Parvolin has detected that the internal buffer RAM of your"},
    {7, 12, "LAN board  is not working accurately.  This may lead to a"},
    {8, 12, "crucial consequence."},
});
// Points the user to the medium type because a cable that does not suit the configured medium is
// reported in the same way as no cable.
constexpr TextBlock<16, 61> kCableFailureText(5, 10, {
    {6, 12, "Parvolin has detected that there is either no cable or a"},
    {7, 12, "wrong cable connected to the connector of your LAN board."},
    {9, 12, "Please check if the cable is properly connected and make"},
    {10, 12, "sure the cable you use is coordinated with the medium"},
    {11, 12, "type setting of your LAN board."},
});

// In the order of the menu's items.
constinit Window failureExplanations[5] = {
    MakeWindow(5, 10, 20, 70, kWarningStyle, " Help for Hardware Failure ",
               kResetFailureText),
    MakeWindow(5, 10, 20, 70, kWarningStyle, " Help for Register Failure ",
               kRegisterFailureText),
    MakeWindow(4, 10, 20, 70, kWarningStyle, " Help for Loopback Failure ",
               kLoopbackFailureText),
    MakeWindow(5, 10, 20, 70, kWarningStyle, " Help for RAM Test Failure ",
               kRamFailureText),
    MakeWindow(5, 10, 20, 70, kWarningStyle, " Help for Connection Failure ",
               kCableFailureText),
};

// The item count of 5 has to match the rows of kMenuText, the entries of failureExplanations and
// the pointers in the three lists below. The status line, legend bar and help window are shared,
// so their pointers are repeated for each item.
constinit MenuList failureHelpMenu = {
    5,
    0,
    0x0F,
    {MENU_KEYS},
    MakeWindow(5, 20, 11, 65, kFailureHelpMenuStyle, " Diagnostics Failure Help ",
               kMenuText),
    {&statusLine, &statusLine, &statusLine, &statusLine, &statusLine},
    {&failureHelpLegendBar, &failureHelpLegendBar, &failureHelpLegendBar,
     &failureHelpLegendBar, &failureHelpLegendBar},
    {&helpWindow, &helpWindow, &helpWindow, &helpWindow, &helpWindow},
};

// The selected item is used directly as the index: item 2, "Loopback Failure" on row 8, shows
// failureExplanations[2]. It must therefore stay within 0 to 4. Returning kStay lets the user read
// several explanations in one visit.
MenuOutcome OnEnter(MenuList& menu, void*) {
  ShowMessage(failureExplanations[menu.currentItem]);
  return MenuOutcome::kStay;
}

}  // namespace

// Takes no test results, so it can be opened at any time. The selection is kept in the static menu
// record and is not reset here.
void FailureHelpMenu() {
  MenuBehaviour behaviour;
  behaviour.enter = OnEnter;
  RunMenuLoop(failureHelpMenu, behaviour);
}
