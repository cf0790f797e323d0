// Placeholder until the runner lands.
#include "host/run_program.h"

namespace host {
int RunDosProgram(int argc, char** argv, const char*, ProgramEntry entry) {
  return entry(argc, argv);
}
}  // namespace host
