#include "host/run_program.h"
#include "installer/program_entry.h"

int main(int argc, char** argv) {
  return host::RunDosProgram(argc, argv, "PARVOSET", ParvosetMain);
}
