/*
 * Sets all EEPROM lines with one register write; callers must select register page 3 beforehand.
 */
#include "setup_diag/adapter/eeprom_signals.h"

#include "platform/helpers.h"
#include "setup_diag/adapter/adapter_registers.h"
#include "setup_diag/adapter/register_interface.h"

namespace eeprom_signals {

void EepromPause() { platform::IoDelay(4); }

void WriteEepromLines(uint8_t value) {
  WriteRegister(adapter_regs::kEepromCommand, value);
  // Holds the new levels before the caller's next edge or data-out read.
  EepromPause();
}

void WriteEepromLinesNoPause(uint8_t value) {
  WriteRegister(adapter_regs::kEepromCommand, value);
}

}  // namespace eeprom_signals
