#include "setup_diag/adapter/adapter_layer_state.h"
#include "setup_diag/adapter/adapter_registers.h"
#include "setup_diag/adapter/onboard_tests.h"
#include "setup_diag/adapter/register_interface.h"
#include "setup_diag/adapter/test_bookkeeping.h"

using namespace adapter_regs;

namespace {

// How a loopback step is judged: by the FIFO contents, or by the ISR and RSR
// values read right after the transmission.
struct LoopbackStep {
  uint8_t dataConfig;
  uint8_t transmitConfig;
  bool addTrailer;
  bool useTestAddress;
  bool judgedByFifo;
  uint8_t expectedIsr;
  bool checkRsr;
  uint8_t expectedRsr;
};

constexpr LoopbackStep kSteps[] = {
    // Data path through the controller and the encoder/decoder, both byte
    // orders.
    {0x41, 0x02, false, true, true, 0, false, 0},
    {0x41, 0x04, false, true, true, 0, false, 0},
    {0x43, 0x02, false, true, true, 0, false, 0},
    {0x43, 0x04, false, true, true, 0, false, 0},
    // Sent without CRC: caught as a CRC error (PTX and RXE).
    {0x43, 0x05, false, true, false, 0x06, true, 0x02},
    // Host-supplied trailer as the CRC: received intact.
    {0x43, 0x05, true, true, false, 0x02, true, 0x01},
    // Not addressed to the station: transmitted, nothing received.
    {0x43, 0x04, false, false, false, 0x02, false, 0},
};

bool RunStep(const LoopbackStep& step) {
  LoopbackOptions& options = adapterLayer.loopback;
  options.dataConfig = step.dataConfig;
  options.transmitConfig = step.transmitConfig;
  options.addTrailer = step.addTrailer;
  options.useTestAddress = step.useTestAddress;
  const bool fifoMismatch = LoopbackTransmit();
  if (step.judgedByFifo) return !fifoMismatch;
  const uint8_t isr = ReadRegister(kIsr);
  if (isr != step.expectedIsr) return false;
  return !step.checkRsr || ReadRegister(kRsr) == step.expectedRsr;
}

}  // namespace

void LoopbackTest() {
  bool passed = true;
  for (const LoopbackStep& step : kSteps) {
    if (!RunStep(step)) {
      passed = false;
      break;
    }
  }
  TestCounters& counters = adapterLayer.counters;
  RecordOutcome(passed, counters.loopbackPass, counters.loopbackFail,
                kLoopbackRow);
}
