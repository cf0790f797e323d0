// A station for tests of the on-network test: an in-process virtual PC whose
// board is on a segment of the test's own, the test's peers on the same
// segment, and a driver that lets virtual time jump while the program only
// waits and steps the peers at every wait and pacing point.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/adapter/adapter_machine.h"
#include "tests/adapter/net_peer.h"
#include "tests/lan_board/wire_rig.h"

namespace adapter_test {

inline constexpr Address kStationAddress = {0x02, 0x00, 0x4C, 0x50, 0x00, 0x51};
inline constexpr Address kPeerAddress = {0x02, 0x00, 0x4C, 0x50, 0x00, 0x77};
inline constexpr Address kOtherPeerAddress = {0x02, 0x00, 0x4C, 0x50, 0x00, 0x88};

class StationDriver : public vpc::MachineDriver {
 public:
  explicit StationDriver(vpc::Machine& machine) : machine_(machine) {}
  PeerSegment* peers = nullptr;
  // Runs after the peers at every step (keys are pressed from here).
  std::function<void()> watch = [] {};
  // Runs when the program checks or waits for the BIOS keyboard.
  std::function<void()> keyboardWait = [] {};

  // Past this much virtual time the test counts as hung: the run is
  // broken off with an exception rather than left to hang the suite.
  vpc::Nanoseconds deadline = 120 * vpc::kSecond;
  struct Hung {};

  void AtWait(vpc::WaitKind kind, bool idle) override {
    Step();
    if (kind != vpc::WaitKind::kTickRead) keyboardWait();
    if (!idle) return;
    vpc::Clock& clock = machine_.GetClock();
    clock.AdvanceTo(std::min(clock.NextEventTime(), machine_.NextTickTime()));
    Step();
  }
  void AtPortPacing() override { Step(); }

 private:
  void Step() {
    if (machine_.GetClock().Now() > deadline) throw Hung{};
    if (peers != nullptr) peers->Step(machine_.GetClock().Now());
    watch();
  }
  vpc::Machine& machine_;
};

class StationFixture : public MachineFixture {
 protected:
  // A machine whose one board (IRQ `irq`, the station address) is on a
  // fresh segment, with `boardKeys` added to its entry.
  void BootStation(const std::string& boardKeys = "", int irq = 11) {
    segment_ = board_test::FreshSegment();
    std::string keys = "\"node_id\": \"02:00:4C:50:00:51\", \"segment\": \"" + segment_ + "\"";
    if (!boardKeys.empty()) keys += ", " + boardKeys;
    std::string json = OneBoardMachine(keys);
    json.replace(json.find("\"irq\": 11"), 9, "\"irq\": " + std::to_string(irq));
    Boot(json);
    peers_ = std::make_unique<PeerSegment>(segment_);
    driver_ = std::make_unique<StationDriver>(*machine_);
    driver_->peers = peers_.get();
    machine_->SetDriver(driver_.get());
  }
  void TearDown() override {
    if (machine_) machine_->SetDriver(nullptr);
  }

  Peer& AddPeer(Peer::Role role, Address address = kPeerAddress) {
    return peers_->Add(address, role);
  }

  // Lets 10 ms pass after the test, so the last frames leave the board and
  // reach the peers.
  void Flush() {
    for (int i = 0; i < 10; ++i) {
      machine_->GetClock().Advance(vpc::kMillisecond);
      peers_->Step(machine_->GetClock().Now());
    }
  }

  // Presses Esc (once) as soon as `condition` holds.
  void EscWhen(std::function<bool()> condition) {
    driver_->watch = [this, condition, pressed = false]() mutable {
      if (!pressed && condition()) {
        pressed = true;
        machine_->PressKey(0x1B, 0x01);
      }
    };
  }
  // Presses Esc once virtual time has reached `at`.
  void EscAt(vpc::Nanoseconds at) {
    EscWhen([this, at] { return machine_->GetClock().Now() >= at; });
  }

  std::string segment_;
  std::unique_ptr<StationDriver> driver_;
  std::unique_ptr<PeerSegment> peers_;
};

}  // namespace adapter_test
