/*
 * Builds a DosSession from the arguments and returns its Run() as exit status.
 */
#include "host/run_program.h"

#include "host/dos_session.h"

namespace host {

int RunDosProgram(int argc, char** argv, const char* programName, ProgramEntry entry) {
  DosSession session(argc, argv, programName, entry);
  return session.Run();
}

}  // namespace host
