// The built-in font: each code page 437 code has its own glyph in code order
// (a table shifted by one, or glyphs taken by Unicode value, would show here),
// and the block and line codes the screens are made of have their shapes.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <map>

#include "host/screen/pc_font.h"

namespace host {
namespace {

using Rows = std::array<uint8_t, kGlyphHeight>;

Rows Filled(uint8_t top, uint8_t bottom) {
  Rows rows{};
  for (int y = 0; y < kGlyphHeight; ++y) rows[y] = y < kGlyphHeight / 2 ? top : bottom;
  return rows;
}

TEST(BuiltInFont, TheBlocksOfCodePage437HaveTheirShapes) {
  struct Case {
    uint8_t code;
    Rows rows;
  };
  const Case cases[] = {
      {0x00, Filled(0x00, 0x00)},  // blank, as the PC shows NUL
      {0x20, Filled(0x00, 0x00)},
      {0xFF, Filled(0x00, 0x00)},  // no-break space
      {0xDB, Filled(0xFF, 0xFF)},  // full block
      {0xDC, Filled(0x00, 0xFF)},  // lower half
      {0xDF, Filled(0xFF, 0x00)},  // upper half
      {0xDD, Filled(0xF0, 0xF0)},  // left half
      {0xDE, Filled(0x0F, 0x0F)},  // right half
  };
  for (const Case& c : cases) {
    EXPECT_EQ(BuiltInFont().glyphs[c.code], c.rows) << std::hex << int(c.code);
  }
}

TEST(BuiltInFont, LinesReachTheEdgesTheyJoin) {
  struct Case {
    uint8_t code;
    bool left, right, top, bottom;
  };
  const Case cases[] = {
      {0xC4, true, true, false, false},  // ─
      {0xB3, false, false, true, true},  // │
      {0xDA, false, true, false, true},  // ┌
      {0xD9, true, false, true, false},  // ┘
      {0xC5, true, true, true, true},    // ┼
      {0xCD, true, true, false, false},  // ═
      {0xBA, false, false, true, true},  // ║
      {0xC9, false, true, false, true},  // ╔
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << int(c.code));
    const Rows& rows = BuiltInFont().glyphs[c.code];
    bool left = false;
    bool right = false;
    for (uint8_t row : rows) {
      left = left || (row & 0x80) != 0;
      right = right || (row & 0x01) != 0;
    }
    EXPECT_EQ(left, c.left);
    EXPECT_EQ(right, c.right);
    EXPECT_EQ(rows.front() != 0, c.top);
    EXPECT_EQ(rows.back() != 0, c.bottom);
  }
}

TEST(BuiltInFont, EveryCodeButTheBlanksHasAGlyphOfItsOwn) {
  std::map<Rows, int> firstWith;
  for (int code = 0; code < 256; ++code) {
    const Rows& rows = BuiltInFont().glyphs[code];
    if (code == 0x00 || code == 0x20 || code == 0xFF) continue;
    EXPECT_NE(rows, Filled(0, 0)) << std::hex << code << " is blank";
    const auto [at, fresh] = firstWith.emplace(rows, code);
    EXPECT_TRUE(fresh) << std::hex << code << " looks like " << at->second;
  }
}

}  // namespace
}  // namespace host
