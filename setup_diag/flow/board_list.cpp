// Board list: stand-in until the list lands.
#include "setup_diag/flow/board_list.h"

#include "setup_diag/flow/program_exit.h"

void SelectBoard() { QuitProgram(); }
