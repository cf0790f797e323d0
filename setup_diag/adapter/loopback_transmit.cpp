#include "setup_diag/adapter/adapter_layer_state.h"
#include "setup_diag/adapter/adapter_registers.h"
#include "setup_diag/adapter/onboard_tests.h"
#include "setup_diag/adapter/register_interface.h"

using namespace adapter_regs;

namespace {

constexpr uint8_t kTestAddress[6] = {0x00, 0x02, 0x04, 0x06, 0x08, 0x0A};
constexpr uint8_t kForeignAddressByte = 0x5A;
constexpr uint16_t kTrailer[4] = {0x9A9A, 0x6C6C, 0xE9E9, 0x8080};
constexpr uint8_t kExpectedFifo[8] = {0x9A, 0x6C, 0xE9, 0x80,
                                      0x04, 0x01, 0x01, 0xFE};
constexpr int kPatternWords = 256;
constexpr uint16_t kFrameLength = 512;
constexpr uint16_t kFrameWithTrailerLength = 520;
constexpr uint8_t kByteOrderSelect = 0x02;  // DCR bit 1
// RST must be seen within the reset test's limit; the transmission within
// more than two ticks.
constexpr uint16_t kRstTickLimit = 5;
constexpr uint16_t kTransmitTickLimit = 2;

void LoadStationAddress(bool useTestAddress) {
  WriteRegister(kCr, kCrPage1Stopped);
  for (uint16_t i = 0; i < 6; ++i) {
    WriteRegister(static_cast<uint16_t>(kPar0 + i),
                  useTestAddress ? kTestAddress[i] : kForeignAddressByte);
  }
  WriteRegister(kCr, kCrStopped);
}

void WriteByteCount(uint16_t lowOffset, uint16_t count) {
  WriteRegister(lowOffset, static_cast<uint8_t>(count & 0xFF));
  WriteRegister(static_cast<uint16_t>(lowOffset + 1),
                static_cast<uint8_t>(count >> 8));
}

// 256 words whose two bytes each count up by 2 on their own (0001h, 0203h,
// ... or, with byte-order select, 0100h, 0302h, ...).
void WritePatternFrame(uint8_t dataConfig) {
  const bool swapped = (dataConfig & kByteOrderSelect) != 0;
  uint8_t low = swapped ? 0x00 : 0x01;
  uint8_t high = swapped ? 0x01 : 0x00;
  for (int i = 0; i < kPatternWords; ++i) {
    WriteRegister16(kDataPort, static_cast<uint16_t>((high << 8) | low));
    low = static_cast<uint8_t>(low + 2);
    high = static_cast<uint8_t>(high + 2);
  }
}

bool FifoHoldsExpectedBytes() {
  bool matches = true;
  for (uint8_t expected : kExpectedFifo) {
    if (ReadRegister(kFifo) != expected) matches = false;
  }
  return matches;
}

}  // namespace

bool LoopbackTransmit() {
  LoopbackOptions& options = adapterLayer.loopback;
  LoadStationAddress(options.useTestAddress);

  // A board that never shows RST would stop the cycle here; it counts as a
  // transmission that timed out instead.
  if (!WaitForIsrBits(kIsrRst, kRstTickLimit)) {
    options.timedOut = true;
    options.fifoMismatch = true;
    return true;
  }

  WriteRegister(kTcr, 0x00);
  WriteRegister(kDcr, options.dataConfig);
  WriteRegister(kTcr, options.transmitConfig);
  WriteRegister(kRcr, 0x00);  // own physical address only
  WriteRegister(kIsr, 0xFF);

  const uint16_t length =
      options.addTrailer ? kFrameWithTrailerLength : kFrameLength;
  WriteRegister(kRsar0, 0x00);
  WriteRegister(kRsar1, adapterLayer.ring.transmitPage);
  WriteByteCount(kRbcr0, length);
  // Remote write; this also starts the controller in the chosen loopback mode.
  WriteRegister(kCr, kCrRemoteWrite);
  WritePatternFrame(options.dataConfig);
  if (options.addTrailer) {
    for (uint16_t word : kTrailer) WriteRegister16(kDataPort, word);
  }

  WriteRegister(kIsr, 0xFF);
  WriteByteCount(kTbcr0, length);
  WriteRegister(kTpsr, adapterLayer.ring.transmitPage);
  WriteRegister(kCr, kCrTransmit);
  options.timedOut = !WaitForIsrBits(kIsrPtx | kIsrTxe, kTransmitTickLimit);

  options.fifoMismatch = !FifoHoldsExpectedBytes();
  return options.fifoMismatch;
}
