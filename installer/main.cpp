/*
 * Runs ParvosetMain under the host's DOS runner and returns its result.
 */
#include "host/session/run_program.h"
#include "installer/shell/program_entry.h"

int main(int argc, char** argv) {
  return host::RunDosProgram(argc, argv, "PARVOSET", ParvosetMain);
}
