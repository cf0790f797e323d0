// The On Board Diagnostics screen: the five tests run in cycles while the
// window is open; a key interrupts them only long enough to be handled.
#include "platform/helpers.h"
#include "setup_diag/adapter/onboard_diagnostics.h"
#include "setup_diag/diag/diagnostics_screens.h"
#include "setup_diag/diag/onboard_window.h"
#include "setup_diag/program/board_table.h"
#include "setup_diag/ui/hotkey_bars.h"
#include "setup_diag/ui/keys.h"
#include "setup_diag/ui/message_box.h"
#include "setup_diag/ui/window.h"

void OnBoardDiagnosticsScreen() {
  FillOnBoardValues();
  OpenWindow(onBoardWindow);
  OpenWindow(onBoardLegendBar);
  // The counters start from zero on entry only: F1, the failure help and
  // any other key resume them where they were.
  KeyCode key = 0;
  uint8_t clearFlag = 1;
  while (KeyChar(key) != kCharEsc) {
    if (IsExtendedKey(key) && KeyScan(key) == kScanF1) {
      ShowMessageWithBar(onBoardHelpWindow, ContinueBar);
    } else if (KeyChar(key) == kCharSpace) {
      FailureHelpMenu();
    }
    RunOnboardDiagnostics(adapterContext.ioBase, clearFlag);
    clearFlag = 0;
    key = platform::ReadKey();
  }
  CloseWindow(onBoardWindow);
  CloseWindow(onBoardLegendBar);
}
