// The screens the Run Diagnostics Menu reaches. Each is modal: it opens its
// windows, reads keys until it ends and closes them again.
#pragma once
#include <cstdint>

// The " EEPROM Test " window while the destructive test runs, then the OK or
// the failure window.
void EepromTestScreen();
// The On Board Diagnostics screen: test cycles until Esc, with help on F1
// and the Diagnostics Failure Help menu on the space bar.
void OnBoardDiagnosticsScreen();
// The Diagnostics Failure Help menu and its five explanations.
void FailureHelpMenu();
// The On-Network Diagnostics menu: the Initiator and Responder items.
void OnNetworkDiagnosticsMenu();
// The test screen of a role (0 Initiator, 1 Responder): the test until Esc,
// then for an Initiator its result explained on the space bar.
void NetworkTestScreen(uint8_t role);
// An Initiator's result explained: the no-errors window for exactly 80h,
// then the window of each flag set (01h, 02h, 04h), each dismissed with
// Space or Esc before the next.
void ExplainNetworkResult(uint8_t result);
