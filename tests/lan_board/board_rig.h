// A LAN board on buses of its own, for register-level tests: a clock, an
// I/O bus, a PCI bus, interrupt lines that remember their level, and an
// in-memory persistent store that can outlive the board (power cycles).
// Its cable goes to a segment in memory when the rig is given one, else to
// the description's segment through the host's back end (for the tests of
// what the socket itself does).
#pragma once
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "virtual_pc/core/device_context.h"
#include "virtual_pc/lan_board/board_description.h"
#include "virtual_pc/lan_board/lan_board.h"
#include "virtual_pc/machine/board_on_host.h"
#include "tests/support/memory_store.h"
#include "tests/support/memory_wire.h"
#include "virtual_pc/network/host_checks.h"
#include "virtual_pc/network/pcap_capture.h"

namespace board_test {

class RecordingIrqLines : public vpc::IrqLines {
 public:
  void SetLine(uint8_t irq, bool high) override {
    if (high && !level[irq]) ++rises[irq];
    level[irq] = high;
  }
  std::array<bool, 16> level{};
  std::array<int, 16> rises{};
};

using testing_support::MemoryStore;

// Each port access takes this long, as on the PC's I/O bus.
constexpr vpc::Nanoseconds kPortAccessTime = vpc::kMicrosecond;
// One BIOS timer tick.
constexpr vpc::Nanoseconds kTick = 54925 * vpc::kMicrosecond;

class BoardRig {
 public:
  // `entry` is the board's description entry as JSON text; io_base and irq
  // default to 6100h and 11 when it leaves them out.
  explicit BoardRig(const std::string& entry = "{}", int index = 0);
  // A board whose cable goes to `segment` (which outlives the rig).
  BoardRig(testing_support::MemorySegment& segment, const std::string& entry);
  // A second board sharing this rig's clock, buses and store.
  BoardRig(BoardRig& shared, const std::string& entry, int index);

  // Power off and on: the board is built again; the store keeps its blobs.
  void PowerCycle();

  uint8_t In8(uint16_t offset) { return static_cast<uint8_t>(Access(offset, 1)); }
  uint16_t In16(uint16_t offset) { return static_cast<uint16_t>(Access(offset, 2)); }
  uint32_t In32(uint16_t offset) { return Access(offset, 4); }
  void Out8(uint16_t offset, uint8_t v) { Put(offset, v, 1); }
  void Out16(uint16_t offset, uint16_t v) { Put(offset, v, 2); }
  void Out32(uint16_t offset, uint32_t v) { Put(offset, v, 4); }
  // IoDelay: `count` reads of port 61h, a microsecond each.
  void IoDelay(unsigned count) { clock().Advance(count * vpc::kMicrosecond); }
  void Wait(vpc::Nanoseconds time) { clock().Advance(time); }

  uint32_t PciRead(uint8_t offset, unsigned width);
  void PciWrite(uint8_t offset, uint32_t value, unsigned width);

  vpc::Clock& clock() { return *clock_; }
  vpc::IoBus& ioBus() { return *ioBus_; }
  RecordingIrqLines& irqLines() { return *irq_; }
  MemoryStore& store() { return *store_; }
  lan_board::LanBoard& board() { return *board_; }
  uint16_t base = 0x6100;

 private:
  uint32_t Access(uint16_t offset, unsigned width);
  void Put(uint16_t offset, uint32_t value, unsigned width);
  void Build();
  vpc::PciFunction& Function() {
    return *pciBus_->At(0, static_cast<uint8_t>((0x10 + index_) << 3));
  }

  std::shared_ptr<vpc::Clock> clock_;
  std::shared_ptr<vpc::IoBus> ioBus_;
  std::shared_ptr<vpc::PciBus> pciBus_;
  std::shared_ptr<RecordingIrqLines> irq_;
  std::shared_ptr<MemoryStore> store_;
  std::unique_ptr<vpc::DeviceContext> context_;
  nlohmann::json entry_;
  int index_;
  testing_support::MemorySegment* segment_ = nullptr;
  std::unique_ptr<lan_board::LanBoard> board_;
};

inline BoardRig::BoardRig(const std::string& entry, int index)
    : clock_(std::make_shared<vpc::Clock>()),
      ioBus_(std::make_shared<vpc::IoBus>()),
      pciBus_(std::make_shared<vpc::PciBus>()),
      irq_(std::make_shared<RecordingIrqLines>()),
      store_(std::make_shared<MemoryStore>()),
      entry_(nlohmann::json::parse(entry)),
      index_(index) {
  Build();
}

inline BoardRig::BoardRig(testing_support::MemorySegment& segment, const std::string& entry)
    : clock_(std::make_shared<vpc::Clock>()),
      ioBus_(std::make_shared<vpc::IoBus>()),
      pciBus_(std::make_shared<vpc::PciBus>()),
      irq_(std::make_shared<RecordingIrqLines>()),
      store_(std::make_shared<MemoryStore>()),
      entry_(nlohmann::json::parse(entry)),
      index_(0),
      segment_(&segment) {
  Build();
}

inline BoardRig::BoardRig(BoardRig& shared, const std::string& entry, int index)
    : clock_(shared.clock_),
      ioBus_(shared.ioBus_),
      pciBus_(shared.pciBus_),
      irq_(shared.irq_),
      store_(shared.store_),
      entry_(nlohmann::json::parse(entry)),
      index_(index) {
  Build();
}

inline void BoardRig::Build() {
  if (!entry_.contains("io_base")) entry_["io_base"] = "0x6100";
  if (!entry_.contains("irq")) entry_["irq"] = 11;
  const auto description = lan_board::ParseBoardDescription(entry_, "test board", "",
                                                            lan_board::NetworkHostChecks());
  base = description->ioBase;
  context_ = std::make_unique<vpc::DeviceContext>(
      vpc::DeviceContext{*clock_, *ioBus_, *pciBus_, *irq_, *store_});
  if (segment_ == nullptr) {
    board_ = vpc::CreateLanBoardOnHost(*description, index_, *context_);
    return;
  }
  board_ = lan_board::CreateLanBoard(
      *description, index_, *context_, segment_->Plug(),
      description->capture.empty() ? nullptr : lan_board::OpenPcapCapture(description->capture));
}

inline void BoardRig::PowerCycle() {
  board_.reset();
  *pciBus_ = vpc::PciBus();
  Build();
}

inline uint32_t BoardRig::Access(uint16_t offset, unsigned width) {
  const uint32_t v = ioBus_->Read(static_cast<uint16_t>(base + offset), width);
  clock_->Advance(kPortAccessTime);
  return v;
}

inline void BoardRig::Put(uint16_t offset, uint32_t value, unsigned width) {
  ioBus_->Write(static_cast<uint16_t>(base + offset), value, width);
  clock_->Advance(kPortAccessTime);
}

inline uint32_t BoardRig::PciRead(uint8_t offset, unsigned width) {
  return Function().ConfigRead(offset, width);
}

inline void BoardRig::PciWrite(uint8_t offset, uint32_t value, unsigned width) {
  Function().ConfigWrite(offset, value, width);
}

}  // namespace board_test
