// The windows of the save and load flows: file-name windows, their status
// lines and help, the confirmation windows and the wrong-file warnings.
#pragma once

#include "setup_diag/ui/window.h"

// The windows one flow shows, in the order it opens them.
struct FileFlowWindows {
  Window* nameWindow;     // "Enter File Name To ... :"
  Window* nameLine;       // status line while the name is typed
  Window* help;           // F1 in the editor
  Window* confirmWindow;  // " Current Configuration " with the value fields
  Window* confirmLine;    // status line of the confirmation
  Window* wrongFile;      // " Wrong LAN Board Config File Warning "
  // First value cell (medium type, row 6, column 42) of the confirmation
  // window's text; full duplex and boot ROM size follow on rows 7 and 8.
  char* confirmValues;
};

extern const FileFlowWindows saveFlowWindows;
extern const FileFlowWindows loadFlowWindows;

// Width of a row of the confirmation windows' text.
inline constexpr int kConfirmColumns = 64;
