// What the front end does with the board's serial EEPROM. Each operation
// takes the board's I/O base and returns with CR = 21h. Words are 16-bit
// values; an EepromImage holds them low byte first.
#pragma once
#include <cstdint>

constexpr uint8_t kAdapterOk = 0x00;
constexpr uint8_t kAdapterFailed = 0xFF;

// Reads words 0-7 into words[0..7]. kAdapterFailed when a read fails; the
// words read before the failing one are stored, the rest keep their values.
uint8_t ReadEepromWords(uint16_t words[8], uint16_t ioBase);
// Writes words[0] (the configuration word) to EEPROM word 0 only, orders the
// board's auto-load and waits for it. Reports nothing.
void WriteEepromConfig(const uint16_t words[8], uint16_t ioBase);
// Destructive test of all 64 words with two patterns, showing its progress in
// the "EEPROM Test" window (rows 9 and 10); words 0-7 are put back, words
// 8-63 keep A5A5h. kAdapterOk when every word read back as written.
uint8_t EepromTest(uint16_t ioBase);
