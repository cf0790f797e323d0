// Start-up: stand-in until the sequence lands.
#include "setup_diag/flow/startup.h"

#include "setup_diag/flow/program_entry.h"

Window TitleBar = {};

uint16_t ParseCommandLine(int, char**) { return kNormalRun; }
uint16_t DetectPciBios() { return 0; }
void MaskIrq15() {}
void ShowIntroScreen() {}

int ParvolinMain(int, char**) { return 0; }
