// The controller as a network interface: the station address read from its
// PROM, the start with the receive ring, transmission of the transmit
// frame buffer from the transmit page, and the ring reset after an
// overflow.
#include "platform/helpers.h"
#include "platform/platform.h"
#include "setup_diag/adapter/adapter_layer_state.h"
#include "setup_diag/adapter/adapter_registers.h"
#include "setup_diag/adapter/net_engine.h"
#include "setup_diag/adapter/net_events.h"
#include "setup_diag/adapter/net_timing.h"
#include "setup_diag/adapter/register_interface.h"
#include "setup_diag/adapter/screen_cells.h"

using namespace adapter_regs;

namespace {

constexpr uint8_t kCrTransmitPending = 0x04;  // CR bit 2, TXP
constexpr uint8_t kSourceIdRow = 8;
constexpr uint8_t kFirstAddressColumn = 32;
constexpr uint16_t kFrameHeadBytes = 16;

void WriteCount(uint16_t lowOffset, uint16_t count) {
  WriteRegister(lowOffset, static_cast<uint8_t>(count & 0xFF));
  WriteRegister(static_cast<uint16_t>(lowOffset + 1), static_cast<uint8_t>(count >> 8));
}

}  // namespace

bool WaitTransmitterFree() {
  return WaitUntil([] { return (ReadRegister(kCr) & kCrTransmitPending) == 0; },
                   kTransmitterFreeTicks);
}

void ReadStationAddress() {
  platform::PortIo& io = platform::GetPortIo();
  const uint16_t dataPort = static_cast<uint16_t>(adapterLayer.ioBase + kDataPort);
  WriteRegister(kDcr, adapterLayer.ring.dataConfig);
  WriteRegister(kRsar0, 0x00);
  WriteRegister(kRsar1, 0x00);
  WriteRegister(kRbcr0, 0x0C);
  WriteRegister(kRbcr1, 0x00);
  WriteRegister(kCr, kCrRemoteRead);
  // The PROM holds each address byte in the low byte of a word.
  for (uint8_t& byte : adapterLayer.stationAddress) byte = static_cast<uint8_t>(io.In16(dataPort));
  for (int i = 0; i < 6; ++i) {
    PutHexByte(kSourceIdRow, static_cast<uint8_t>(kFirstAddressColumn + 3 * i),
               adapterLayer.stationAddress[i]);
  }
}

void StartNic() {
  const RingLayout& ring = adapterLayer.ring;
  WriteRegister(kCr, kCrPage1Stopped);
  WriteRegister(kCurr, ring.firstCurrent);
  adapterLayer.rx.nextPage = ring.firstCurrent;
  for (uint16_t i = 0; i < 6; ++i) {
    WriteRegister(static_cast<uint16_t>(kPar0 + i), adapterLayer.stationAddress[i]);
  }
  for (uint16_t i = 0; i < 8; ++i) WriteRegister(static_cast<uint16_t>(kMar0 + i), 0xFF);

  WriteRegister(kCr, kCrStopped);
  WriteRegister(kPstart, ring.ringStart);
  WriteRegister(kBnry, ring.ringStart);
  WriteRegister(kPstop, ring.ringStop);
  WriteRegister(kTpsr, ring.transmitPage);
  WriteRegister(kDcr, ring.dataConfig);
  WriteRegister(kTcr, 0x00);
  WriteRegister(kRcr, 0x0C);
  WriteRegister(kIsr, 0xFF);
  WriteRegister(kImr, kAdapterEvents);
  WriteRegister(kCr, kCrStarted);
}

void TransmitFrame(bool masked) {
  if (masked) WriteRegister(kImr, 0x00);
  if (!WaitTransmitterFree()) {
    // The board is stuck on its last frame: this one is not sent, and
    // counts as not transmitted.
    if (!adapterLayer.net.endPhase) NetEvents().transmitError();
    if (masked) WriteRegister(kImr, kAdapterEvents);
    return;
  }
  // One frame is on its way at a time, so an outcome still flagged belongs
  // to the frame before; the handler has not seen it yet (it was taking
  // frames out of the ring). It is counted now: left standing, the next
  // frame's outcome would merge with it into one.
  const uint8_t outcome = ReadRegister(kIsr) & (kIsrPtx | kIsrTxe);
  if (outcome != 0) AcknowledgeTransmission(outcome);
  const TestFrame& frame = adapterLayer.transmitFrame;
  const uint16_t length =
      static_cast<uint16_t>((frame.length[0] | frame.length[1] << 8) + kFrameHeadBytes);
  WriteRegister(kRsar0, 0x00);
  WriteRegister(kRsar1, adapterLayer.ring.transmitPage);
  WriteCount(kRbcr0, length);
  WriteRegister(kCr, kCrRemoteWrite);
  platform::PortIo& io = platform::GetPortIo();
  const uint16_t dataPort = static_cast<uint16_t>(adapterLayer.ioBase + kDataPort);
  const auto* bytes = reinterpret_cast<const uint8_t*>(&frame);
  for (uint16_t i = 0; i + 1 < length; i += 2) {
    io.Out16(dataPort, static_cast<uint16_t>(bytes[i] | bytes[i + 1] << 8));
  }
  WriteCount(kTbcr0, length);
  WriteRegister(kCr, kCrTransmit);
  if (masked) WriteRegister(kImr, kAdapterEvents);
}

void RecoverOverflow() {
  const RingLayout& ring = adapterLayer.ring;
  WriteRegister(kCr, kCrStopped);
  // Without RST in time the ring is reset all the same: the test ends here.
  (void)WaitForIsrBits(kIsrRst, kOverflowStopTicks);
  WriteRegister(kTcr, 0x02);
  WriteRegister(kCr, kCrPage1Stopped);
  WriteRegister(kCurr, ring.firstCurrent);
  WriteRegister(kCr, kCrStopped);
  WriteRegister(kBnry, ring.ringStart);
  WriteRegister(kCr, kCrStarted);
  WriteRegister(kIsr, kIsrOvw);
  WriteRegister(kTcr, 0x00);
  // The ring starts afresh at CURR: frames that still come before the test
  // has ended are taken from there, not from the old position.
  adapterLayer.rx.nextPage = ring.firstCurrent;
  adapterLayer.net.stopRequested = true;
}
