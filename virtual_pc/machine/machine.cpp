// Placeholder until the machine assembly lands.
#include "virtual_pc/machine/machine.h"
