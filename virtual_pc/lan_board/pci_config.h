// The board's PCI configuration space: identity, network class, one I/O
// base address register for 32 ports, the Command register and the
// interrupt registers. It tells its owner when decoding or the base changes.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "virtual_pc/core/pci_bus.h"

namespace lan_board {

class PciConfigSpace : public vpc::PciFunction {
 public:
  struct Listener {
    std::function<void(uint16_t newBase)> baseMoved;
    std::function<void(bool ioEnabled)> decodingChanged;
  };

  PciConfigSpace(uint16_t ioBase, uint8_t interruptLine, Listener listener);

  uint32_t ConfigRead(uint8_t offset, unsigned width) override;
  void ConfigWrite(uint8_t offset, uint32_t value, unsigned width) override;

  uint16_t IoBase() const;
  bool IoEnabled() const { return (bytes_[0x04] & 0x01) != 0; }

  std::vector<uint8_t> Save() const;
  // Takes the saved bytes back and tells the listener about base and decoding.
  bool Restore(const std::vector<uint8_t>& saved);

 private:
  void WriteByte(uint8_t offset, uint8_t value);

  std::array<uint8_t, 256> bytes_{};
  Listener listener_;
};

}  // namespace lan_board
