// Stand-ins until the diagnostics land.
#include "platform/platform.h"
#include "setup_diag/diag/diagnostics_menu.h"
#include "setup_diag/diag/test_log.h"

void RunDiagnosticsMenu() {}
bool BeginTestLog() { return true; }
void LogMechanism(uint16_t) {}
void FinishTestLog() {
  platform::GetProcess().Exit(0);
  __builtin_unreachable();
}
void CloseTestLogAtExit() {}
