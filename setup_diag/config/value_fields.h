// Configuration values written into the text blocks of the windows that show
// them, before the windows are drawn, so they appear as part of the window.
#pragma once

#include "setup_diag/config/board_config.h"

// Screen column where every configuration value field starts.
inline constexpr int kValueFieldColumn = 42;

// Copies `text` to `cell`, padded with blanks to `width` cells (no
// terminator: the cells are part of a window's text).
void PutValueField(char* cell, const char* text, int width);

// The medium type (set-up texts), full-duplex mode and boot ROM size on
// three consecutive rows, from `firstCell`, in a block `columns` wide: the
// set-up menu and the file confirmation windows show them this way.
void PutSetupValues(char* firstCell, int columns, const BoardConfig& config);
