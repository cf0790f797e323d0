// The /T run's report file "K731Log".
#pragma once
#include <cstdint>

// Creates the log and writes its first section; false when it cannot be
// created.
bool BeginTestLog();
// Records the PCI BIOS mechanism found at start-up.
void LogMechanism(uint16_t mechanism);
// Runs the batch test on the board taken up and writes the rest of the log;
// ends the program.
[[noreturn]] void FinishTestLog();
// Flushes and closes the log if it is open (every way the program ends).
void CloseTestLogAtExit();
