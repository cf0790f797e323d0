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

  // The packet RAM of `count` bytes from `address` on, for moving them at
  // once: null where they are not all in the RAM, or (to read) where the
  // faulty bit lies among them, so that each byte goes through Read/Write.
  const uint8_t* RamToRead(uint16_t address, unsigned count) const {
    if (fault_ && static_cast<uint16_t>(fault_->address - address) < count) return nullptr;
    return InRam(address, count) ? &ram_[address - kRamStart] : nullptr;
  }
  uint8_t* RamToWrite(uint16_t address, unsigned count) {
    return InRam(address, count) ? &ram_[address - kRamStart] : nullptr;
  }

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
  static bool InRam(uint16_t address, unsigned count) {
    return address >= kRamStart && address + count <= kRamStart + kRamSize;
  }

  std::optional<RamBitFault> fault_;
  std::array<uint8_t, kPromSize> prom_{};
  std::array<uint8_t, kRamSize> ram_{};
};

}  // namespace lan_board
