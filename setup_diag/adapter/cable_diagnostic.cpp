#include "setup_diag/adapter/adapter_layer_state.h"
#include "setup_diag/adapter/adapter_registers.h"
#include "setup_diag/adapter/onboard_tests.h"
#include "setup_diag/adapter/register_interface.h"
#include "setup_diag/adapter/screen_cells.h"

using namespace adapter_regs;

namespace {

constexpr uint8_t kMediumBits = 0xC0;
constexpr uint8_t kLinkTestDisabledBits = 0x40;
// TSR pairs that mean the cable is not working: carrier lost with heartbeat
// failure (no cable), and abort after excessive collisions with a collision.
constexpr uint8_t kNoCarrier = 0x50;
constexpr uint8_t kExcessCollisions = 0x0C;

bool BothSet(uint8_t value, uint8_t bits) { return (value & bits) == bits; }

bool CableTransmissionPassed() {
  WriteRegister(kCr, kCrStopped);
  LoopbackOptions& options = adapterLayer.loopback;
  options.dataConfig = 0x41;
  options.transmitConfig = 0x06;  // external loopback onto the cable
  (void)LoopbackTransmit();
  if (options.timedOut) return false;
  const uint8_t tsr = ReadRegister(kTsr);
  return !BothSet(tsr, kNoCarrier) && !BothSet(tsr, kExcessCollisions);
}

}  // namespace

void CableTest() {
  WriteRegister(kCr, kCrPage3Stopped);
  const uint8_t medium = ReadRegister(kMediumConfig);
  // With the link test disabled there is no carrier to check: the test is
  // neither passed nor failed and its cells keep what they show.
  if ((medium & kMediumBits) != kLinkTestDisabledBits) {
    TestCounters& counters = adapterLayer.counters;
    if (CableTransmissionPassed()) {
      ++counters.cablePass;
      PutCount(kCableRow, kPassColumn, counters.cablePass);
      PutCount(kCableRow, kFailColumn, counters.cableFail);
    } else {
      ++counters.cableFail;
      PutCount(kCableRow, kFailColumn, counters.cableFail);
      PutCount(kCableRow, kPassColumn, counters.cablePass);
    }
  }
  WriteRegister(kCr, kCrPage3Stopped);
  WriteRegister(kMediumConfig, medium);
  WriteRegister(kCr, kCrStopped);
}
