// The transmitter: TBCR bytes from page TPSR, with the frame check sequence
// appended unless TCR bit 0 inhibits it, at 10 Mbit/s. In a loopback mode the
// frame comes back into the receiver; in normal operation and in external
// loopback it goes onto the cable.
#include <algorithm>
#include <array>

#include "virtual_pc/lan_board/crc32.h"
#include "virtual_pc/lan_board/nic.h"

namespace lan_board {
namespace {

constexpr vpc::Nanoseconds kPreambleBits = 64;
constexpr vpc::Nanoseconds kInterframeGapBits = 96;
constexpr vpc::Nanoseconds kJamAttemptBits = kPreambleBits + 32;
constexpr vpc::Nanoseconds kSlotBits = 512;
constexpr int kAttempts = 16;
// How long a stalled transmission keeps TXP set: longer than any program
// waits for it; a reset ends it earlier.
constexpr vpc::Nanoseconds kStallTime = 3600 * vpc::kSecond;

}  // namespace

uint8_t Nic::LoopbackMode() const {
  // Loopback needs DCR's loopback select (bit 3 clear) as well as a TCR
  // loopback mode; with bit 3 set the controller runs normally, whatever
  // TCR says.
  if (regs_.dcr & dcr::kNormal) return 0;
  return (regs_.tcr & tcr::kLoopbackMask) >> 1;
}

bool Nic::CableInPath() const {
  // Modes 1 and 2 turn round inside the controller and the encoder/decoder;
  // normal operation and mode 3 go through the transceiver onto the cable.
  const uint8_t mode = LoopbackMode();
  return mode == 0 || mode == 3;
}

bool Nic::LiveOnWire() const {
  // Frames that wait for the host's time keep the board on the wire until
  // they have gone, also once the controller is stopped.
  return (w_.wire != nullptr && regs_.started && !resetting_ && CableInPath()) ||
         !outgoing_.empty();
}

bool Nic::Colliding() const {
  return CableInPath() && (w_.cable == CableState::kCollisions || abortThisTransmission_);
}

vpc::Nanoseconds Nic::TransmissionTime() const {
  if (stallThisTransmission_) return kStallTime;
  if (Colliding()) {
    // Every attempt collides at once; the controller backs off a growing
    // number of slot times and gives up after sixteen attempts.
    vpc::Nanoseconds bits = 0;
    for (int attempt = 1; attempt <= kAttempts; ++attempt) {
      bits += kJamAttemptBits;
      if (attempt < kAttempts) bits += static_cast<vpc::Nanoseconds>(attempt) * kSlotBits;
    }
    return bits * kBitTime;
  }
  return CableTime(SerializedSize());
}

size_t Nic::SerializedSize() const {
  const bool halfWords = LoopbackMode() != 0 && (regs_.dcr & dcr::kWordWide);
  const size_t bytes = halfWords ? regs_.tbcr / 2u : regs_.tbcr;
  return bytes + ((regs_.tcr & tcr::kInhibitCrc) ? 0 : 4);
}

bool Nic::FormsSoundCheckSequence() const {
  return !(regs_.tcr & tcr::kInhibitCrc) && !w_.faults.crcBroken;
}

vpc::Nanoseconds Nic::CableTime(size_t bytes) {
  return (kPreambleBits + 8 * static_cast<vpc::Nanoseconds>(bytes) + kInterframeGapBits) *
         kBitTime;
}

std::vector<uint8_t> Nic::SerializeFrame() const {
  const uint16_t start = static_cast<uint16_t>(regs_.tpsr << 8);
  const bool halfWords = LoopbackMode() != 0 && (regs_.dcr & dcr::kWordWide);
  std::vector<uint8_t> frame;
  if (halfWords) {
    // In word-wide loopback the serializer takes one byte of each buffer
    // word: the one at the odd address.
    frame.reserve(regs_.tbcr / 2 + 4);
    for (uint16_t i = 1; i < regs_.tbcr; i = static_cast<uint16_t>(i + 2)) {
      frame.push_back(w_.memory.Read(static_cast<uint16_t>(start + i)));
    }
  } else {
    frame.reserve(regs_.tbcr + 4u);
    for (uint16_t i = 0; i < regs_.tbcr; ++i) {
      frame.push_back(w_.memory.Read(static_cast<uint16_t>(start + i)));
    }
  }
  if (!(regs_.tcr & tcr::kInhibitCrc)) {
    const auto fcs = FrameCheckSequence(frame.data(), frame.size(), w_.faults.crcBroken);
    frame.insert(frame.end(), fcs.begin(), fcs.end());
  }
  return frame;
}

void Nic::StartTransmission() {
  if (transmitting_) return;
  transmitting_ = true;
  abortThisTransmission_ = false;
  stallThisTransmission_ = false;
  if (CableInPath()) {
    const TransmitFault& fault = w_.faults.transmit;
    ++transmissionsOnCable_;
    abortThisTransmission_ = (fault.failEvery != 0 && transmissionsOnCable_ % fault.failEvery == 0) ||
                             (fault.failAt != 0 && transmissionsOnCable_ == fault.failAt);
    stallThisTransmission_ = fault.stallAt != 0 && transmissionsOnCable_ == fault.stallAt;
  }
  const vpc::Nanoseconds time = TransmissionTime();
  transmitDoneAt_ = w_.clock.Now() + time;
  transmitEvent_ = w_.clock.Schedule(time, [this] { FinishTransmission(); });
}

void Nic::FinishTransmission() {
  transmitting_ = false;
  transmitEvent_ = 0;
  if (CableInPath() && w_.cable == CableState::kNone) {
    // Nothing on the other end: no carrier came back and no heartbeat.
    regs_.tsr = tsr::kCarrierLost | tsr::kHeartbeatLost;
    regs_.ncr = 0;
    regs_.isr |= isr::kTransmitError;
  } else if (Colliding()) {
    regs_.tsr = tsr::kAborted | tsr::kCollided;
    regs_.ncr = 0x0F;
    regs_.isr |= isr::kTransmitError;
  } else {
    std::vector<uint8_t> frame = SerializeFrame();
    regs_.tsr = tsr::kTransmitted;
    regs_.ncr = 0;
    regs_.isr |= isr::kPacketTransmitted;
    const uint8_t mode = LoopbackMode();
    const bool sound = FormsSoundCheckSequence();
    if (mode != 0) Receive(frame, true, sound);
    // External loopback turns round behind the transceiver: the frame is on
    // the cable too.
    if (mode == 0 || mode == 3) PutOnWire(std::move(frame), sound);
  }
  if (!regs_.started && !resetting_) RaiseReset();
  UpdateInterruptLine();
}

vpc::Nanoseconds Nic::NextFrameOut() const {
  if (outgoing_.empty()) return UINT64_MAX;
  const auto& [end, frame] = outgoing_.front();
  if (!sentAny_) return end;
  // A frame in the queue carries its check sequence only where the wire
  // does; its cable time counts it either way.
  return std::max(end, lastSentAt_ + CableTime(frame.size() + (w_.fcsOnWire ? 0 : 4)));
}

void Nic::SendFramesDue(vpc::Nanoseconds host) {
  while (!outgoing_.empty()) {
    const vpc::Nanoseconds due = NextFrameOut();
    if (due > host) break;
    if (!w_.wire->Send(outgoing_.front().second)) ++losses_.refused;
    outgoing_.pop_front();
    // A frame sent a little late keeps the pace of its own time; one sent
    // much later (a host that was busy elsewhere) counts from the host's
    // time now, so that the next does not follow it at once.
    lastSentAt_ = host - due <= kSendLateness ? due : host;
    sentAny_ = true;
  }
  // A wire that lost its segment on the way has no descriptor to wait on
  // until it finds it again: the receiver looks at it every so often.
  if (hostWatches_ && pollEvent_ == 0 && ReceivingFromWire() && w_.wire->Descriptor() < 0) {
    pollEvent_ = w_.clock.Schedule(kWirePollInterval, [this] { PollWire(); });
  }
}

void Nic::PutOnWire(std::vector<uint8_t> frame, bool sound) {
  // Without the check sequence on the wire the segment carries frames
  // without it, and one whose check sequence is wrong is discarded by the
  // segment as a switch discards it, so it never reaches another station.
  // With it, the frame goes as it is and its receiver finds the fault.
  // (`sound`: the check sequence was formed just before by a sound CRC
  // unit, so it needs no second look.)
  if (frame.size() < 4) return;
  const bool intact =
      w_.fcsOnWire || sound || FrameCheckSequenceValid(frame.data(), frame.size(), false);
  std::array<uint8_t, 4> fcs;
  std::copy(frame.end() - 4, frame.end(), fcs.begin());
  // (erase, not resize: GCC 12 cannot see that resize here only shrinks.)
  frame.erase(frame.end() - 4, frame.end());
  const WireFault& fault = w_.faults.wire;
  bool lost = false;
  bool damaged = false;
  if (w_.wire != nullptr) {
    ++framesOnWire_;
    lost = fault.dropEvery != 0 && framesOnWire_ % fault.dropEvery == 0;
    if (fault.damageEvery != 0 && framesOnWire_ % fault.damageEvery == 0 && frame.size() > 16) {
      // A data byte at an even (or odd) offset goes bad before the check
      // sequence is formed, so the receiver accepts the frame and only its
      // contents show the damage.
      const size_t pairs = (frame.size() - 16) / 2;
      const size_t offset = 16 + (fault.damageOdd ? 1 : 0) +
                            2 * ((framesOnWire_ / fault.damageEvery) % std::max<size_t>(pairs, 1));
      frame[offset] ^= 0xFF;
      damaged = true;
    }
  }
  // The capture sees the frame as it left the board, also when the segment
  // then discards or loses it.
  if (w_.capture != nullptr) w_.capture->Record(frame);
  if (w_.wire == nullptr || lost || !intact) return;
  if (w_.fcsOnWire) {
    // The check sequence as the board formed it (a broken CRC unit's too),
    // over the frame as it was in the buffer or, damaged, as it became.
    if (damaged) fcs = FrameCheckSequence(frame.data(), frame.size(), w_.faults.crcBroken);
    frame.insert(frame.end(), fcs.begin(), fcs.end());
  }
  if (hostWatches_) {
    // Its last bit leaves now on the clock; the host's time may not be
    // there yet.
    outgoing_.emplace_back(w_.clock.Now(), std::move(frame));
    return;
  }
  if (!w_.wire->Send(frame)) ++losses_.refused;
}

}  // namespace lan_board
