// The 80 x 25 text screen as a picture, as a VGA shows it: 720 x 400
// pixels, cells of 9 x 16 drawn with an 8 x 16 PC font.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "host/screen/pc_font.h"

namespace host {

inline constexpr int kCellWidth = 9;
inline constexpr int kCellHeight = kGlyphHeight;
inline constexpr int kPictureWidth = 80 * kCellWidth;    // 720
inline constexpr int kPictureHeight = 25 * kCellHeight;  // 400
// The pixel row of a cell that the monochrome underline lights.
inline constexpr int kUnderlineRow = kCellHeight - 1;

struct Rgb {
  uint8_t red, green, blue;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

struct Picture {
  int width = 0;
  int height = 0;
  std::vector<Rgb> pixels;  // row after row
  Rgb At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// The 16 colours of the colour adapter (black, blue, green, cyan, red,
// magenta, brown, light grey, then their bright forms).
Rgb PcColour(int index);
// The three levels of the monochrome screen.
inline constexpr Rgb kMonoOff = {0x00, 0x00, 0x00};
inline constexpr Rgb kMonoNormal = {0xAA, 0xAA, 0xAA};
inline constexpr Rgb kMonoIntense = {0xFF, 0xFF, 0xFF};

// Draws the 4000 bytes of cells (character, attribute). Colour: bits 0-3
// foreground, 4-6 background; blink (bit 7) shows steady, the text lit.
// Monochrome (video mode 7): the looks of the monochrome adapter (normal,
// intense, underline, reverse, invisible), blinking steady too. The ninth
// column of a cell repeats the eighth for the line-drawing codes C0h-DFh and
// is background for all others. The cursor is not drawn.
Picture DrawScreen(const uint8_t* cells, bool monochrome, const PcFont& font);

}  // namespace host
