// An 8 x 16 PC console font read from a PSF file (version 1 or 2, gzipped or
// not), as the glyphs of the 256 code page 437 characters.
#pragma once
#include <array>
#include <cstdint>
#include <string>

namespace host {

inline constexpr int kGlyphWidth = 8;
inline constexpr int kGlyphHeight = 16;

struct PcFont {
  // glyphs[code][row]: bit 7 is the leftmost pixel.
  std::array<std::array<uint8_t, kGlyphHeight>, 256> glyphs{};
};

// The console font the pictures are drawn with (console-data's VGA font,
// which holds every code page 437 glyph in code order).
std::string DefaultConsoleFont();

// Reads an 8 x 16 font. A font with a Unicode table gives each code the
// glyph of the character code page 437 shows for it (code 0 as a blank);
// without one, glyph n is code n. False with a one-line *problem when the
// file cannot be read, is not a PSF font, is not 8 x 16, or lacks a glyph.
bool LoadPcFont(const std::string& path, PcFont* font, std::string* problem);

}  // namespace host
