/*
 * Draws text, filled areas and frames by writing character and attribute bytes directly into
 * text-mode video memory, and uses the platform's video service for scrolling and the cursor.
 * SelectTextBuffer has to run first, because the cell routines share the pointer it sets and do
 * nothing while it is null. Coordinates are zero-based, row before column, and cells outside the
 * 80 x 25 screen are skipped one by one, so a shape that crosses an edge is clipped.
 */
#include "installer/ui/screen_toolkit.h"

#include "platform/platform.h"

namespace parvoset {
namespace {

uint8_t* textBuffer = nullptr;

// Frame characters in the order top-left, top-right, bottom-left,
// bottom-right, horizontal, vertical, left tee, right tee.
struct FrameChars {
  uint8_t topLeft, topRight, bottomLeft, bottomRight, horizontal, vertical,
      leftTee, rightTee;
};
constexpr FrameChars kFrameTable[2] = {
    {0xC9, 0xBB, 0xC8, 0xBC, 0xCD, 0xBA, 0xCC, 0xB9},
    {0xDA, 0xBF, 0xC0, 0xD9, 0xC4, 0xB3, 0xC3, 0xB4},
};

bool OnScreen(int row, int col) {
  return row >= 0 && row < kScreenRows && col >= 0 && col < kScreenColumns;
}

// Cells off the screen are dropped rather than written past the buffer.
void PutCell(int row, int col, uint8_t character, uint8_t attr) {
  if (textBuffer == nullptr || !OnScreen(row, col)) return;
  // A cell is two bytes, the character and then its attribute: row 10, column 16 starts at byte
  // (10 * 80 + 16) * 2 = 1632.
  uint8_t* cell = textBuffer + (row * kScreenColumns + col) * 2;
  cell[0] = character;
  if (attr != 0) cell[1] = attr;
}

// Leaves the attribute byte alone, so the corners and tees keep the colour DrawFrame has just
// given their cells.
void PutChar(int row, int col, uint8_t character) {
  if (textBuffer == nullptr || !OnScreen(row, col)) return;
  textBuffer[(row * kScreenColumns + col) * 2] = character;
}

}  // namespace

void SelectTextBuffer() {
  platform::Video& video = platform::GetVideo();
  const uint16_t segment = video.GetVideoMode() == 7 ? 0xB000 : 0xB800;
  textBuffer = video.TextMemory(segment);
}

void FillCells(int row, int col, int rows, int cols, uint8_t character,
               uint8_t attr) {
  for (int r = row; r < row + rows; ++r) {
    for (int c = col; c < col + cols; ++c) {
      if (textBuffer == nullptr || !OnScreen(r, c)) continue;
      uint8_t* cell = textBuffer + (r * kScreenColumns + c) * 2;
      cell[0] = character;
      // Unlike PutCell, an attribute of 0 is stored here as it is.
      cell[1] = attr;
    }
  }
}

void DrawFrame(int row, int col, int height, int width, FrameStyle style,
               bool separator, uint8_t attr) {
  const FrameChars& chars = kFrameTable[style == kFrameSingle ? 1 : 0];
  // Both edges are inclusive: column 15 with width 50 ends at column 64, and row 7 with height 14
  // ends at row 20.
  const int right = col + width - 1;
  const int bottom = row + height - 1;
  for (int i = 0; i < height; ++i) {
    // The top, bottom and separator rows are drawn across the full width; other rows get only
    // their two edge cells, so the interior keeps what it held.
    if (i == 0 || i == height - 1 || (i == 2 && separator)) {
      for (int c = col; c <= right; ++c) {
        FillCells(row + i, c, 1, 1, chars.horizontal, attr);
      }
    } else {
      FillCells(row + i, col, 1, 1, chars.vertical, attr);
      FillCells(row + i, right, 1, 1, chars.vertical, attr);
    }
  }
  // Corners and tees come last because they replace the ends of the lines drawn above.
  PutChar(row, col, chars.topLeft);
  PutChar(row, right, chars.topRight);
  if (separator) {
    PutChar(row + 2, col, chars.leftTee);
    PutChar(row + 2, right, chars.rightTee);
  }
  PutChar(bottom, col, chars.bottomLeft);
  PutChar(bottom, right, chars.bottomRight);
}

void WriteText(int row, int col, const char* text, uint8_t attr) {
  for (int i = 0; text[i] != '\0'; ++i) {
    PutCell(row, col + i, static_cast<uint8_t>(text[i]), attr);
  }
}

void WriteTextN(int row, int col, const char* text, int max, uint8_t attr) {
  for (int i = 0; i < max && text[i] != '\0'; ++i) {
    PutCell(row, col + i, static_cast<uint8_t>(text[i]), attr);
  }
}

void ScrollClear(uint8_t attr) {
  platform::Video& video = platform::GetVideo();
  // Scrolling by 0 lines is the BIOS request to blank the whole window. Its corners are inclusive,
  // hence 24 and 79.
  video.ScrollUp(0, attr, 0, 0, kScreenRows - 1, kScreenColumns - 1);
  video.SetCursorPosition(0, 0, 0);
}

void PlaceCursor(int row, int col) {
  platform::GetVideo().SetCursorPosition(0, static_cast<uint8_t>(row),
                                         static_cast<uint8_t>(col));
}

void CursorShape(bool visible) {
  if (visible) {
    platform::GetVideo().SetCursorShape(0x0A, 0x0B);
  } else {
    // A start line below the end line hides the cursor.
    platform::GetVideo().SetCursorShape(0x0F, 0x00);
  }
}

uint8_t CellAttr(int row, int col) {
  // 0 is also a possible attribute, so the result alone doesn't tell an off-screen cell from a
  // real one.
  if (textBuffer == nullptr || !OnScreen(row, col)) return 0;
  return textBuffer[(row * kScreenColumns + col) * 2 + 1];
}

void SetCellAttr(int row, int col, uint8_t attr) {
  if (textBuffer == nullptr || !OnScreen(row, col)) return;
  textBuffer[(row * kScreenColumns + col) * 2 + 1] = attr;
}

}  // namespace parvoset
