// Topic 1: Parvolin, started in its installer mode, on the same machine.
#include "installer/dos/command_line.h"
#include "installer/shell/topics.h"

namespace parvoset {

void LaunchBoardSetup() { RunCommandLine("Parvolin X"); }

}  // namespace parvoset
