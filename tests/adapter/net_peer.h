// The other stations of an on-network test, played by the test itself on
// the far end of the board's segment: Responders that answer Searches and
// echo Data frames, Initiators that search and send Data frames, silent
// listeners. They run in the machine's virtual time (the test steps them
// from the machine's waits), so a test of a whole exchange is exact. One
// wire end carries them all; each takes the frames addressed to it.
#pragma once
#include <algorithm>
#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "virtual_pc/core/clock.h"
#include "virtual_pc/network/vde_wire.h"

namespace adapter_test {

using Address = std::array<uint8_t, 6>;
inline constexpr Address kBroadcastAddress = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
inline constexpr size_t kTestFrameBytes = 1040;

enum Kind : uint8_t { kSearch = 0, kReply = 1, kData = 2, kEcho = 3, kEnd = 4 };

// A test frame as the protocol sends it: A5h data, length field 1024.
inline std::vector<uint8_t> TestFrameTo(const Address& to, const Address& from, uint8_t kind) {
  std::vector<uint8_t> frame(kTestFrameBytes, 0xA5);
  std::copy(to.begin(), to.end(), frame.begin());
  std::copy(from.begin(), from.end(), frame.begin() + 6);
  frame[12] = 0x00;
  frame[13] = 0x04;
  frame[14] = kind;
  frame[15] = 0x00;
  return frame;
}

inline Address AddressAt(const std::vector<uint8_t>& frame, size_t offset) {
  Address a{};
  std::copy(frame.begin() + static_cast<long>(offset), frame.begin() + static_cast<long>(offset) + 6,
            a.begin());
  return a;
}

struct SeenFrame {
  vpc::Nanoseconds at;
  Address destination;
  Address source;
  uint8_t kind;
  size_t size;
};

class PeerSegment;

class Peer {
 public:
  enum class Role { kSilent, kResponder, kInitiator };

  Peer(PeerSegment& segment, Address address, Role role)
      : segment_(segment), address_(address), role_(role) {}

  // Responder: every Nth Echo is not sent; Echoes go out `echoDelay` after
  // their Data frame; one byte of every Nth Echo is damaged at that offset.
  size_t dropEchoEvery = 0;
  vpc::Nanoseconds echoDelay = 0;
  size_t damageEchoEvery = 0;
  size_t damageOffset = 16;
  bool replies = true;
  // Initiator: from `startAt` on, Searches every `searchInterval`; once
  // answered, `dataFrames` Data frames one every `dataInterval` (every Nth
  // damaged at damageOffset), then five End frames unless `sendsEnd` is off.
  vpc::Nanoseconds startAt = 0;
  vpc::Nanoseconds searchInterval = 200 * vpc::kMillisecond;
  size_t dataFrames = 10;
  vpc::Nanoseconds dataInterval = 2 * vpc::kMillisecond;
  size_t damageDataEvery = 0;
  bool sendsEnd = true;

  std::vector<SeenFrame> seen;  // every frame that reached this peer
  Address partner{};            // Initiator: the Responder that replied
  bool answered = false;
  vpc::Nanoseconds answeredAt = 0;
  size_t dataSent = 0;
  size_t echoes = 0;
  size_t dataReceived = 0;
  bool finished = false;
  vpc::Nanoseconds finishedAt = 0;

  const Address& address() const { return address_; }
  size_t Count(uint8_t kind) const {
    return static_cast<size_t>(std::count_if(seen.begin(), seen.end(),
                                             [kind](const SeenFrame& f) { return f.kind == kind; }));
  }

  void Take(vpc::Nanoseconds now, const std::vector<uint8_t>& frame);
  void Drive(vpc::Nanoseconds now);

 private:
  void Send(const std::vector<uint8_t>& frame, vpc::Nanoseconds due);

  PeerSegment& segment_;
  Address address_;
  Role role_;
  vpc::Nanoseconds nextAt_ = 0;
};

class PeerSegment {
 public:
  explicit PeerSegment(const std::string& url) : wire_(lan_board::OpenVdeWire(url, "test peers")) {}

  Peer& Add(Address address, Peer::Role role) {
    peers_.push_back(std::make_unique<Peer>(*this, address, role));
    return *peers_.back();
  }
  // A frame as it is (the tests' own junk included), at once.
  void SendNow(const std::vector<uint8_t>& frame) { wire_->Send(frame); }
  void SendAt(vpc::Nanoseconds due, std::vector<uint8_t> frame) {
    queue_.push_back({due, std::move(frame)});
  }

  // Takes what arrived, hands it to the peers it is for, and sends what is
  // due at virtual time `now`.
  void Step(vpc::Nanoseconds now) {
    std::vector<uint8_t> frame;
    while (wire_->Receive(frame)) {
      if (frame.size() < 16) continue;
      const Address to = AddressAt(frame, 0);
      for (auto& peer : peers_) {
        if (to == peer->address() || to == kBroadcastAddress) peer->Take(now, frame);
      }
    }
    for (auto& peer : peers_) peer->Drive(now);
    std::stable_sort(queue_.begin(), queue_.end(),
                     [](const Pending& a, const Pending& b) { return a.due < b.due; });
    while (!queue_.empty() && queue_.front().due <= now) {
      wire_->Send(queue_.front().frame);
      queue_.pop_front();
    }
  }

 private:
  struct Pending {
    vpc::Nanoseconds due;
    std::vector<uint8_t> frame;
  };
  std::unique_ptr<lan_board::Wire> wire_;
  std::vector<std::unique_ptr<Peer>> peers_;
  std::deque<Pending> queue_;
};

inline void Peer::Send(const std::vector<uint8_t>& frame, vpc::Nanoseconds due) {
  segment_.SendAt(due, frame);
}

inline void Peer::Take(vpc::Nanoseconds now, const std::vector<uint8_t>& frame) {
  const Address from = AddressAt(frame, 6);
  const uint8_t kind = frame[14];
  seen.push_back({now, AddressAt(frame, 0), from, kind, frame.size()});
  if (role_ == Role::kResponder) {
    if (kind == kSearch && replies) Send(TestFrameTo(from, address_, kReply), now);
    if (kind == kData) {
      ++echoes;
      if (dropEchoEvery != 0 && echoes % dropEchoEvery == 0) return;
      std::vector<uint8_t> echo = TestFrameTo(from, address_, kEcho);
      if (damageEchoEvery != 0 && echoes % damageEchoEvery == 0) echo[damageOffset] ^= 0xFF;
      Send(echo, now + echoDelay);
    }
  } else if (role_ == Role::kInitiator) {
    if (kind == kReply && !answered) {
      answered = true;
      answeredAt = now;
      partner = from;
      nextAt_ = now;
    }
    if (kind == kEcho) ++echoes;
  }
}

inline void Peer::Drive(vpc::Nanoseconds now) {
  if (role_ != Role::kInitiator || finished || now < startAt || now < nextAt_) return;
  if (!answered) {
    Send(TestFrameTo(kBroadcastAddress, address_, kSearch), now);
    nextAt_ = now + searchInterval;
    return;
  }
  if (dataSent < dataFrames) {
    std::vector<uint8_t> data = TestFrameTo(partner, address_, kData);
    ++dataSent;
    if (damageDataEvery != 0 && dataSent % damageDataEvery == 0) data[damageOffset] ^= 0xFF;
    Send(data, now);
    nextAt_ = now + dataInterval;
    return;
  }
  if (sendsEnd) {
    for (int i = 0; i < 5; ++i) Send(TestFrameTo(partner, address_, kEnd), now);
  }
  finished = true;
  finishedAt = now;
}

}  // namespace adapter_test
