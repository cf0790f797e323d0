/*
 * Hands ParvolinMain to the host layer, which runs it.
 */
#include "host/session/run_program.h"
#include "setup_diag/flow/program_entry.h"

int main(int argc, char** argv) {
  return host::RunDosProgram(argc, argv, "PARVOLIN", ParvolinMain);
}
