#include "setup_diag/adapter/eeprom_protocol.h"

#include "setup_diag/adapter/adapter_registers.h"
#include "setup_diag/adapter/eeprom_signals.h"
#include "setup_diag/adapter/register_interface.h"

using namespace eeprom_signals;

namespace {

// The wait for the end of a self-timed erase or write (about 0.7 s at the
// nominal pause length); when it runs out the sequence just goes on.
constexpr uint32_t kReadyPolls = 65536;

constexpr uint8_t kReadCommand = 0x80;
constexpr uint8_t kEnableCommand = 0x30;
constexpr uint8_t kEraseCommand = 0xC0;
constexpr uint8_t kWriteCommand = 0x40;
constexpr uint8_t kDisableCommand = 0x00;

uint8_t DataLine(bool bit) { return bit ? kDataIn : 0; }

// Data line set, clock raised and left high until the next write.
void ClockOutHeld(bool bit) {
  WriteEepromLines(kSelectClockLow | DataLine(bit));
  WriteEepromLines(kSelectClockHigh | DataLine(bit));
}

// Data line set, one full clock pulse, clock back low.
void ClockOutPulsed(bool bit) {
  WriteEepromLines(kSelectClockLow | DataLine(bit));
  WriteEepromLines(kSelectClockHigh | DataLine(bit));
  WriteEepromLines(kSelectClockLow | DataLine(bit));
}

bool ClockIn() {
  WriteEepromLines(kSelectClockHigh);
  WriteEepromLines(kSelectClockLow);
  return (ReadRegister(adapter_regs::kEepromCommand) & kDataOut) != 0;
}

// Every instruction is ten clock periods: a 0, the start bit, then the
// command byte (opcode in bits 7-6, address in bits 5-0) from bit 7 down.
void SendInstruction(uint8_t command, void (*clockOut)(bool)) {
  clockOut(false);
  clockOut(true);
  for (int bit = 7; bit >= 0; --bit) clockOut(((command >> bit) & 1) != 0);
}

// While selected after an erase or write, the EEPROM shows busy (0) or
// ready (1) on its data-out line.
void WaitForReady() {
  for (uint32_t poll = 0; poll < kReadyPolls; ++poll) {
    WriteEepromLines(kSelectClockLow);
    if ((ReadRegister(adapter_regs::kEepromCommand) & kDataOut) != 0) return;
    WriteEepromLines(kSelectClockHigh);
  }
}

// Deselect and select again: ends an instruction and starts the next phase.
void Reselect() {
  WriteEepromLines(kDeselected);
  WriteEepromLines(kSelectClockLow);
}

}  // namespace

bool EepromReadWord(uint8_t address, uint16_t* word) {
  WriteEepromLinesNoPause(kSelectClockLow);
  SendInstruction(static_cast<uint8_t>(kReadCommand | (address & 0x3F)),
                  ClockOutHeld);
  if (ClockIn()) {  // no dummy 0: no EEPROM, or a dead one
    WriteEepromLines(kDeselected);
    return false;
  }
  uint16_t value = 0;
  for (int bit = 0; bit < 16; ++bit) {
    value = static_cast<uint16_t>((value << 1) | (ClockIn() ? 1 : 0));
  }
  WriteEepromLines(kDeselected);
  *word = value;
  return true;
}

void EepromWriteWord(uint8_t address, uint16_t word) {
  const uint8_t a = address & 0x3F;
  WriteEepromLines(kSelectClockLow);
  SendInstruction(kEnableCommand, ClockOutPulsed);
  EepromPause();
  Reselect();
  SendInstruction(static_cast<uint8_t>(kEraseCommand | a), ClockOutPulsed);
  Reselect();
  WaitForReady();
  WriteEepromLines(kDeselected);
  SendInstruction(static_cast<uint8_t>(kWriteCommand | a), ClockOutPulsed);
  for (int bit = 15; bit >= 0; --bit) ClockOutPulsed(((word >> bit) & 1) != 0);
  Reselect();
  WaitForReady();
  WriteEepromLines(kDeselected);
  SendInstruction(kDisableCommand, ClockOutPulsed);
  EepromPause();
  WriteEepromLines(kSelectClockLow);
  WriteEepromLines(kDeselected);
}
