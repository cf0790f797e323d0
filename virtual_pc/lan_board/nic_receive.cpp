// The receiver: the bytes of a frame pass the FIFO, the address filter
// decides whether the frame is for this station, the CRC unit checks it,
// and a good frame goes into the ring between PSTART and PSTOP behind a
// four-byte header (status, next page, byte count low and high).
#include <algorithm>

#include "virtual_pc/lan_board/crc32.h"
#include "virtual_pc/lan_board/nic.h"

namespace lan_board {
namespace {

constexpr size_t kAddressBytes = 6;
constexpr size_t kRuntLimit = 64;       // with the check sequence
constexpr size_t kMinimumFrame = 60;    // without it
constexpr size_t kRingHeaderBytes = 4;

bool IsBroadcast(const uint8_t* a) {
  return std::all_of(a, a + kAddressBytes, [](uint8_t b) { return b == 0xFF; });
}

}  // namespace

bool Nic::AddressAccepted(const uint8_t* destination) const {
  if (regs_.rcr & rcr::kPromiscuous) return true;
  if (IsBroadcast(destination)) return (regs_.rcr & rcr::kBroadcast) != 0;
  if (destination[0] & 0x01) {
    if (!(regs_.rcr & rcr::kMulticast)) return false;
    const unsigned bit = MulticastHashIndex(destination);
    return (regs_.mar[bit >> 3] >> (bit & 7)) & 1;
  }
  if (w_.faults.addressFilterBroken) return false;
  return std::equal(destination, destination + kAddressBytes, regs_.par.begin());
}

void Nic::CountTally(int counter) {
  uint8_t& c = regs_.tally[counter];
  if (c != 0xFF) ++c;
  if (c & 0x80) regs_.isr |= isr::kCounterOverflow;
}

void Nic::Receive(const std::vector<uint8_t>& frame, bool loopback, bool sound) {
  // The FIFO takes the bytes as they come in, round its eight slots.
  regs_.fifoRead = 0;
  auto passFifo = [this, &frame](size_t count) {
    for (size_t i = 0; i < count; ++i) regs_.fifo[i % regs_.fifo.size()] = frame[i];
  };
  if (frame.size() < kAddressBytes) {
    passFifo(frame.size());
    return;
  }
  if (!AddressAccepted(frame.data())) {
    // Recognition fails once the destination is in; the rest is not taken.
    passFifo(kAddressBytes);
    return;
  }
  passFifo(frame.size());
  if (frame.size() < kRuntLimit && !(regs_.rcr & rcr::kAcceptRunts)) return;

  const bool intact = (sound && !w_.faults.crcBroken) ||
                      FrameCheckSequenceValid(frame.data(), frame.size(), w_.faults.crcBroken);
  uint8_t status = intact ? rsr::kReceivedIntact : rsr::kCrcError;
  if (frame[0] & 0x01) status |= rsr::kMulticast;
  const uint16_t count = static_cast<uint16_t>(frame.size());
  // Behind the frame the FIFO holds the byte count and the status.
  const size_t n = frame.size();
  regs_.fifo[n % 8] = static_cast<uint8_t>(count);
  regs_.fifo[(n + 1) % 8] = static_cast<uint8_t>(count >> 8);
  regs_.fifo[(n + 2) % 8] = status;

  if (regs_.rcr & rcr::kMonitor) {
    regs_.rsr = status | rsr::kDisabled;
    if (!intact) CountTally(1);
    CountTally(2);
    return;
  }
  regs_.rsr = status;
  if (!intact) {
    CountTally(1);
    regs_.isr |= isr::kReceiveError;
  }
  // In loopback the frame ends in the FIFO; nothing goes into the ring.
  if (loopback) return;
  if (!intact && !(regs_.rcr & rcr::kSaveErrors)) return;
  StoreInRing(frame, status);
}

int Nic::FreeRingPages() const {
  const int ringPages = regs_.pstop - regs_.pstart;
  if (ringPages <= 0) return 0;
  // Free pages run from CURR up to, not into, the page BNRY names.
  return ((regs_.bnry - regs_.curr) % ringPages + ringPages) % ringPages;
}

void Nic::MoveBoundary(uint8_t bnry) {
  const int before = FreeRingPages();
  regs_.bnry = bnry;
  // The host has taken frames out of the ring: the overflow is over.
  if (FreeRingPages() > before) regs_.ringOverflow = false;
}

void Nic::StoreInRing(const std::vector<uint8_t>& frame, uint8_t status) {
  const int ringPages = regs_.pstop - regs_.pstart;
  if (ringPages <= 0 || regs_.curr < regs_.pstart || regs_.curr >= regs_.pstop) return;
  const int pages = static_cast<int>((frame.size() + kRingHeaderBytes + 255) / 256);
  if (pages > FreeRingPages()) {
    if (!regs_.ringOverflow) {
      if (losses_.overflows == 0) losses_.firstOverflowAfter = w_.clock.Now() - onWireSince_;
      ++losses_.overflows;
    }
    ++losses_.framesMissed;
    regs_.rsr |= rsr::kMissed;
    regs_.isr |= isr::kOverwrite;
    regs_.ringOverflow = true;
    CountTally(2);
    return;
  }
  int next = regs_.curr + pages;
  if (next >= regs_.pstop) next -= ringPages;
  const uint16_t ringStart = static_cast<uint16_t>(regs_.pstart << 8);
  const uint16_t ringEnd = static_cast<uint16_t>(regs_.pstop << 8);
  uint16_t at = static_cast<uint16_t>(regs_.curr << 8);
  auto put = [&](uint8_t byte) {
    w_.memory.Write(at, byte);
    ++at;
    if (at == ringEnd) at = ringStart;
  };
  const uint16_t count = static_cast<uint16_t>(frame.size());
  put(status);
  put(static_cast<uint8_t>(next));
  put(static_cast<uint8_t>(count));
  put(static_cast<uint8_t>(count >> 8));
  for (uint8_t byte : frame) put(byte);
  regs_.localAddress = at;
  regs_.curr = static_cast<uint8_t>(next);
  if (status & rsr::kReceivedIntact) regs_.isr |= isr::kPacketReceived;
}

vpc::Nanoseconds Nic::RingRoom() const {
  // A test frame with its check sequence, behind its ring header.
  constexpr size_t kTestFrameOnCable = 1040 + 4;
  constexpr int kPagesPerFrame = static_cast<int>((kTestFrameOnCable + kRingHeaderBytes + 255) / 256);
  return static_cast<vpc::Nanoseconds>(FreeRingPages() / kPagesPerFrame) * CableTime(kTestFrameOnCable);
}

bool Nic::ReceivingFromWire() const {
  return w_.wire != nullptr && regs_.started && !resetting_ && LoopbackMode() == 0;
}

void Nic::UpdateWirePolling() {
  if (!regs_.started || resetting_ || LoopbackMode() != 0) return;
  // The receiver is on the cable now: the capture begins, if there is one.
  if (w_.capture != nullptr) w_.capture->Open();
  if (!ReceivingFromWire() || pollEvent_ != 0) return;
  // Frames that came while the receiver was off were never heard.
  std::vector<uint8_t> stale;
  while (w_.wire->Receive(stale)) {
  }
  onWireSince_ = w_.clock.Now();
  pollEvent_ = w_.clock.Schedule(kWirePollInterval, [this] { PollWire(); });
}

void Nic::PollWire() {
  pollEvent_ = 0;
  if (!ReceivingFromWire()) return;
  // One frame at a time, each once the one before it would have finished
  // arriving at 10 Mbit/s: frames that piled up in the segment's socket
  // while the host was busy elsewhere wait there, not in the ring.
  const vpc::Nanoseconds now = w_.clock.Now();
  std::vector<uint8_t> frame;
  if (now >= receivingUntil_ && w_.wire->Receive(frame)) {
    if (w_.fcsOnWire) {
      // The frame as it came, check bytes and damage and all; the capture
      // shows it without the check bytes, as a capture of a cable does.
      if (w_.capture != nullptr) {
        w_.capture->Record(std::vector<uint8_t>(frame.begin(), frame.end() - std::min<size_t>(frame.size(), 4)));
      }
    } else {
      if (w_.capture != nullptr) w_.capture->Record(frame);
      // Stations on a virtual segment may leave short frames unpadded; the
      // check sequence the segment does not carry is the sender's own.
      if (frame.size() < kMinimumFrame) frame.resize(kMinimumFrame, 0x00);
      const auto fcs = FrameCheckSequence(frame.data(), frame.size(), false);
      frame.insert(frame.end(), fcs.begin(), fcs.end());
    }
    receivingUntil_ = now + CableTime(frame.size());
    // A check sequence formed here is sound; one that came on the wire is
    // what the receiver checks.
    Receive(frame, false, !w_.fcsOnWire);
    UpdateInterruptLine();
  }
  // The host says when a frame waits (WireReadable).
  if (hostWatches_ && w_.wire->Descriptor() >= 0) return;
  const vpc::Nanoseconds next = std::max(kWirePollInterval, receivingUntil_ > now ? receivingUntil_ - now : 0);
  pollEvent_ = w_.clock.Schedule(next, [this] { PollWire(); });
}

int Nic::WireDescriptor() const {
  // While a look is due anyway (a frame waits for the one before it to
  // finish arriving), that frame must not keep waking the host.
  if (!hostWatches_ || !ReceivingFromWire() || pollEvent_ != 0) return -1;
  return w_.wire->Descriptor();
}

void Nic::WireReadable() {
  if (!ReceivingFromWire() || pollEvent_ != 0) return;
  // As the look an event would make now, or once the frame before has
  // finished arriving: a frame that comes sooner waits in the socket.
  const vpc::Nanoseconds now = w_.clock.Now();
  if (receivingUntil_ > now) {
    pollEvent_ = w_.clock.Schedule(receivingUntil_ - now, [this] { PollWire(); });
    return;
  }
  PollWire();
}

}  // namespace lan_board
