/*
 * Holds the run flags, which start as a normal run.
 */
#include "setup_diag/program/run_flags.h"

uint16_t InstallerMode = 0;
uint16_t TestAndLogMode = 0;
uint16_t PciMechanism = kNoPciBios;
