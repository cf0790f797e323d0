// Start-up: from the program's entry to the hand-over to discovery.
#pragma once
#include <cstdint>

#include "setup_diag/ui/window.h"

enum RunSelector : uint16_t {
  kNormalRun = 0,
  kTestAndLogRun = 1,
  kInstallerRun = 2,
};

// The first argument decides: T or t (after any '/' and '-') a test-and-log
// run, X an installer run, none a normal run; anything else prints the
// usage text and ends the program.
uint16_t ParseCommandLine(int argumentCount, char** arguments);
// PCI BIOS presence: kNoPciBios, or the mechanism from its byte.
uint16_t DetectPciBios();
// Masks IRQ 15 at the slave 8259 unless it already is.
void MaskIrq15();
// The scrolling intro; returns on Space, ends the program on Esc.
void ShowIntroScreen();

// Stays open from start-up until discovery has run the main menu.
extern Window TitleBar;
