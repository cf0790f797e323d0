// What the controller's local and remote DMA reach: the station address
// PROM in the low 16 KB (32 bytes, repeated through the space since only
// five address lines go to it) and the 16 KB packet RAM at 4000h-7FFFh.
// Above 7FFFh nothing answers.
#pragma once
#include <array>
#include <cstdint>
#include <optional>

#include "virtual_pc/lan_board/board_description.h"

namespace lan_board {

class BufferMemory {
 public:
  static constexpr uint16_t kRamStart = 0x4000;
  static constexpr uint16_t kRamSize = 0x4000;
  static constexpr uint16_t kPromSize = 32;

  explicit BufferMemory(std::optional<RamBitFault> fault) : fault_(fault) {}

  uint8_t Read(uint16_t address) const {
    uint8_t value;
    if (address < kRamStart) {
      value = prom_[address % kPromSize];
    } else if (address < kRamStart + kRamSize) {
      value = ram_[address - kRamStart];
    } else {
      return 0xFF;
    }
    if (fault_ && fault_->address == address) value &= static_cast<uint8_t>(~fault_->mask);
    return value;
  }

  void Write(uint16_t address, uint8_t value) {
    if (address >= kRamStart && address < kRamStart + kRamSize) ram_[address - kRamStart] = value;
  }

  // How many bytes from `address` on lie in the packet RAM, up to the
  // faulty bit when `reading`: the bytes a transfer may move through
  // RamAt without Read or Write.
  unsigned RamRun(uint16_t address, bool reading) const {
    if (address < kRamStart || address >= kRamStart + kRamSize) return 0;
    unsigned run = kRamStart + kRamSize - address;
    if (reading && fault_ && fault_->address >= address &&
        static_cast<unsigned>(fault_->address - address) < run) {
      run = fault_->address - address;
    }
    return run;
  }
  uint8_t* RamAt(uint16_t address) { return &ram_[address - kRamStart]; }

  // Loads the PROM with the station address, each byte twice so that a
  // word-wide read gives it in either byte lane.
  void LoadStationAddress(const std::array<uint8_t, 6>& address) {
    prom_.fill(0x00);
    for (size_t i = 0; i < 6; ++i) {
      prom_[2 * i] = address[i];
      prom_[2 * i + 1] = address[i];
    }
  }

  std::array<uint8_t, kPromSize>& Prom() { return prom_; }
  std::array<uint8_t, kRamSize>& Ram() { return ram_; }
  const std::array<uint8_t, kPromSize>& Prom() const { return prom_; }
  const std::array<uint8_t, kRamSize>& Ram() const { return ram_; }

 private:
  std::optional<RamBitFault> fault_;
  std::array<uint8_t, kPromSize> prom_{};
  std::array<uint8_t, kRamSize> ram_{};
};

}  // namespace lan_board
