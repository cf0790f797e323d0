/*
 * Keeps the board's configuration as raw EEPROM bytes and reads or changes single fields in place
 * by mask and shift. Loading and storing go through a temporary array of words, because the EEPROM
 * routines work on words and the image on bytes.
 */
#include "setup_diag/config/board_config.h"

#include "setup_diag/adapter/eeprom_access.h"

BoardConfig currentConfig = {};
BoardConfig newConfig = {};

namespace {

constexpr int kImageWords = 8;
constexpr uint8_t kMediumMask = 0xC0;
constexpr int kMediumShift = 6;
constexpr uint8_t kBootRomMask = 0x03;
constexpr uint16_t kFullDuplexBit = 0x4000;
constexpr int kNodeIdFirstByte = 2;
constexpr int kComparedBytes = 8;

}  // namespace

uint16_t ImageWord(const EepromImage& image, int k) {
  // Low byte first: bytes 34h, 12h give 1234h.
  return static_cast<uint16_t>(image.bytes[2 * k] |
                               (image.bytes[2 * k + 1] << 8));
}

void SetImageWord(EepromImage& image, int k, uint16_t word) {
  image.bytes[2 * k] = static_cast<uint8_t>(word & 0xFF);
  image.bytes[2 * k + 1] = static_cast<uint8_t>(word >> 8);
}

uint16_t ConfigurationWord(const BoardConfig& config) {
  return ImageWord(config.image, 0);
}

void SetConfigurationWord(BoardConfig& config, uint16_t word) {
  SetImageWord(config.image, 0, word);
}

MediumType GetMediumType(const BoardConfig& config) {
  // The shift leaves just the top two bits of the byte, so the result is 0-3 and always a named
  // medium.
  return static_cast<MediumType>(config.image.bytes[0] >> kMediumShift);
}

BootRomSize GetBootRomSize(const BoardConfig& config) {
  return static_cast<BootRomSize>(config.image.bytes[0] & kBootRomMask);
}

bool GetFullDuplex(const BoardConfig& config) {
  return (ConfigurationWord(config) & kFullDuplexBit) != 0;
}

const uint8_t* GetNodeId(const BoardConfig& config) {
  // Points into the record itself, so it shows later changes and is valid only while the record
  // exists.
  return &config.image.bytes[kNodeIdFirstByte];
}

void SetMediumType(BoardConfig& config, MediumType medium) {
  uint8_t& byte0 = config.image.bytes[0];
  // Clears the old medium, then inserts the new one: byte 43h with Base2 becomes C3h, its boot ROM
  // bits untouched.
  byte0 = static_cast<uint8_t>((byte0 & ~kMediumMask) |
                               ((medium << kMediumShift) & kMediumMask));
}

void SetBootRomSize(BoardConfig& config, BootRomSize size) {
  uint8_t& byte0 = config.image.bytes[0];
  byte0 = static_cast<uint8_t>((byte0 & ~kBootRomMask) | (size & kBootRomMask));
}

void SetFullDuplex(BoardConfig& config, bool enabled) {
  const uint16_t word = ConfigurationWord(config);
  // Bit 14 sits in byte 1 of the image, so the change goes through the whole word.
  SetConfigurationWord(config, enabled ? (word | kFullDuplexBit)
                                       : (word & ~kFullDuplexBit));
}

// Bytes 8-15 are not compared, so records differing only there count as equal.
bool SameConfiguration(const BoardConfig& a, const BoardConfig& b) {
  for (int i = 0; i < kComparedBytes; ++i) {
    if (a.image.bytes[i] != b.image.bytes[i]) return false;
  }
  return true;
}

void MergeLoadedWord(BoardConfig& config, uint16_t loadedWord) {
  const uint16_t word = ConfigurationWord(config);
  // Each bit comes from exactly one side: 1000h merged with a loaded FFFFh gives 52C3h.
  SetConfigurationWord(config, static_cast<uint16_t>(
                                   (word & ~kLoadedWordMergeMask) |
                                   (loadedWord & kLoadedWordMergeMask)));
}

uint8_t ReadConfigImage(BoardConfig& config, uint16_t ioBase) {
  // Words the read does not reach keep their previous values.
  uint16_t words[kImageWords];
  // Filling the array from the image first is what lets unread words survive the copy back after a
  // failed read.
  for (int k = 0; k < kImageWords; ++k) words[k] = ImageWord(config.image, k);
  const uint8_t result = ReadEepromWords(words, ioBase);
  for (int k = 0; k < kImageWords; ++k) SetImageWord(config.image, k, words[k]);
  return result;
}

// Passes a copy of all eight words, so the record is not altered.
void WriteConfigWord(const BoardConfig& config, uint16_t ioBase) {
  uint16_t words[kImageWords];
  for (int k = 0; k < kImageWords; ++k) words[k] = ImageWord(config.image, k);
  WriteEepromConfig(words, ioBase);
}
