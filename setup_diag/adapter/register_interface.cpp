/*
 * Turns register offsets into port accesses at the layer's I/O base, and builds the reset and the
 * start-up programming on them. The base must be set before any call here, and the ring layout
 * before InitAdapter.
 */
#include "setup_diag/adapter/register_interface.h"

#include "platform/helpers.h"
#include "platform/platform.h"
#include "setup_diag/adapter/adapter_layer_state.h"
#include "setup_diag/adapter/adapter_registers.h"

using namespace adapter_regs;

namespace {

// RST must rise within this many ticks (about 0.3 s) after a reset.
constexpr uint16_t kResetTickLimit = 5;

// Page numbers: the six pages 40h-45h (1536 bytes) lie below the ring for transmission, and CURR
// starts one page after the ring start.
constexpr RingLayout kRingLayout = {
    .ringStart = 0x46,
    .ringStop = 0x80,
    .dataConfig = 0x49,
    .transmitPage = 0x40,
    .firstCurrent = 0x47,
};

}  // namespace

uint8_t ReadRegister(uint16_t offset) {
  return platform::GetPortIo().In8(
      static_cast<uint16_t>(adapterLayer.ioBase + offset));
}

void WriteRegister(uint16_t offset, uint8_t value) {
  platform::GetPortIo().Out8(static_cast<uint16_t>(adapterLayer.ioBase + offset),
                             value);
}

void WriteRegister16(uint16_t offset, uint16_t value) {
  platform::GetPortIo().Out16(
      static_cast<uint16_t>(adapterLayer.ioBase + offset), value);
}

bool WaitForIsrBits(uint8_t bits, uint16_t tickLimit) {
  return WaitUntil([bits] { return (ReadRegister(kIsr) & bits) != 0; }, tickLimit);
}

bool ResetAdapter() {
  // Reading the port triggers the reset; the byte read is then written back.
  const uint8_t resetByte = ReadRegister(kResetPort);
  WriteRegister(kResetPort, resetByte);
  WriteRegister(kCr, kCrStopped);
  return WaitForIsrBits(kIsrRst, kResetTickLimit);
}

void InitAdapter() {
  WriteRegister(kCr, kCrStopped);
  WriteRegister(kDcr, 0x41);
  WriteRegister(kTpsr, 0x40);
  WriteRegister(kTcr, 0x02);
  WriteRegister(kRcr, 0x0C);
  WriteRegister(kPstart, 0x40);
  WriteRegister(kPstop, 0x80);
  // A transmit count of 003Ch, 60 bytes.
  WriteRegister(kTbcr0, 0x3C);
  WriteRegister(kTbcr1, 0x00);
  WriteRegister(kIsr, 0xFF);
  // CURR lies in page 1. Page 0 must be selected again afterwards, or later page 0 offsets would
  // reach other registers.
  WriteRegister(kCr, kCrPage1Stopped);
  WriteRegister(kCurr, adapterLayer.ring.firstCurrent);
  WriteRegister(kCr, kCrStopped);
}

void ApplyRingLayout() { adapterLayer.ring = kRingLayout; }
