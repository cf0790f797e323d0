// A segment in memory for boards under test and the fuzz rigs: what one
// station sends reaches the queue of every other station on it at once,
// as a switch that never drops a frame. A station joins on its wire's
// first use, as a libvdeplug wire connects on its first use, so frames
// sent before a board ever looked at its cable do not wait for it. A rig
// may also put frames straight into a station's queue and read what the
// station sent.
#pragma once
#include <algorithm>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "virtual_pc/lan_board/wire.h"

namespace testing_support {

class MemorySegment;

class MemoryWire : public lan_board::Wire {
 public:
  // A wire alone (null): only the rig puts frames into it.
  explicit MemoryWire(MemorySegment* segment = nullptr) : segment_(segment) {}
  ~MemoryWire() override;
  MemoryWire(const MemoryWire&) = delete;
  MemoryWire& operator=(const MemoryWire&) = delete;

  void Send(const std::vector<uint8_t>& frame) override;
  bool Receive(std::vector<uint8_t>& frame) override {
    Join();
    if (incoming.empty()) return false;
    frame = std::move(incoming.front());
    incoming.pop_front();
    return true;
  }

  // Frames waiting for this station, oldest first.
  std::deque<std::vector<uint8_t>> incoming;
  // Every frame this station sent.
  std::vector<std::vector<uint8_t>> sent;

 private:
  friend class MemorySegment;
  void Join();

  MemorySegment* segment_;
  bool joined_ = false;
};

class MemorySegment {
 public:
  MemorySegment() = default;
  ~MemorySegment() {
    for (MemoryWire* station : stations_) station->segment_ = nullptr;
  }
  MemorySegment(const MemorySegment&) = delete;
  MemorySegment& operator=(const MemorySegment&) = delete;

  // A new station's cable, for the board to own.
  std::unique_ptr<MemoryWire> Plug() { return std::make_unique<MemoryWire>(this); }

 private:
  friend class MemoryWire;
  void Join(MemoryWire* station) { stations_.push_back(station); }
  void Leave(MemoryWire* station) {
    stations_.erase(std::remove(stations_.begin(), stations_.end(), station), stations_.end());
  }
  void Carry(const MemoryWire* from, const std::vector<uint8_t>& frame) {
    for (MemoryWire* station : stations_) {
      if (station != from) station->incoming.push_back(frame);
    }
  }

  std::vector<MemoryWire*> stations_;
};

inline MemoryWire::~MemoryWire() {
  if (segment_ != nullptr && joined_) segment_->Leave(this);
}

inline void MemoryWire::Join() {
  if (joined_ || segment_ == nullptr) return;
  joined_ = true;
  segment_->Join(this);
}

inline void MemoryWire::Send(const std::vector<uint8_t>& frame) {
  Join();
  sent.push_back(frame);
  if (segment_ != nullptr) segment_->Carry(this, frame);
}

}  // namespace testing_support
