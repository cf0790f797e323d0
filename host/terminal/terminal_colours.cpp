#include "host/terminal/terminal_colours.h"

#include <array>

namespace host {
namespace {

// PC colour order (black, blue, green, cyan, red, magenta, brown, grey) to
// curses colour numbers (black, red, green, yellow, blue, magenta, cyan, white).
constexpr std::array<uint8_t, 8> kPcToCurses = {0, 4, 2, 6, 1, 5, 3, 7};

constexpr uint8_t kCursesBlack = 0;
constexpr uint8_t kCursesWhite = 7;

constexpr uint8_t kForegroundBits = 0x07;
constexpr uint8_t kIntensityBit = 0x08;
constexpr uint8_t kBlinkBit = 0x80;

uint8_t BackgroundBits(uint8_t attribute) { return (attribute >> 4) & 0x07; }

}  // namespace

CellLook ColourLook(uint8_t attribute, ColourDepth depth) {
  const bool bright = attribute & kIntensityBit;
  CellLook look{};
  look.blink = attribute & kBlinkBit;
  if (depth == ColourDepth::kNone) {
    // Light on dark unless the background is lit: then dark on light.
    look.foreground = kCursesWhite;
    look.background = kCursesBlack;
    look.bold = bright;
    look.reverse = BackgroundBits(attribute) != 0;
    return look;
  }
  look.foreground = kPcToCurses[attribute & kForegroundBits];
  look.background = kPcToCurses[BackgroundBits(attribute)];
  if (bright) {
    if (depth == ColourDepth::kSixteen) {
      look.foreground = static_cast<uint8_t>(look.foreground + 8);
    } else {
      look.bold = true;
    }
  }
  return look;
}

CellLook MonochromeLook(uint8_t attribute) {
  const uint8_t foreground = attribute & kForegroundBits;
  const uint8_t background = BackgroundBits(attribute);
  CellLook look{};
  look.foreground = kCursesWhite;
  look.background = kCursesBlack;
  look.bold = attribute & kIntensityBit;
  look.blink = attribute & kBlinkBit;
  if (foreground == 0) {
    // Black foreground: reverse video on a grey background, nothing at all
    // on any other.
    if (background == 7) {
      look.reverse = true;
    } else {
      look.hidden = true;
      look.bold = false;
      look.blink = false;
    }
  } else if (background == 7) {
    // Dark on light; grey on grey lights the whole cell.
    look.reverse = true;
    look.hidden = foreground == 7;
  } else if (foreground == 1) {
    look.underline = true;
  }
  return look;
}

CursorLook LookOfCursor(uint8_t startLine, uint8_t endLine) {
  constexpr uint8_t kCursorOffBit = 0x20;
  constexpr uint8_t kLineBits = 0x1F;
  if (startLine & kCursorOffBit) return CursorLook::kHidden;
  const int start = startLine & kLineBits;
  const int end = endLine & kLineBits;
  if (start > end) return CursorLook::kHidden;
  // The cell height the shape was written for: 8 lines (CGA), 14 (MDA/EGA)
  // or 16 (VGA). A cursor that fills half of it or more is a block.
  const int height = end < 8 ? 8 : (end < 14 ? 14 : 16);
  return 2 * (end - start + 1) >= height ? CursorLook::kBlock : CursorLook::kUnderline;
}

}  // namespace host
