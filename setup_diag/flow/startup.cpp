// Placeholder until start-up lands.
#include "setup_diag/flow/program_entry.h"

int ParvolinMain(int, char**) { return 0; }
