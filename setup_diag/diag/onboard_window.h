// The On Board Diagnostics window, shared by the interactive screen and the
// /T run: the adapter layer writes its counters and headings into rows 12-17
// while it is open.
#pragma once
#include "setup_diag/ui/window.h"

extern Window onBoardWindow;
// F1 on the screen, and the help of the Run Diagnostics Menu's item.
extern Window onBoardHelpWindow;

// Writes node ID, medium, I/O base, interrupt and full-duplex mode of the
// board taken up into the window's text, so that they show when it opens.
void FillOnBoardValues();
