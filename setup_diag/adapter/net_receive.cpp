// Reception out of the receive ring: each frame's ring header and frame head
// in one 20-byte remote read, the frame reported to the protocol, BNRY
// moved up behind it, and CURR compared after each frame so that the ring
// is emptied in one go.
#include "platform/platform.h"
#include "setup_diag/adapter/adapter_layer_state.h"
#include "setup_diag/adapter/adapter_registers.h"
#include "setup_diag/adapter/net_engine.h"
#include "setup_diag/adapter/net_events.h"
#include "setup_diag/adapter/register_interface.h"

using namespace adapter_regs;

namespace {

constexpr uint8_t kHeadBytes = 0x14;  // ring header (4) and frame head (16)
constexpr int kHeadWords = kHeadBytes / 2;

void CopyAddress(uint8_t* to, const uint16_t* words) {
  for (int i = 0; i < 3; ++i) {
    to[2 * i] = static_cast<uint8_t>(words[i]);
    to[2 * i + 1] = static_cast<uint8_t>(words[i] >> 8);
  }
}

// Pages from `from` forward to `to` round the ring.
int PagesAhead(uint8_t from, uint8_t to) {
  const RingLayout& ring = adapterLayer.ring;
  const int ringPages = ring.ringStop - ring.ringStart;
  return ((to - from) % ringPages + ringPages) % ringPages;
}

uint8_t PageBefore(uint8_t page) {
  const RingLayout& ring = adapterLayer.ring;
  const int before = page - 1;
  return static_cast<uint8_t>(before < ring.ringStart ? ring.ringStop - 1 : before);
}

uint8_t ReadCurrentPage() {
  WriteRegister(kCr, kCrPage1Started);
  return ReadRegister(kCurr);
}

// A next-page byte the board may have corrupted (a bad bit in its buffer
// memory) must point into the ring, past this frame, and not beyond the
// frames the board has stored; otherwise following it could read pages
// that hold no frame, or go round the ring for ever.
bool NextPageSound(uint8_t next, uint8_t knownCurrent) {
  const RingLayout& ring = adapterLayer.ring;
  if (next < ring.ringStart || next >= ring.ringStop) return false;
  const int ahead = PagesAhead(adapterLayer.rx.currentPage, next);
  return ahead >= 1 && ahead <= PagesAhead(adapterLayer.rx.currentPage, knownCurrent);
}

// Gives up the frames left in a ring whose headers cannot be trusted: the
// next frame is taken from where the board will store it. Leaves page 0.
void Resynchronise(uint8_t current) {
  RxState& rx = adapterLayer.rx;
  WriteRegister(kCr, kCrStarted);
  rx.nextPage = current;
  WriteRegister(kBnry, PageBefore(current));
  NetEvents().receiveErrors(1);
}

}  // namespace

void ReceivePackets() {
  RxState& rx = adapterLayer.rx;
  platform::PortIo& io = platform::GetPortIo();
  const uint16_t dataPort = static_cast<uint16_t>(adapterLayer.ioBase + kDataPort);
  // CURR as last read; before the first frame only the ring bounds it.
  uint8_t knownCurrent = PageBefore(rx.nextPage);
  for (;;) {
    WriteRegister(kCr, kCrStarted);
    WriteRegister(kIsr, kIsrPrx);
    WriteRegister(kRsar0, 0x00);
    WriteRegister(kRsar1, rx.nextPage);
    rx.currentPage = rx.nextPage;
    WriteRegister(kRbcr1, 0x00);
    WriteRegister(kRbcr0, kHeadBytes);
    WriteRegister(kCr, kCrRemoteRead);
    uint16_t head[kHeadWords];
    for (uint16_t& word : head) word = io.In16(dataPort);

    const uint8_t next = static_cast<uint8_t>(head[0] >> 8);
    if (!NextPageSound(next, knownCurrent)) {
      Resynchronise(ReadCurrentPage());
      return;
    }
    rx.nextPage = next;
    CopyAddress(rx.receivedDestination, &head[2]);
    CopyAddress(rx.receivedSource, &head[5]);
    rx.frameKind = static_cast<uint8_t>(head[9]);
    NetEvents().frameReceived(rx.frameKind, rx.receivedSource);

    // Whatever the protocol did with the frame left page 0 selected.
    WriteRegister(kBnry, PageBefore(rx.nextPage));
    knownCurrent = ReadCurrentPage();
    if (knownCurrent == rx.nextPage) {
      WriteRegister(kCr, kCrStarted);
      return;
    }
  }
}

void ReadFrameData() {
  RxState& rx = adapterLayer.rx;
  platform::PortIo& io = platform::GetPortIo();
  const uint16_t dataPort = static_cast<uint16_t>(adapterLayer.ioBase + kDataPort);
  WriteRegister(kRsar0, kHeadBytes);
  WriteRegister(kRsar1, rx.currentPage);
  WriteRegister(kRbcr1, static_cast<uint8_t>(kTestDataBytes >> 8));
  WriteRegister(kRbcr0, static_cast<uint8_t>(kTestDataBytes & 0xFF));
  WriteRegister(kCr, kCrRemoteRead);
  // One remote read: past PSTOP the board's remote DMA goes on at PSTART.
  for (uint16_t i = 0; i < kTestDataBytes; i += 2) {
    const uint16_t word = io.In16(dataPort);
    rx.receiveBuffer[i] = static_cast<uint8_t>(word);
    rx.receiveBuffer[i + 1] = static_cast<uint8_t>(word >> 8);
  }
}
