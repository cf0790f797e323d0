// One LAN board on buses, a clock and a store of its own, its cable on a
// wire that the fuzz target fills with frames, for the two board targets.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/support/memory_store.h"
#include "tests/support/memory_wire.h"
#include "virtual_pc/core/device_context.h"
#include "virtual_pc/lan_board/lan_board.h"

namespace fuzz {

class NoIrq : public vpc::IrqLines {
 public:
  void SetLine(uint8_t, bool) override {}
};

constexpr uint16_t kBase = 0x6100;

struct Rig {
  vpc::Clock clock;
  vpc::IoBus ioBus;
  vpc::PciBus pciBus;
  NoIrq irq;
  testing_support::MemoryStore store;
  vpc::DeviceContext context{clock, ioBus, pciBus, irq, store};
  // A wire on no segment: the target puts the frames of "other stations"
  // into it as the segment hands them over (without a check sequence).
  testing_support::MemoryWire* wire = nullptr;  // owned by the board
  std::unique_ptr<lan_board::LanBoard> board;

  Rig() {
    static const auto description = lan_board::ParseBoardDescription(
        nlohmann::json{{"io_base", "0x6100"}, {"irq", 11}}, "fuzz board");
    auto queue = std::make_unique<testing_support::MemoryWire>();
    wire = queue.get();
    board = lan_board::CreateLanBoard(*description, 0, context, std::move(queue), nullptr);
  }
  uint8_t In8(uint16_t offset) { return static_cast<uint8_t>(In(offset, 1)); }
  uint32_t In(uint16_t offset, unsigned width) {
    const uint32_t v = ioBus.Read(static_cast<uint16_t>(kBase + offset), width);
    clock.Advance(vpc::kMicrosecond);
    return v;
  }
  void Out(uint16_t offset, uint32_t value, unsigned width = 1) {
    ioBus.Write(static_cast<uint16_t>(kBase + offset), value, width);
    clock.Advance(vpc::kMicrosecond);
  }
  vpc::PciFunction& Pci() { return *pciBus.At(0, 0x10 << 3); }
};

}  // namespace fuzz
