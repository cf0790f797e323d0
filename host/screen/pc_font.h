// The 8 x 16 PC font the screen pictures are drawn with: the glyphs of the
// 256 code page 437 characters, built into the programs (host/screen/pc_font.cpp,
// written by scripts/make-font), so that a picture is the same on every
// machine.
#pragma once
#include <array>
#include <cstdint>

namespace host {

inline constexpr int kGlyphWidth = 8;
inline constexpr int kGlyphHeight = 16;

struct PcFont {
  // glyphs[code][row]: bit 7 is the leftmost pixel.
  std::array<std::array<uint8_t, kGlyphHeight>, 256> glyphs{};
};

const PcFont& BuiltInFont();

}  // namespace host
