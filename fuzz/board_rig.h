// One LAN board on buses, a clock and a store of its own, its cable on a
// wire that the fuzz target fills with frames, for the two board targets.
#pragma once
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "virtual_pc/core/device_context.h"
#include "virtual_pc/lan_board/lan_board.h"

namespace fuzz {

// Frames from "other stations", as the segment hands them over (without a
// check sequence), and what the board sends.
class QueueWire : public lan_board::Wire {
 public:
  bool Send(const std::vector<uint8_t>& frame) override {
    sent.push_back(frame);
    return true;
  }
  bool Receive(std::vector<uint8_t>& frame) override {
    if (incoming.empty()) return false;
    frame = std::move(incoming.front());
    incoming.pop_front();
    return true;
  }
  std::deque<std::vector<uint8_t>> incoming;
  std::vector<std::vector<uint8_t>> sent;
};

class NoIrq : public vpc::IrqLines {
 public:
  void SetLine(uint8_t, bool) override {}
};

class MemoryStore : public vpc::PersistentStore {
 public:
  std::optional<std::vector<uint8_t>> Load(const std::string& key, size_t) override {
    auto it = blobs.find(key);
    if (it == blobs.end()) return std::nullopt;
    return it->second;
  }
  void Save(const std::string& key, const std::vector<uint8_t>& data) override {
    blobs[key] = data;
  }
  std::map<std::string, std::vector<uint8_t>> blobs;
};

constexpr uint16_t kBase = 0x6100;

struct Rig {
  vpc::Clock clock;
  vpc::IoBus ioBus;
  vpc::PciBus pciBus;
  NoIrq irq;
  MemoryStore store;
  vpc::DeviceContext context{clock, ioBus, pciBus, irq, store};
  QueueWire* wire = nullptr;  // owned by the board
  std::unique_ptr<lan_board::LanBoard> board;

  Rig() {
    static const auto description = lan_board::ParseBoardDescription(
        nlohmann::json{{"io_base", "0x6100"}, {"irq", 11}}, "fuzz board");
    auto queue = std::make_unique<QueueWire>();
    wire = queue.get();
    board = lan_board::CreateLanBoardOnWire(*description, 0, context, std::move(queue));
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
