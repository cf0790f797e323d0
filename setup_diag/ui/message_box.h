// Message boxes and the Yes/No dialog. All are modal and leave the screen as
// it was under their windows.
#pragma once
#include <cstdint>

#include "setup_diag/ui/window.h"

// Opens the window and the MessageContinueBar, waits for Space or Esc (every
// other key is read and lost), closes the window, then the bar.
void ShowMessage(Window& window);
// The same with a bar of the caller's choice (ExitBar, ContinueBar).
void ShowMessageWithBar(Window& window, Window& bar);

// Opens the window and the YesNoBar and lets the user move between the Yes
// button (5 cells from yesRow/yesColumn) and the No button (4 cells from
// noRow/noColumn) with Y/y/Left and N/n/Right. Returns 'Y' only for Enter
// while Yes is selected; Enter on No and Esc give 'N'.
char AskYesNo(Window& window, int16_t yesRow, int16_t yesColumn, int16_t noRow,
              int16_t noColumn);
