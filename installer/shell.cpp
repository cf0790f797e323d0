// Placeholder until the installer shell lands.
#include "installer/program_entry.h"

int ParvosetMain(int, char**) { return 0; }
