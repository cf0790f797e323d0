/*
 * Checks the routines that put counts, hex bytes and dollar-ended text into text-screen cells by
 * reading characters and attributes back from an in-memory fake video. SetUp binds the fake and
 * then selects the screen, so every test starts with writes going to the colour buffer. Cells that
 * nothing has written read as '\0', not as blanks, and the tests use this to show that a routine
 * kept within its field.
 */
#include "setup_diag/adapter/screen_cells.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "tests/adapter/fake_video.h"
#include "tests/support/case_names.h"

namespace {

using adapter_test::FakeVideo;

class ScreenCellsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::Services services;
    services.video = &video_;
    // Must follow Bind: the buffer is chosen from the bound video's mode, and later writes go to
    // that choice.
    platform::Bind(services);
    SelectTextScreen();
  }
  std::string Text(int row, int column, int length) const {
    return video_.Text(false, row, column, length);
  }

  FakeVideo video_;
};

struct CountCase {
  uint32_t value;
  const char* field;  // the ten cells ending in the given column
};

class PutCountTest : public ScreenCellsTest,
                     public ::testing::WithParamInterface<CountCase> {};

TEST_P(PutCountTest, RightAlignsInTenCellsWithBlanksLeft) {
  PutCount(13, 52, GetParam().value);
  EXPECT_EQ(Text(13, 43, 10), GetParam().field);
  for (int column = 43; column <= 52; ++column) {
    EXPECT_EQ(video_.Attr(false, 13, column), 0x0F) << column;
  }
  EXPECT_EQ(Text(13, 53, 1), std::string(1, '\0'));  // right of the field
}

INSTANTIATE_TEST_SUITE_P(
    Values, PutCountTest,
    ::testing::Values(CountCase{0, "         0"}, CountCase{7, "         7"},
                      CountCase{255, "       255"},
                      CountCase{1000000, "   1000000"},
                      CountCase{4294967295u, "4294967295"}),
    [](const ::testing::TestParamInfo<CountCase>& param) { return "Count" + std::to_string(param.param.value); });

TEST_F(ScreenCellsTest, ShorterCountOverwritesLongerOne) {
  PutCount(15, 68, 123456);
  PutCount(15, 68, 9);
  EXPECT_EQ(Text(15, 59, 10), "         9");
}

TEST_F(ScreenCellsTest, PutCount3UsesThreeCells) {
  PutCount(5, 20, 4294967295u);
  // Only columns 18 to 20 change, so "295" becomes " 42" and the seven digits before it stay.
  PutCount3(5, 20, 42);
  EXPECT_EQ(Text(5, 11, 10), "4294967 42");
  PutCount3(5, 20, 0);
  EXPECT_EQ(Text(5, 18, 3), "  0");
}

TEST_F(ScreenCellsTest, PutCount3KeepsToItsFieldAboveNineHundredNinetyNine) {
  PutCount3(5, 20, 1234);
  // The thousands digit is dropped: 1234 leaves "234" in columns 18 to 20, and column 17 stays
  // unwritten.
  EXPECT_EQ(Text(5, 17, 4), std::string(1, '\0') + "234");
}

TEST_F(ScreenCellsTest, PutHexByteWritesTwoUpperCaseDigits) {
  const struct {
    uint8_t value;
    const char* text;
  } cases[] = {{0x0A, "0A"}, {0xFF, "FF"}, {0x00, "00"}, {0xC3, "C3"}};
  for (const auto& c : cases) {
    PutHexByte(3, 10, c.value);
    EXPECT_EQ(Text(3, 10, 2), c.text);
    EXPECT_EQ(video_.Attr(false, 3, 10), 0x0F);
    EXPECT_EQ(video_.Attr(false, 3, 11), 0x0F);
  }
}

TEST_F(ScreenCellsTest, PutTextStopsBeforeDollarWithGivenAttribute) {
  PutText(12, 42, 0x2F, " Pass Count $ignored");
  EXPECT_EQ(Text(12, 42, 12), " Pass Count ");
  EXPECT_EQ(video_.Attr(false, 12, 42), 0x2F);
  EXPECT_EQ(video_.Attr(false, 12, 53), 0x2F);
  EXPECT_EQ(Text(12, 54, 1), std::string(1, '\0'));
}

TEST_F(ScreenCellsTest, PutTextRunsOnIntoNextRowButNeverPastTheScreen) {
  PutText(3, 78, 0x1F, "WRITE$");
  EXPECT_EQ(Text(3, 78, 2), "WR");
  EXPECT_EQ(Text(4, 0, 3), "ITE");
  PutText(24, 78, 0x1F, "WRITE$");  // the rest would lie beyond the memory
  EXPECT_EQ(Text(24, 78, 2), "WR");
  // The ten cells would run from column -6 to 3. The six left of the screen are skipped, and the
  // last four digits land in columns 0 to 3.
  PutCount(0, 3, 4294967295u);  // field starts left of the screen
  EXPECT_EQ(Text(0, 0, 4), "7295");
}

TEST_F(ScreenCellsTest, MonochromeModeWritesTheMonochromeBuffer) {
  video_.mode = 7;
  // A changed mode takes effect only through a new selection, hence the call after both
  // assignments.
  SelectTextScreen();
  PutText(9, 48, 0x1F, " READ$");
  EXPECT_EQ(video_.Text(true, 9, 48, 5), " READ");
  EXPECT_EQ(video_.Text(false, 9, 48, 5), std::string(5, '\0'));
  video_.mode = 3;
  SelectTextScreen();
  PutText(9, 48, 0x1F, "WRITE$");
  EXPECT_EQ(video_.Text(false, 9, 48, 5), "WRITE");
  EXPECT_EQ(video_.Text(true, 9, 48, 5), " READ");
}

}  // namespace
