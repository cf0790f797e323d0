#include "setup_diag/adapter/eeprom_access.h"

#include "platform/helpers.h"
#include "setup_diag/adapter/adapter_layer_state.h"
#include "setup_diag/adapter/adapter_registers.h"
#include "setup_diag/adapter/eeprom_protocol.h"
#include "setup_diag/adapter/eeprom_signals.h"
#include "setup_diag/adapter/register_interface.h"
#include "setup_diag/adapter/screen_cells.h"

using namespace adapter_regs;
using namespace eeprom_signals;

namespace {

constexpr int kImageWords = 8;
constexpr int kEepromWords = 64;
// The board's auto-load finishes within this many ticks (about 0.2 s).
constexpr uint16_t kAutoLoadTicks = 3;
// Slows the test down per word so that its counts can be followed.
constexpr uint16_t kTestWordPause = 1000;

// Progress cells inside the "EEPROM Test" window: its Mode and Register lines.
constexpr uint8_t kModeRow = 9;
constexpr uint8_t kModeColumn = 48;
constexpr uint8_t kModeAttribute = 0x1F;
constexpr uint8_t kCountRow = 10;
constexpr uint8_t kCountColumn = 52;

void EnterProgrammingMode(uint16_t ioBase) {
  adapterLayer.ioBase = ioBase;
  WriteRegister(kCr, kCrPage3Stopped);
  WriteEepromLinesNoPause(kProgramming);
}

void LeaveToNormalMode() {
  WriteEepromLines(kNormalMode);
  WriteRegister(kCr, kCrStopped);
}

void PatternPass(uint16_t pattern) {
  EepromTestProgress& progress = adapterLayer.eepromTest;
  progress.wordsWritten = 0;
  progress.wordsRead = 0;
  WriteRegister(kCr, kCrPage3Stopped);
  WriteEepromLines(kProgramming);

  PutText(kModeRow, kModeColumn, kModeAttribute, "WRITE$");
  for (int address = 0; address < kEepromWords; ++address) {
    EepromWriteWord(static_cast<uint8_t>(address), pattern);
    ++progress.wordsWritten;
    PutCount(kCountRow, kCountColumn, progress.wordsWritten);
    platform::IoDelay(kTestWordPause);
  }

  PutText(kModeRow, kModeColumn, kModeAttribute, " READ$");
  EepromPause();
  for (int address = 0; address < kEepromWords; ++address) {
    uint16_t word = 0;
    const bool read = EepromReadWord(static_cast<uint8_t>(address), &word);
    ++progress.wordsRead;
    PutCount(kCountRow, kCountColumn, progress.wordsRead);
    platform::IoDelay(kTestWordPause);
    if (!read || word != pattern) {
      progress.errorFlag = true;
      return;
    }
  }
}

}  // namespace

uint8_t ReadEepromWords(uint16_t words[8], uint16_t ioBase) {
  EnterProgrammingMode(ioBase);
  for (int k = 0; k < kImageWords; ++k) {
    uint16_t word = 0;
    if (!EepromReadWord(static_cast<uint8_t>(k), &word)) {
      LeaveToNormalMode();
      return kAdapterFailed;
    }
    words[k] = word;
  }
  LeaveToNormalMode();
  return kAdapterOk;
}

void WriteEepromConfig(const uint16_t words[8], uint16_t ioBase) {
  EnterProgrammingMode(ioBase);
  EepromPause();
  // Only the configuration word: the node ID and the rest are never written.
  EepromWriteWord(0, words[0]);
  // The board reloads medium, full duplex and boot ROM from the EEPROM; this
  // is the only way the program changes them on a running board.
  WriteRegister(kEepromCommand, kAutoLoad);
  const uint16_t start = platform::TickCount16();
  while (platform::TicksSince(start) <= kAutoLoadTicks) {
  }
  WriteRegister(kCr, kCrStopped);
}

uint8_t EepromTest(uint16_t ioBase) {
  SelectTextScreen();
  EepromTestProgress& progress = adapterLayer.eepromTest;
  progress.errorFlag = false;
  EnterProgrammingMode(ioBase);
  EepromPause();

  for (int k = 0; k < kImageWords; ++k) {
    if (!EepromReadWord(static_cast<uint8_t>(k), &progress.savedWords[k])) {
      LeaveToNormalMode();
      return kAdapterFailed;
    }
  }

  PatternPass(0x5A5A);
  PatternPass(0xA5A5);  // runs whatever the first pass found

  EepromPause();
  for (int k = 0; k < kImageWords; ++k) {
    EepromWriteWord(static_cast<uint8_t>(k), progress.savedWords[k]);
  }
  // No auto-load: the board keeps the configuration it loaded before.
  LeaveToNormalMode();
  return progress.errorFlag ? kAdapterFailed : kAdapterOk;
}
