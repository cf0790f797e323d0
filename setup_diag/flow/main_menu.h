// The main menu of the board taken up, and the Exit Warning that also guards
// leaving the board list.
#pragma once

// Refuses an illegal I/O base or IRQ (ends the program), reads the EEPROM
// into currentConfig, finishes the test log in a /T run (ends the program),
// and otherwise runs the menu until it is left.
void RunMainMenu();
// The Exit Warning dialog: true when the user confirmed with Yes.
bool ConfirmExit();
