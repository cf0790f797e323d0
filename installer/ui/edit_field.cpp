/*
 * Edits a fixed-width, blank-padded stretch of the caller's buffer in place, redrawing it before
 * each key. Cancelling does not undo the changes, and no terminating zero is written.
 */
#include "installer/ui/edit_field.h"

#include "installer/ui/screen_toolkit.h"

namespace parvoset {
namespace {

// Closes the gap from the right and fills the last place with a blank, so the field keeps its
// width.
void DeleteAt(FieldState& field, int at) {
  const int last = field.start + field.width - 1;
  for (int i = at; i < last; ++i) field.buffer[i] = field.buffer[i + 1];
  field.buffer[last] = ' ';
}

}  // namespace

FieldOutcome ApplyFieldKey(FieldState& field, ConsoleKey key) {
  const int first = field.start;
  const int last = field.start + field.width - 1;
  int& p = field.position;
  if (key.typed) {
    // Shifts from the right end so that no character is overwritten before it is copied; the
    // field's last one drops out. At the last position nothing shifts and the key replaces the
    // character there.
    for (int i = last; i > p; --i) field.buffer[i] = field.buffer[i - 1];
    field.buffer[p] = static_cast<char>(key.value);
    if (p < last) ++p;
    return FieldOutcome::kEditing;
  }
  switch (key.value) {
    case kConBackspace:
      if (p > first) {
        --p;
        DeleteAt(field, p);
      }
      break;
    case kConDelete:
      DeleteAt(field, p);
      break;
    case kConLeft:
      if (p > first) --p;
      break;
    case kConRight:
      if (p < last) ++p;
      break;
    case kConEnter:
      return FieldOutcome::kAccepted;
    case kConEsc:
      return FieldOutcome::kCancelled;
    default:
      break;
  }
  return FieldOutcome::kEditing;
}

bool EditField(int row, int col, int start, int width, char* buffer) {
  CursorShape(true);
  FieldState field{buffer, start, width, start};
  for (;;) {
    WriteTextN(row, col, buffer + start, width, kAttrField);
    // The position is a buffer index, so the field's start is taken off to get the column.
    PlaceCursor(row, col + field.position - start);
    const FieldOutcome outcome = ApplyFieldKey(field, ReadConsoleKey());
    if (outcome == FieldOutcome::kEditing) continue;
    CursorShape(false);
    return outcome == FieldOutcome::kAccepted;
  }
}

}  // namespace parvoset
