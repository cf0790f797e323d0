// Stand-ins until the diagnostics land.
#include "platform/helpers.h"
#include "setup_diag/diag/diagnostics_menu.h"
#include "setup_diag/diag/test_log.h"

// Cannot be linked together with diagnostics_menu.cpp, which defines the same function.
void RunDiagnosticsMenu() {}
bool BeginTestLog() { return true; }
void LogMechanism(uint16_t) {}
void FinishTestLog() { platform::EndProgram(0); }
void CloseTestLogAtExit() {}
