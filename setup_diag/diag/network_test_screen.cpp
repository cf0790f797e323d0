// A test screen of the on-network diagnostics: the window of the role, the
// test itself, and for an Initiator the explanation of its result on the
// space bar.
#include "platform/helpers.h"
#include "setup_diag/adapter/network_diagnostic.h"
#include "setup_diag/diag/diagnostics_screens.h"
#include "setup_diag/diag/network_windows.h"
#include "setup_diag/program/board_table.h"
#include "setup_diag/ui/hotkey_bars.h"
#include "setup_diag/ui/keys.h"
#include "setup_diag/ui/message_box.h"
#include "setup_diag/ui/window.h"

void ExplainNetworkResult(uint8_t result) {
  // Compared for equality, since a bit test would also show the no-errors window beside the error
  // windows. With 85h the comparison fails, 01h shows the receive window, 02h is clear and 04h
  // shows the missing-data window. A result of 0 shows nothing.
  if (result == kNetTestRan) ShowMessage(noErrorsResult);
  if (result & kReceiveErrorsFlag) ShowMessage(receiveProblemsResult);
  if (result & kTransmitErrorsFlag) ShowMessage(sendProblemsResult);
  if (result & kCountMismatchFlag) ShowMessage(missingDataResult);
}

namespace {

// Space or Esc closes the warning; F1 explains it.
void RefuseLine() {
  OpenWindow(lineNotUsableWarning);
  OpenWindow(HelpMessageBar);
  for (;;) {
    const KeyCode key = platform::ReadKey();
    if (KeyChar(key) == kCharEsc || KeyChar(key) == kCharSpace) break;
    if (IsExtendedKey(key) && KeyScan(key) == kScanF1) {
      ShowMessageWithBar(lineNotUsableHelp, ContinueBar);
    }
  }
  CloseWindow(lineNotUsableWarning);
  CloseWindow(HelpMessageBar);
}

}  // namespace

void NetworkTestScreen(uint8_t role) {
  // Checked before a window opens or the test starts, so a refused board goes straight back to the
  // caller.
  if (!NetLineUsable(adapterContext.irq)) {
    RefuseLine();
    return;
  }
  // A role other than kRoleInitiator gets the Responder screen. The reference keeps the later
  // CloseWindow on the same window that was opened.
  Window& screen = role == kRoleInitiator ? initiatorScreen : responderScreen;
  OpenWindow(screen);
  OpenWindow(networkRunningLegendBar);
  // The role's screen must already be open, as the test writes into it.
  const uint8_t result = RunNetworkTest(adapterContext.ioBase, adapterContext.irq, role);
  if (result == kNoResponder) ShowMessage(responderNotFoundWarning);
  CloseWindow(networkRunningLegendBar);
  OpenWindow(networkResultLegendBar);
  // Only an Initiator that found a Responder has a result to explain. In the other cases the
  // screen closes without waiting for a key. The result does not change in the loop, so Space can
  // explain it repeatedly until Esc.
  if (role == kRoleInitiator && result != kNoResponder) {
    for (;;) {
      const KeyCode key = platform::ReadKey();
      if (KeyChar(key) == kCharEsc) break;
      if (KeyChar(key) == kCharSpace) {
        ExplainNetworkResult(result);
      } else if (IsExtendedKey(key) && KeyScan(key) == kScanF1) {
        ShowMessage(resultHelpWindow);
      }
    }
  }
  CloseWindow(networkResultLegendBar);
  CloseWindow(screen);
}
