/*
 * Draws the text screen pixel by pixel. DrawScreen turns each cell's attribute into a CellPaint,
 * through the palette or through the monochrome looks, and then applies the font's bits to that
 * paint. The pixel loop therefore does not depend on the screen mode.
 */
#include "host/screen/screen_picture.h"

#include <array>

#include "host/terminal/terminal_colours.h"

namespace host {
namespace {

constexpr std::array<Rgb, 16> kPalette = {{
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF},
}};

constexpr uint8_t kFirstLineDrawing = 0xC0;
constexpr uint8_t kLastLineDrawing = 0xDF;

// How one cell is drawn: its two colours, and whether its glyph shows, the
// whole cell is lit, or the underline row is lit.
struct CellPaint {
  Rgb foreground;
  Rgb background;
  bool glyph = true;
  bool underline = false;
};

// Bit 7 is masked away: 0x9E gives foreground 14 on background 1, just as 0x1E does.
CellPaint ColourPaint(uint8_t attribute) {
  return {kPalette[attribute & 0x0F], kPalette[(attribute >> 4) & 0x07]};
}

// The monochrome adapter's looks, as the terminal shows them too.
CellPaint MonochromePaint(uint8_t attribute) {
  const CellLook look = MonochromeLook(attribute);
  const Rgb lit = look.bold ? kMonoIntense : kMonoNormal;
  CellPaint paint{lit, kMonoOff};
  paint.underline = look.underline;
  // Reverse replaces the whole paint, so an underline set above is dropped.
  if (look.reverse) {
    // Dark on light; with hidden, grey on grey: a lit cell.
    paint = {kMonoOff, kMonoNormal};
    paint.glyph = !look.hidden;
  } else if (look.hidden) {
    // The glyph goes, but an underline still shows, because DrawScreen tests it separately.
    paint.glyph = false;
  }
  return paint;
}

}  // namespace

// The index wraps to 0-15, so no value reads outside the palette.
Rgb PcColour(int index) { return kPalette[index & 0x0F]; }

Picture DrawScreen(const uint8_t* cells, bool monochrome, const PcFont& font) {
  Picture picture;
  picture.width = kPictureWidth;
  picture.height = kPictureHeight;
  picture.pixels.resize(static_cast<size_t>(kPictureWidth) * kPictureHeight);
  for (int row = 0; row < 25; ++row) {
    for (int column = 0; column < 80; ++column) {
      const uint8_t code = cells[(row * 80 + column) * 2];
      const uint8_t attribute = cells[(row * 80 + column) * 2 + 1];
      const CellPaint paint = monochrome ? MonochromePaint(attribute) : ColourPaint(attribute);
      const bool ninthRepeats = code >= kFirstLineDrawing && code <= kLastLineDrawing;
      for (int y = 0; y < kCellHeight; ++y) {
        const uint8_t bits = paint.glyph ? font.glyphs[code][y] : 0;
        const bool underlined = paint.underline && y == kUnderlineRow;
        // Start of the cell's pixel row: row 1, column 2, y 3 gives (16 + 3) * 720 + 18 = 13698.
        Rgb* line = &picture.pixels[static_cast<size_t>(row * kCellHeight + y) * kPictureWidth +
                                    column * kCellWidth];
        for (int x = 0; x < kCellWidth; ++x) {
          // The font has eight columns. For x = 8 the source is column 7 for a line-drawing code,
          // which joins horizontal lines across cells, else -1 for background.
          const int source = x < kGlyphWidth ? x : (ninthRepeats ? kGlyphWidth - 1 : -1);
          // The underline lights all nine columns; the source test comes before the shift, which
          // must not get -1.
          const bool on = underlined || (source >= 0 && (bits & (0x80 >> source)) != 0);
          line[x] = on ? paint.foreground : paint.background;
        }
      }
    }
  }
  return picture;
}

}  // namespace host
