// The EEPROM test: the " EEPROM Test " window that EepromTest writes its
// phase and word count into, then the window that tells the outcome.
#include "setup_diag/adapter/eeprom_access.h"
#include "setup_diag/diag/diagnostics_screens.h"
#include "setup_diag/program/board_table.h"
#include "setup_diag/ui/hotkey_bars.h"
#include "setup_diag/ui/message_box.h"
#include "setup_diag/ui/window.h"

namespace {

constexpr TextBlock<4, 33> kEepromTestText(8, 24, {
    {9, 28, "Mode ..........."},
    {10, 28, "Register........"},
});
// Rows 8-11 and columns 24-56 match the 4 by 33 text block. The labels are constant, so nothing
// the test reports can end up stored in them.
constinit Window eepromTestWindow =
    MakeWindow(8, 24, 11, 56, kTestScreenStyle, " EEPROM Test ", kEepromTestText);

constexpr TextBlock<16, 61> kEepromFailureText(5, 10, {
    {6, 12, "Parvolin has found that the EEPROM of your LAN board is"},
    {7, 12, "not functioning correctly."},
    {9, 12, "Since the LAN board can not work without EEPROM, replace"},
    {10, 12, "with a new EEPROM and run EEPROM Test again."},
    {12, 12, "If the EEPROM Test still fail with a new EEPROM, please"},
    {13, 12, "contact the technics professional or Customer Support."},
});
constinit Window eepromFailureWindow = MakeWindow(
    5, 10, 20, 70, kWarningStyle, " Help for EEPROM Failure ", kEepromFailureText);

constexpr TextBlock<16, 61> kEepromOkText(5, 10, {
    {6, 12, "The EEPROM of your LAN board is working fine !"},
});
constinit Window eepromOkWindow =
    MakeWindow(5, 10, 20, 70, kHelpStyle, " Help for EEPROM OK ", kEepromOkText);

}  // namespace

// The test window has to be open before EepromTest runs, because the test writes its progress
// there, and it is closed before the outcome is shown. This function reads no key itself while the
// test runs.
void EepromTestScreen() {
  OpenWindow(eepromTestWindow);
  const uint8_t result = EepromTest(adapterContext.ioBase);
  CloseWindow(eepromTestWindow);
  // Only kAdapterFailed selects the failure window; every other result leads to the OK window, so
  // a new failure code would need its own case here.
  if (result == kAdapterFailed) {
    ShowMessage(eepromFailureWindow);
  } else {
    ShowMessageWithBar(eepromOkWindow, ContinueBar);
  }
}
