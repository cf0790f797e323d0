// Stand-ins until the configuration screens land: each returns at once, so
// the main menu only closes and redraws its item windows.
#include "setup_diag/config/config_screens.h"

void ViewCurrentConfiguration() {}
void SetUpNewConfiguration() {}
void SaveConfigurationToFile() {}
void LoadConfigurationFromFile() {}
