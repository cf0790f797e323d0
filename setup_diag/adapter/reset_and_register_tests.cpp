#include "setup_diag/adapter/adapter_layer_state.h"
#include "setup_diag/adapter/adapter_registers.h"
#include "setup_diag/adapter/onboard_tests.h"
#include "setup_diag/adapter/register_interface.h"
#include "setup_diag/adapter/test_bookkeeping.h"

using namespace adapter_regs;

namespace {

constexpr uint8_t kPatterns[] = {0x5A, 0xA5};
constexpr uint8_t kIsrEventBits = 0x7F;  // every event bit but RST
constexpr uint16_t kLastPage1Register = 0x0F;

// BNRY, the tally counters and ISR in page 0.
bool Page0Holds(uint8_t pattern) {
  WriteRegister(kBnry, pattern);
  if (ReadRegister(kBnry) != pattern) return false;
  // Reading the tally counters clears them.
  (void)ReadRegister(kCntr0);
  (void)ReadRegister(kCntr1);
  (void)ReadRegister(kCntr2);
  WriteRegister(kIsr, kIsrEventBits);
  return (ReadRegister(kIsr) & kIsrEventBits) == 0;
}

// PAR0-PAR5, CURR and MAR0-MAR7, each read back at once.
bool Page1Holds(uint8_t pattern) {
  WriteRegister(kCr, kCrPage1Stopped);
  for (uint16_t offset = kPar0; offset <= kLastPage1Register; ++offset) {
    WriteRegister(offset, pattern);
    if (ReadRegister(offset) != pattern) return false;
  }
  return true;
}

// One pass with one pattern; false at the first register that does not hold
// what was written. Ends in page 0, stopped, either way.
bool RegisterPatternPass(uint8_t pattern) {
  const bool passed = Page0Holds(pattern) && Page1Holds(pattern);
  WriteRegister(kCr, kCrStopped);
  return passed;
}

}  // namespace

void ResetTest() {
  TestCounters& counters = adapterLayer.counters;
  RecordOutcome(ResetAdapter(), counters.resetPass, counters.resetFail,
                kResetRow);
}

void RegisterTest() {
  bool passed = true;
  for (uint8_t pattern : kPatterns) {
    if (!RegisterPatternPass(pattern)) {
      passed = false;
      break;
    }
  }
  TestCounters& counters = adapterLayer.counters;
  RecordOutcome(passed, counters.registerPass, counters.registerFail,
                kRegisterRow);
}
