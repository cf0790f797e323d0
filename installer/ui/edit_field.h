// The one-line insert-mode editor of the target directory.
#pragma once

#include "installer/ui/keys.h"

namespace parvoset {

struct FieldState {
  char* buffer;
  int start;     // first buffer character of the field
  int width;     // field characters
  int position;  // edit position p, from start to start + width - 1
};

enum class FieldOutcome { kEditing, kAccepted, kCancelled };

// Applies one console key to the field's buffer and position.
FieldOutcome ApplyFieldKey(FieldState& field, ConsoleKey key);

// Edits buffer characters start to start + width - 1 at (row, col); true
// for Enter, false for Esc. The cursor shows while the field takes input.
bool EditField(int row, int col, int start, int width, char* buffer);

}  // namespace parvoset
