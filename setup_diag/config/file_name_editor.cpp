/*
 * Edits a file name directly on the screen: the video cells are the working copy, read back
 * through the cursor. The caller's buffer is read once to fill the field and written once on
 * Enter, which is why Esc leaves it unchanged. Since reading or writing a cell moves the cursor,
 * the key loop puts it back at the current position after each key it handles.
 */
#include "setup_diag/config/file_name_editor.h"

#include "platform/platform.h"
#include "setup_diag/ui/hotkey_bars.h"
#include "setup_diag/ui/keys.h"
#include "setup_diag/ui/message_box.h"
#include "setup_diag/ui/text_screen.h"

namespace {

constexpr uint8_t kFieldAttr = 0x70;
constexpr uint8_t kPage = 0;
constexpr uint8_t kCharBackspace = 0x08;
constexpr uint8_t kScanDelete = 0x53;
constexpr char kBell = '\a';

struct Field {
  int16_t row;
  int16_t column;
  int16_t width;
};

// Other characters, the blank included, are ignored without a bell. Blanks in the field come from
// the initial fill or from deletions.
bool IsFileNameChar(uint8_t c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
         (c >= '0' && c <= '9') || c == '.' || c == ':' || c == '\\';
}

void MoveCursor(const Field& field, int16_t position) {
  SetCursorPosition(static_cast<uint8_t>(field.row),
                    static_cast<uint8_t>(field.column + position), kPage);
}

uint8_t FieldCharAt(const Field& field, int16_t position) {
  MoveCursor(field, position);
  return static_cast<uint8_t>(platform::GetVideo().ReadCharAttrAtCursor(kPage) & 0xFF);
}

void PutFieldChar(const Field& field, int16_t position, uint8_t character) {
  MoveCursor(field, position);
  WriteCharAtCursor(kPage, character);
}

// Sets the colour of each cell once; later edits write characters without giving an attribute.
void FillField(const Field& field, const char* buffer, int16_t shown) {
  for (int16_t i = 0; i < field.width; ++i) {
    const uint8_t c = i < shown ? static_cast<uint8_t>(buffer[i]) : ' ';
    MoveCursor(field, i);
    WriteCharAttrAtCursor(kPage, c, kFieldAttr);
  }
}

// Removes the character at `position`; the rest of the field closes up and
// its last cell becomes blank. A cursor just past the field has nothing
// under it to remove, so the field stays as it is.
void DeleteAt(const Field& field, int16_t position) {
  if (position >= field.width) return;
  // Works left to right, so each cell is read before it is overwritten. In a five-cell field
  // "ABCDE", deleting at position 1 gives "ACDE" and a blank.
  for (int16_t i = position; i < field.width - 1; ++i) {
    PutFieldChar(field, i, FieldCharAt(field, static_cast<int16_t>(i + 1)));
  }
  PutFieldChar(field, static_cast<int16_t>(field.width - 1), ' ');
}

void ShowHelp(Window& help) {
  HideCursor();
  ShowMessageWithBar(help, ContinueBar);
  RestoreCursor();
}

void RingBell() { platform::GetProcess().WriteStandardOutput(&kBell, 1); }

}  // namespace

int16_t EditFileName(int16_t column, int16_t row, int16_t width, char* buffer,
                     int16_t shown, Window& help) {
  const Field field{row, column, width};
  if (shown < 0) shown = 0;
  // Keeps the fill from reading more of the buffer than the field can show.
  if (shown > width) shown = width;
  FillField(field, buffer, shown);
  int16_t position = shown;
  MoveCursor(field, position);

  for (;;) {
    const KeyCode key = WaitAndReadKey();
    // Keys such as the arrows and F1 are told apart by scan code, so they are handled before the
    // character is looked at.
    if (IsExtendedKey(key)) {
      switch (KeyScan(key)) {
        case kScanLeft:
          if (position > 0) --position;
          break;
        case kScanRight:
          // The position may equal width, one cell past the field; typing there rings the bell,
          // and Backspace from there removes the last character.
          if (position < width) ++position;
          break;
        case kScanDelete:
          DeleteAt(field, position);
          break;
        case kScanF1:
          ShowHelp(help);
          break;
        default:
          break;
      }
      MoveCursor(field, position);
      continue;
    }
    const uint8_t character = KeyChar(key);
    if (character == kCharEsc) return kEditCancelled;
    if (character == kCharEnter) break;
    if (character == kCharBackspace) {
      if (position > 0) {
        --position;
        DeleteAt(field, position);
      }
    } else if (IsFileNameChar(character)) {
      if (position < width) {
        PutFieldChar(field, position, character);
        ++position;
      } else {
        RingBell();
      }
    }
    MoveCursor(field, position);
  }

  // The name exists only on the screen at this point, so the file-name window must stay open until
  // this copy is done.
  for (int16_t i = 0; i < width; ++i) {
    buffer[i] = static_cast<char>(FieldCharAt(field, i));
  }
  buffer[width] = '\0';
  MoveCursor(field, position);
  return kEditAccepted;
}
