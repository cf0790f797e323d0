/*
 * Pins down how board settings are packed into the EEPROM image and how they are worded on screen.
 * The first group builds a BoardConfig from a raw word, runs getters, setters, compare or merge on
 * it and checks the exact bits, including those that must not move. The second group checks the
 * display strings character by character, padding included. Each test makes its own records, so
 * order does not matter.
 */
#include "setup_diag/config/board_config.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "setup_diag/config/config_texts.h"

namespace {

// The rest of the image, node ID included, stays zero.
BoardConfig WithWord(uint16_t word) {
  BoardConfig config = {};
  SetConfigurationWord(config, word);
  return config;
}

// Word n lies in bytes 2n and 2n+1, so word 3 is bytes 6 and 7. Word 0 is the configuration word.
TEST(EepromImageTest, WordsAreHeldLowByteFirst) {
  BoardConfig config = {};
  SetImageWord(config.image, 0, 0x1234);
  SetImageWord(config.image, 3, 0xABCD);
  EXPECT_EQ(config.image.bytes[0], 0x34);
  EXPECT_EQ(config.image.bytes[1], 0x12);
  EXPECT_EQ(config.image.bytes[6], 0xCD);
  EXPECT_EQ(config.image.bytes[7], 0xAB);
  EXPECT_EQ(ImageWord(config.image, 3), 0xABCD);
  EXPECT_EQ(ConfigurationWord(config), 0x1234);
}

// The table fixes the layout: medium in bits 7-6, boot ROM size in bits 1-0, full duplex in bit
// 14. In 00C2h bits 7-6 are 11 (Base2) and bits 1-0 are 10 (Rom16K).
TEST(BoardConfigTest, DecodesTheConfigurationWord) {
  const struct {
    uint16_t word;
    MediumType medium;
    BootRomSize rom;
    bool fullDuplex;
  } cases[] = {
      {0x0000, AutoDetect, NoBootRom, false},
      {0x00C2, Base2, Rom16K, false},
      {0x4041, LinkTestDisabled, Rom8K, true},
      {0xBFBF, Base5, Rom32K, false},  // every other bit set
      {0x4000, AutoDetect, NoBootRom, true},
  };
  for (const auto& c : cases) {
    const BoardConfig config = WithWord(c.word);
    EXPECT_EQ(GetMediumType(config), c.medium) << std::hex << c.word;
    EXPECT_EQ(GetBootRomSize(config), c.rom) << std::hex << c.word;
    EXPECT_EQ(GetFullDuplex(config), c.fullDuplex) << std::hex << c.word;
  }
}

// BF3Ch has the three fields at zero and every other bit set, so a setter that clears a foreign
// bit shows up. Base5 adds 80h, Rom32K adds 3 and full duplex adds 4000h; undoing them must lead
// back to BF3Ch.
TEST(BoardConfigTest, SettersChangeOnlyTheirOwnBits) {
  BoardConfig config = WithWord(0xBF3C);  // uninterpreted bits set
  SetMediumType(config, Base5);
  EXPECT_EQ(ConfigurationWord(config), 0xBFBC);
  SetBootRomSize(config, Rom32K);
  EXPECT_EQ(ConfigurationWord(config), 0xBFBF);
  SetFullDuplex(config, true);
  EXPECT_EQ(ConfigurationWord(config), 0xFFBF);
  SetFullDuplex(config, false);
  SetMediumType(config, AutoDetect);
  SetBootRomSize(config, NoBootRom);
  EXPECT_EQ(ConfigurationWord(config), 0xBF3C);
}

TEST(BoardConfigTest, FullDuplexSurvivesALaterMediumChange) {
  BoardConfig config = {};
  SetFullDuplex(config, true);
  SetMediumType(config, Base5);
  EXPECT_EQ(ConfigurationWord(config), 0x4080);
}

TEST(BoardConfigTest, SettersLeaveNodeIdAndLaterWordsAlone) {
  BoardConfig config = {};
  // Multiples of 17 give each byte its own value, 00h, 11h up to FFh, so a moved byte is noticed
  // as well as a cleared one.
  for (int i = 0; i < 16; ++i) config.image.bytes[i] = static_cast<uint8_t>(i * 17);
  const BoardConfig before = config;
  SetMediumType(config, Base2);
  SetBootRomSize(config, Rom8K);
  SetFullDuplex(config, true);
  // Starts at 2 because bytes 0 and 1 are the configuration word the setters are meant to change.
  for (int i = 2; i < 16; ++i) {
    EXPECT_EQ(config.image.bytes[i], before.image.bytes[i]) << i;
  }
}

// Bytes 0 to 7 count, bytes 8 to 15 do not.
TEST(BoardConfigTest, CompareLooksAtConfigurationWordAndNodeIdOnly) {
  BoardConfig a = {};
  BoardConfig b = {};
  b.image.bytes[8] = 1;
  b.image.bytes[15] = 0xFF;
  EXPECT_TRUE(SameConfiguration(a, b));
  b.image.bytes[7] = 1;  // last node ID byte
  EXPECT_FALSE(SameConfiguration(a, b));
  b = a;
  // Bit 9 of the word belongs to none of the three settings, yet a difference there must still be
  // seen.
  b.image.bytes[1] = 0x02;
  EXPECT_FALSE(SameConfiguration(a, b));
}

// Equality goes by value, not by whether an edit took place: Base5 turns 1234h into 12B4h, and
// restoring AutoDetect brings 1234h back.
TEST(BoardConfigTest, ChangingAValueAndBackComparesEqual) {
  BoardConfig current = WithWord(0x1234);
  BoardConfig edited = current;
  SetMediumType(edited, Base5);
  EXPECT_FALSE(SameConfiguration(current, edited));
  SetMediumType(edited, GetMediumType(current));
  EXPECT_TRUE(SameConfiguration(current, edited));
}

// The loaded word supplies the bits of mask 42C3h, the record keeps those of BD3Ch. In the last
// row 00C2h keeps nothing and 4041h lies wholly inside the mask, so the result is 4041h.
TEST(BoardConfigTest, MergeTakesBitsZeroOneSixSevenNineAndFourteen) {
  const struct {
    uint16_t current;
    uint16_t loaded;
    uint16_t merged;
  } cases[] = {
      {0x0000, 0xFFFF, 0x42C3},
      {0xFFFF, 0x0000, 0xBD3C},
      {0x1000, 0x0000, 0x1000},  // bit 12 stays the record's own
      {0x0000, 0x1000, 0x0000},
      {0x00C2, 0x4041, 0x4041},
  };
  for (const auto& c : cases) {
    BoardConfig config = WithWord(c.current);
    // First node ID byte, right behind the word: the merge must not spill into it.
    config.image.bytes[2] = 0x5A;
    MergeLoadedWord(config, c.loaded);
    EXPECT_EQ(ConfigurationWord(config), c.merged) << std::hex << c.current;
    EXPECT_EQ(config.image.bytes[2], 0x5A);
  }
}

// The three sets differ only in blanks and capitals, so their strings are not interchangeable.
TEST(ConfigTextsTest, MediumTextsOfBothSetsAndTheMenu) {
  EXPECT_STREQ(MediumViewText(AutoDetect), "10 BASE T, TP/CX Auto Detect");
  EXPECT_STREQ(MediumSetupText(AutoDetect), "10 BASE T,TP/CX Auto Detect");
  EXPECT_STREQ(MediumMenuText(AutoDetect), "10 Base T, TP/CX Auto Detect");
  EXPECT_STREQ(MediumViewText(LinkTestDisabled), "10 BASE T, LinkTest Disabled");
  EXPECT_STREQ(MediumSetupText(LinkTestDisabled), "10 BASE T,LinkTest Disabled");
  EXPECT_STREQ(MediumMenuText(LinkTestDisabled), "10 Base T, Link Test Disabled");
  EXPECT_STREQ(MediumViewText(Base5), "10 BASE 5");
  EXPECT_STREQ(MediumSetupText(Base2), "10 BASE 2");
  EXPECT_STREQ(MediumMenuText(Base2), "10 Base 2");
}

TEST(ConfigTextsTest, BootRomAndFullDuplexTextsInTheirFields) {
  // Room for the widest field used here, 28 characters, and the terminating zero.
  char field[29];
  // The field width depends on the value: 28 for NoBootRom (11 characters and 17 blanks), but 14
  // for the 16K and 8K sizes.
  FormatField(BootRomText(NoBootRom), BootRomFieldWidth(NoBootRom), field);
  EXPECT_EQ(std::string(field), "No Boot ROM" + std::string(17, ' '));
  FormatField(BootRomText(Rom16K), BootRomFieldWidth(Rom16K), field);
  EXPECT_EQ(std::string(field), "16 Kilo-Bytes ");
  FormatField(BootRomText(Rom8K), BootRomFieldWidth(Rom8K), field);
  EXPECT_EQ(std::string(field), "8 Kilo-Bytes  ");
  EXPECT_STREQ(BootRomText(Rom32K), "32 Kilo-Bytes");
  EXPECT_STREQ(FullDuplexText(true), "Enabled ");
  EXPECT_STREQ(FullDuplexText(false), "Disabled");
  FormatField(MediumViewText(Base5), kMediumFieldWidth, field);
  EXPECT_EQ(std::string(field), "10 BASE 5" + std::string(19, ' '));
}

// Leading zeros are dropped, but a base of 0 still gives one digit.
TEST(ConfigTextsTest, IoBaseInHexWithoutLeadingZeros) {
  const struct {
    uint16_t base;
    const char* text;
  } cases[] = {{0x300, "300 H"}, {0x6100, "6100 H"}, {0xFFE0, "FFE0 H"},
               {0x1000, "1000 H"}, {0x0, "0 H"}, {0x2A, "2A H"}};
  for (const auto& c : cases) {
    char text[kIoBaseTextSize];
    FormatIoBase(c.base, text);
    EXPECT_STREQ(text, c.text);
  }
}

// Each text is padded to four characters, so a shorter one overwrites a longer one completely; FFh
// gives four blanks.
TEST(ConfigTextsTest, InterruptTextsShareTwoAndNine) {
  EXPECT_STREQ(InterruptText(2), "2/9 ");
  EXPECT_STREQ(InterruptText(9), "2/9 ");
  EXPECT_STREQ(InterruptText(0), "0   ");
  EXPECT_STREQ(InterruptText(11), "11  ");
  EXPECT_STREQ(InterruptText(15), "15  ");
  EXPECT_STREQ(InterruptText(0xFF), "    ");
}

TEST(ConfigTextsTest, NodeIdAsSixHexPairs) {
  BoardConfig config = {};
  const uint8_t id[] = {0x0A, 0x1B, 0x2C, 0x3D, 0x4E, 0x5F};
  // The node ID starts at byte 2 of the image and is shown in storage order, without the byte swap
  // that words have.
  for (int i = 0; i < 6; ++i) config.image.bytes[2 + i] = id[i];
  char text[kNodeIdTextSize];
  FormatNodeId(config, text);
  EXPECT_STREQ(text, "0A 1B 2C 3D 4E 5F");
}

}  // namespace
