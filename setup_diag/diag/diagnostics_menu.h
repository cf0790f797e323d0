// The Run Diagnostics menu the main menu reaches.
#pragma once

void RunDiagnosticsMenu();
