// Values of the EEPROM command register (page 3, offset 01h) and the paced
// writes through which the EEPROM's pins are driven.
#pragma once
#include <cstdint>

namespace eeprom_signals {

// Mode bits 7-6.
constexpr uint8_t kNormalMode = 0x00;
constexpr uint8_t kAutoLoad = 0x40;
constexpr uint8_t kProgramming = 0x80;
// Pin bits in programming mode.
constexpr uint8_t kChipSelect = 0x08;
constexpr uint8_t kClock = 0x04;
constexpr uint8_t kDataIn = 0x02;   // to the EEPROM's DI pin
constexpr uint8_t kDataOut = 0x01;  // from its DO pin, read-only

constexpr uint8_t kDeselected = kProgramming;                             // 80h
constexpr uint8_t kSelectClockLow = kProgramming | kChipSelect;           // 88h
constexpr uint8_t kSelectClockHigh = kProgramming | kChipSelect | kClock;  // 8Ch

// The timing unit of the serial lines: four port-61h reads.
void EepromPause();
// Writes the command register, then pauses.
void WriteEepromLines(uint8_t value);
// Writes the command register without the pause (where the sequence goes on
// at once).
void WriteEepromLinesNoPause(uint8_t value);

}  // namespace eeprom_signals
