// Runs a DOS program's entry on the virtual PC that the environment selects
// (PARVO_MACHINE, PARVO_STATE), in the terminal or, with PARVO_KEYS, headless
// in virtual time. Returns the host process's exit status.
#pragma once

namespace host {

using ProgramEntry = int (*)(int argc, char** argv);

int RunDosProgram(int argc, char** argv, const char* programName,
                  ProgramEntry entry);

}  // namespace host
