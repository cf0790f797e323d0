/*
 * Checks the translation of PC screen attributes and cursor shapes into what a curses terminal can
 * show. Rows of a table pass through a parameterised fixture to ColourLook, MonochromeLook or
 * LookOfCursor, and the result is compared with the look written in the row. Colour rows also
 * carry a colour depth, because the same attribute byte has to be shown differently with sixteen,
 * eight or no colours. The printers and name makers serve the test output, so that a failure shows
 * the attribute or cursor lines at fault.
 */
#include "host/terminal/terminal_colours.h"

#include <curses.h>
#include <gtest/gtest.h>

#include <ostream>
#include "tests/support/case_names.h"

namespace host {

// Lives in namespace host beside CellLook, outside the unnamed namespace, because GoogleTest finds
// printers by argument-dependent lookup. The colours go through int, since a uint8_t would be
// written as a character.
void PrintTo(const CellLook& look, std::ostream* out) {
  *out << "fg " << int(look.foreground) << " bg " << int(look.background)
       << (look.bold ? " bold" : "") << (look.blink ? " blink" : "")
       << (look.underline ? " underline" : "") << (look.reverse ? " reverse" : "")
       << (look.hidden ? " hidden" : "");
}

namespace {

// The cases of a table differ in their attribute byte.
template <class Case>
struct AttributeName {
  // GoogleTest wants names unique within one instantiation, so an attribute may stand once per
  // table. 0x07 can appear in several tables because each has its own prefix.
  std::string operator()(const testing::TestParamInfo<Case>& param) const {
    return "Attribute" + testing_support::Hex(param.param.attribute);
  }
};

struct LookCase {
  uint8_t attribute;
  ColourDepth depth;
  CellLook look;
};

void PrintTo(const LookCase& c, std::ostream* out) {
  *out << "attribute " << std::hex << int(c.attribute) << " depth " << int(c.depth);
}

// Leaves the last three flags of the look false; rows that expect reverse video spell out the
// whole look instead.
CellLook Colours(uint8_t foreground, uint8_t background, bool bold = false, bool blink = false) {
  return {foreground, background, bold, blink, false, false, false};
}

class ColourLookTest : public testing::TestWithParam<LookCase> {};

TEST_P(ColourLookTest, MatchesTheColourAdapter) {
  EXPECT_EQ(ColourLook(GetParam().attribute, GetParam().depth), GetParam().look);
}

// The low four bits choose the foreground, bits 4 to 6 the background, and bit 7 blinking rather
// than a bright background. 0x8C is thus blinking bright red (4 + 8) on black. PC and curses
// number red and blue the other way round, so the rows use curses names. Brightness is 8 added to
// the colour number, and bold stays false.
INSTANTIATE_TEST_SUITE_P(
    SixteenColours, ColourLookTest,
    testing::Values(
        LookCase{0x07, ColourDepth::kSixteen, Colours(COLOR_WHITE, COLOR_BLACK)},
        LookCase{0x1F, ColourDepth::kSixteen, Colours(COLOR_WHITE + 8, COLOR_BLUE)},
        LookCase{0x4E, ColourDepth::kSixteen, Colours(COLOR_YELLOW + 8, COLOR_RED)},
        LookCase{0x06, ColourDepth::kSixteen, Colours(COLOR_YELLOW, COLOR_BLACK)},  // brown
        LookCase{0x31, ColourDepth::kSixteen, Colours(COLOR_BLUE, COLOR_CYAN)},
        LookCase{0x52, ColourDepth::kSixteen, Colours(COLOR_GREEN, COLOR_MAGENTA)},
        LookCase{0x70, ColourDepth::kSixteen, Colours(COLOR_BLACK, COLOR_WHITE)},
        LookCase{0x08, ColourDepth::kSixteen, Colours(COLOR_BLACK + 8, COLOR_BLACK)},
        LookCase{0x8C, ColourDepth::kSixteen, Colours(COLOR_RED + 8, COLOR_BLACK, false, true)},
        LookCase{0xF0, ColourDepth::kSixteen, Colours(COLOR_BLACK, COLOR_WHITE, false, true)}),
    AttributeName<LookCase>());

// With eight colours there is no bright half of the palette, so bit 3 turns into bold. 0x9B splits
// into blink, background 1 (blue), and foreground 3 (cyan) with the bright bit, giving bold cyan
// on blue.
INSTANTIATE_TEST_SUITE_P(
    EightColours, ColourLookTest,
    testing::Values(
        LookCase{0x07, ColourDepth::kEight, Colours(COLOR_WHITE, COLOR_BLACK)},
        LookCase{0x1F, ColourDepth::kEight, Colours(COLOR_WHITE, COLOR_BLUE, true)},
        LookCase{0x4E, ColourDepth::kEight, Colours(COLOR_YELLOW, COLOR_RED, true)},
        LookCase{0x08, ColourDepth::kEight, Colours(COLOR_BLACK, COLOR_BLACK, true)},
        LookCase{0x9B, ColourDepth::kEight, Colours(COLOR_CYAN, COLOR_BLUE, true, true)}),
    AttributeName<LookCase>());

// Without colours the look stays white on black, and a background other than black shows as
// reverse video. 0x1F keeps its bold from bit 3 and gains reverse from its blue background.
INSTANTIATE_TEST_SUITE_P(
    NoColours, ColourLookTest,
    testing::Values(
        LookCase{0x07, ColourDepth::kNone, Colours(COLOR_WHITE, COLOR_BLACK)},
        LookCase{0x0F, ColourDepth::kNone, Colours(COLOR_WHITE, COLOR_BLACK, true)},
        LookCase{0x1F, ColourDepth::kNone, {COLOR_WHITE, COLOR_BLACK, true, false, false, true, false}},
        LookCase{0x70, ColourDepth::kNone, {COLOR_WHITE, COLOR_BLACK, false, false, false, true, false}}),
    AttributeName<LookCase>());

struct MonochromeCase {
  uint8_t attribute;
  bool bold, blink, underline, reverse, hidden;
};

void PrintTo(const MonochromeCase& c, std::ostream* out) {
  *out << "attribute " << std::hex << int(c.attribute);
}

class MonochromeLookTest : public testing::TestWithParam<MonochromeCase> {};

// The flags are compared one at a time, so a failure names the flag that differs.
TEST_P(MonochromeLookTest, MatchesTheMonochromeAdapter) {
  const MonochromeCase& c = GetParam();
  const CellLook look = MonochromeLook(c.attribute);
  EXPECT_EQ(look.bold, c.bold);
  EXPECT_EQ(look.blink, c.blink);
  EXPECT_EQ(look.underline, c.underline);
  EXPECT_EQ(look.reverse, c.reverse);
  EXPECT_EQ(look.hidden, c.hidden);
  // The adapter has one colour: light on dark, reversed where it says so.
  EXPECT_EQ(look.foreground, COLOR_WHITE);
  EXPECT_EQ(look.background, COLOR_BLACK);
}

// Reverse needs bits 4 to 6 all set, as in 0x70 and 0x78. Underline needs a foreground of 1 in the
// low three bits without reverse, so 0x01 and 0x09 have it but 0x71 does not. A hidden cell drops
// bold and blink: 0x88 has both bits set and expects neither.
INSTANTIATE_TEST_SUITE_P(
    Attributes, MonochromeLookTest,
    testing::Values(
        //              attr  bold   blink  under  rev    hidden
        MonochromeCase{0x07, false, false, false, false, false},  // normal
        MonochromeCase{0x0F, true, false, false, false, false},   // intense
        MonochromeCase{0x70, false, false, false, true, false},   // reverse
        MonochromeCase{0x01, false, false, true, false, false},   // underline
        MonochromeCase{0x09, true, false, true, false, false},    // intense underline
        MonochromeCase{0x00, false, false, false, false, true},   // invisible
        MonochromeCase{0x08, false, false, false, false, true},
        MonochromeCase{0x80, false, false, false, false, true},
        MonochromeCase{0x88, false, false, false, false, true},
        MonochromeCase{0x87, false, true, false, false, false},   // blinking
        MonochromeCase{0xF0, false, true, false, true, false},    // blinking reverse
        MonochromeCase{0x78, true, false, false, true, false},
        MonochromeCase{0x71, false, false, false, true, false},   // dark on light
        MonochromeCase{0x77, false, false, false, true, true},    // lit cell
        MonochromeCase{0x1F, true, false, false, false, false},   // colour attribute: normal
        MonochromeCase{0x30, false, false, false, false, true}),
    AttributeName<MonochromeCase>());

struct CursorCase {
  uint8_t start, end;
  CursorLook look;
};

void PrintTo(const CursorCase& c, std::ostream* out) {
  *out << "lines " << int(c.start) << "-" << int(c.end);
}

class CursorLookTest : public testing::TestWithParam<CursorCase> {};

TEST_P(CursorLookTest, FollowsTheBiosCursorShape) {
  EXPECT_EQ(LookOfCursor(GetParam().start, GetParam().end), GetParam().look);
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, CursorLookTest,
    testing::Values(CursorCase{0x0D, 0x0E, CursorLook::kUnderline},  // the programs' normal cursor
                    CursorCase{0x06, 0x07, CursorLook::kUnderline},  // CGA underline
                    CursorCase{0x0B, 0x0C, CursorLook::kUnderline},  // MDA underline
                    CursorCase{0x00, 0x07, CursorLook::kBlock},
                    CursorCase{0x00, 0x0F, CursorLook::kBlock},
                    CursorCase{0x04, 0x07, CursorLook::kBlock},      // half height
                    CursorCase{0x20, 0x00, CursorLook::kHidden},     // start line bit 5
                    CursorCase{0x2D, 0x0E, CursorLook::kHidden},
                    CursorCase{0x0E, 0x0D, CursorLook::kHidden}),
    [](const testing::TestParamInfo<CursorCase>& param) {
      // Both lines go into the name because start lines repeat: 0x00 appears with ends 0x07 and
      // 0x0F.
      return "Lines" + testing_support::Hex(param.param.start) + "To" + testing_support::Hex(param.param.end);
    });   // start after end

}  // namespace
}  // namespace host
