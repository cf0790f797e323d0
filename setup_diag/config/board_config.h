// The in-memory image of EEPROM words 0-7 and the configuration decoded from
// it. The decoded values are views of the image, never stored apart from it,
// so that bits no screen shows survive every change.
#pragma once
#include <cstdint>

// EEPROM words 0-7, word k in bytes 2k (low 8 bits) and 2k+1 (high 8 bits).
struct EepromImage {
  uint8_t bytes[16];
};

enum MediumType : uint8_t {
  AutoDetect = 0,
  LinkTestDisabled = 1,
  Base5 = 2,
  Base2 = 3,
};

enum BootRomSize : uint8_t {
  NoBootRom = 0,
  Rom8K = 1,
  Rom16K = 2,
  Rom32K = 3,
};

struct BoardConfig {
  EepromImage image;
};

// The configuration last read from the selected board, and the working copy
// the set-up screens and the file load edit. Both start all zero.
extern BoardConfig currentConfig;
extern BoardConfig newConfig;

constexpr int kNodeIdLength = 6;

// Word k (0-7) of the image, and setting it.
uint16_t ImageWord(const EepromImage& image, int k);
void SetImageWord(EepromImage& image, int k, uint16_t word);

// Word 0, the configuration word.
uint16_t ConfigurationWord(const BoardConfig& config);
void SetConfigurationWord(BoardConfig& config, uint16_t word);

MediumType GetMediumType(const BoardConfig& config);
BootRomSize GetBootRomSize(const BoardConfig& config);
bool GetFullDuplex(const BoardConfig& config);
// Image bytes 2-7, in the order they are shown.
const uint8_t* GetNodeId(const BoardConfig& config);

// Each setter changes its own bits only (medium bits 7-6 of byte 0, boot ROM
// bits 1-0 of byte 0, full duplex bit 14 of the configuration word).
void SetMediumType(BoardConfig& config, MediumType medium);
void SetBootRomSize(BoardConfig& config, BootRomSize size);
void SetFullDuplex(BoardConfig& config, bool enabled);

// Equal when the configuration word and the node ID (bytes 0-7) are.
bool SameConfiguration(const BoardConfig& a, const BoardConfig& b);

// A configuration word loaded from a file: bits 0, 1, 6, 7, 9 and 14 of the
// record's configuration word take its values, the other bits stay.
constexpr uint16_t kLoadedWordMergeMask = 0x42C3;
void MergeLoadedWord(BoardConfig& config, uint16_t loadedWord);

// Fills the image from EEPROM words 0-7 of the board at ioBase. 00h when all
// were read, FFh when one failed (the words before it are stored, the others
// keep their values).
uint8_t ReadConfigImage(BoardConfig& config, uint16_t ioBase);
// Writes the record's configuration word to EEPROM word 0 and has the board
// reload its configuration. Reports nothing: callers read back to check.
void WriteConfigWord(const BoardConfig& config, uint16_t ioBase);
