// The 93C46 serial protocol, bit-banged through the EEPROM command register
// of register page 3. The caller has selected page 3 and programming mode.
#pragma once
#include <cstdint>

// Reads word `address` (0-63) into *word; false when the EEPROM does not
// answer with the dummy 0 bit (missing or dead part).
bool EepromReadWord(uint8_t address, uint16_t* word);
// Enables writing, erases and writes word `address`, disables writing. A
// write that never becomes ready is not reported: callers read back.
void EepromWriteWord(uint8_t address, uint16_t word);
