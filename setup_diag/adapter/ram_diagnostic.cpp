#include "platform/helpers.h"
#include "platform/platform.h"
#include "setup_diag/adapter/adapter_layer_state.h"
#include "setup_diag/adapter/adapter_registers.h"
#include "setup_diag/adapter/onboard_tests.h"
#include "setup_diag/adapter/register_interface.h"
#include "setup_diag/adapter/test_bookkeeping.h"

using namespace adapter_regs;

namespace {

// The packet buffer: 4000h bytes from buffer address 4000h.
constexpr uint16_t kBufferStart = 0x4000;
constexpr uint16_t kBufferBytes = 0x4000;
constexpr uint16_t kBufferWords = kBufferBytes / 2;
constexpr uint16_t kBufferDoubleWords = kBufferBytes / 4;
// The test does not wait for the remote DMA to finish; this pause between
// writing and reading back is enough.
constexpr uint16_t kSettlePause = 1024;

uint16_t DataPort() {
  return static_cast<uint16_t>(adapterLayer.ioBase + kDataPort);
}

void SetUpBuffer() {
  WriteRegister(kDcr, 0x41);
  WriteRegister(kPstart, 0x40);
  WriteRegister(kPstop, 0x80);
}

// Values p, p+1, p+2, ... in 16 bits.
bool WordPass(uint16_t pattern) {
  platform::PortIo& io = platform::GetPortIo();
  SetUpBuffer();
  WriteRegister(kRbcr0, kBufferBytes & 0xFF);
  WriteRegister(kRbcr1, kBufferBytes >> 8);
  WriteRegister(kRsar0, kBufferStart & 0xFF);
  WriteRegister(kRsar1, kBufferStart >> 8);
  WriteRegister(kCr, kCrRemoteWrite);
  for (uint16_t i = 0; i < kBufferWords; ++i) {
    io.Out16(DataPort(), static_cast<uint16_t>(pattern + i));
  }
  platform::IoDelay(kSettlePause);
  WriteRegister(kRsar0, kBufferStart & 0xFF);
  WriteRegister(kRsar1, kBufferStart >> 8);
  WriteRegister(kRbcr0, kBufferBytes & 0xFF);
  WriteRegister(kRbcr1, kBufferBytes >> 8);
  WriteRegister(kCr, kCrRemoteRead);
  bool passed = true;
  for (uint16_t i = 0; i < kBufferWords; ++i) {
    if (io.In16(DataPort()) != static_cast<uint16_t>(pattern + i)) {
      passed = false;
      break;
    }
  }
  WriteRegister(kCr, kCrStopped);
  return passed;
}

// Values q, q-1, q-2, ... in 32 bits; the count and address registers are
// written as 16-bit pairs.
bool DoubleWordPass(uint32_t pattern) {
  platform::PortIo& io = platform::GetPortIo();
  SetUpBuffer();
  WriteRegister16(kRbcr0, kBufferBytes);
  WriteRegister16(kRsar0, kBufferStart);
  WriteRegister(kCr, kCrRemoteWrite);
  for (uint32_t i = 0; i < kBufferDoubleWords; ++i) {
    io.Out32(DataPort(), pattern - i);
  }
  platform::IoDelay(kSettlePause);
  WriteRegister16(kRsar0, kBufferStart);
  WriteRegister16(kRbcr0, kBufferBytes);
  WriteRegister(kCr, kCrRemoteRead);
  bool passed = true;
  for (uint32_t i = 0; i < kBufferDoubleWords; ++i) {
    if (io.In32(DataPort()) != pattern - i) {
      passed = false;
      break;
    }
  }
  WriteRegister(kCr, kCrStopped);
  return passed;
}

}  // namespace

void RamTest() {
  const bool passed = WordPass(0x5A5A) && WordPass(0xA5A5) &&
                      DoubleWordPass(0x5A5A5A5A) && DoubleWordPass(0xA5A5A5A5);
  TestCounters& counters = adapterLayer.counters;
  RecordOutcome(passed, counters.ramPass, counters.ramFail, kRamRow);
}
