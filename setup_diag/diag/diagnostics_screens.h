// The screens the Run Diagnostics Menu reaches. Each is modal: it opens its
// windows, reads keys until it ends and closes them again.
#pragma once

// The " EEPROM Test " window while the destructive test runs, then the OK or
// the failure window.
void EepromTestScreen();
// The On Board Diagnostics screen: test cycles until Esc, with help on F1
// and the Diagnostics Failure Help menu on the space bar.
void OnBoardDiagnosticsScreen();
// The Diagnostics Failure Help menu and its five explanations.
void FailureHelpMenu();
