// The configuration screens the main menu reaches: view and set up the
// board's configuration, save it to and load it from a file.
#pragma once

void ViewCurrentConfiguration();
void SetUpNewConfiguration();
void SaveConfigurationToFile();
void LoadConfigurationFromFile();
