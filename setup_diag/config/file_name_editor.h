// The one-line editor in which the save and load flows take a file name.
#pragma once
#include <cstdint>

#include "setup_diag/ui/window.h"

inline constexpr int16_t kEditAccepted = 0;
inline constexpr int16_t kEditCancelled = -1;

// Edits a field of `width` cells from (row, column), starting with the first
// `shown` characters of `buffer` and the cursor after them. Letters, digits,
// '.', ':' and '\' overwrite; Backspace, Delete, Left and Right edit; F1
// shows `help` over the ContinueBar. Enter copies the whole field (all
// `width` characters, trailing blanks included) into `buffer`, terminated,
// and gives kEditAccepted; Esc gives kEditCancelled and leaves `buffer` as it
// was. `buffer` holds at least width + 1 bytes. The caller shows the cursor.
int16_t EditFileName(int16_t column, int16_t row, int16_t width, char* buffer,
                     int16_t shown, Window& help);
