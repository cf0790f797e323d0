// How a PC text attribute looks on a curses terminal: colours of the colour
// adapter, or the four looks of the monochrome adapter.
#pragma once
#include <cstdint>

namespace host {

// What the terminal can show.
enum class ColourDepth : uint8_t {
  kNone,     // no colours: intensity and reverse only
  kEight,    // 8 colours: bright foregrounds through bold
  kSixteen,  // 16 colours: bright foregrounds as colours 8-15
};

// The look of a cell. Colours are curses colour numbers (COLOR_BLACK ...,
// +8 for the bright ones).
struct CellLook {
  uint8_t foreground;
  uint8_t background;
  bool bold;
  bool blink;
  bool underline;
  bool reverse;
  bool hidden;  // shows as a blank whatever the character

  friend bool operator==(const CellLook&, const CellLook&) = default;
};

// The look of an attribute on the colour screen (video modes 2 and 3): bits
// 0-3 foreground, 4-6 background, 7 blink.
CellLook ColourLook(uint8_t attribute, ColourDepth depth);
// The look of an attribute on the monochrome screen (video mode 7).
CellLook MonochromeLook(uint8_t attribute);

enum class CursorLook : uint8_t { kHidden, kUnderline, kBlock };

// The look of the BIOS cursor shape (start and end scan line).
CursorLook LookOfCursor(uint8_t startLine, uint8_t endLine);

}  // namespace host
