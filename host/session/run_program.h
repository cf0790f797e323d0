// Runs a DOS program's entry on the virtual PC that the host's options or
// the environment select (--machine or PARVO_MACHINE, --state or
// PARVO_STATE), in the terminal or, with a key script, headless in virtual
// time; --help and --version answer without a run. Returns the host
// process's exit status.
#pragma once

namespace host {

using ProgramEntry = int (*)(int argc, char** argv);

int RunDosProgram(int argc, char** argv, const char* programName,
                  ProgramEntry entry);

}  // namespace host
