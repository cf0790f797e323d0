// BIOS video service (int 10h) and the text video memory it manages.
#pragma once
#include <cstdint>

namespace platform {

struct CursorState {
  uint8_t startLine;  // cursor shape, start scan line (bit 5 set: cursor off)
  uint8_t endLine;    // cursor shape, end scan line
  uint8_t row;
  uint8_t column;
};

class Video {
 public:
  virtual ~Video() = default;

  // Text memory of a segment (B800h colour, B000h monochrome): 80 x 25 cells
  // of two bytes (character, attribute), row after row. Program code writes
  // it directly; the front end shows what it holds. Returns nullptr for a
  // segment that holds no text memory.
  virtual uint8_t* TextMemory(uint16_t segment) = 0;

  // int 10h function 0Fh: current video mode (AL).
  virtual uint8_t GetVideoMode() = 0;
  // Function 01h: cursor shape.
  virtual void SetCursorShape(uint8_t startLine, uint8_t endLine) = 0;
  // Function 02h: cursor position on a display page.
  virtual void SetCursorPosition(uint8_t page, uint8_t row, uint8_t column) = 0;
  // Function 03h: cursor shape and position of a page.
  virtual CursorState GetCursor(uint8_t page) = 0;
  // Function 06h: scroll the window up by `lines` (0 clears it), filling
  // with blanks of `attribute`.
  virtual void ScrollUp(uint8_t lines, uint8_t attribute, uint8_t top,
                        uint8_t left, uint8_t bottom, uint8_t right) = 0;
  // Function 08h: character (low byte) and attribute (high byte) at the cursor.
  virtual uint16_t ReadCharAttrAtCursor(uint8_t page) = 0;
  // Function 09h: write character and attribute `count` times from the
  // cursor; the cursor does not move.
  virtual void WriteCharAttr(uint8_t page, uint8_t character, uint8_t attribute,
                             uint16_t count) = 0;
  // Function 0Ah: write character `count` times, keeping the attributes.
  virtual void WriteChar(uint8_t page, uint8_t character, uint16_t count) = 0;
};

}  // namespace platform
