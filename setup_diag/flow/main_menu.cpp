// Main menu: stand-in until the menu lands.
#include "setup_diag/flow/main_menu.h"

void RunMainMenu() {}
bool ConfirmExit() { return false; }
