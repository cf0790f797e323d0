#include "virtual_pc/lan_board/pci_config.h"

#include <algorithm>

#include "virtual_pc/lan_board/identity.h"

namespace lan_board {
namespace {

// Bits a configuration write may change, per byte of the first 64. Whatever
// is not listed here is read-only (identity, class, the BAR's size bits).
constexpr uint8_t WritableMask(uint8_t offset) {
  switch (offset) {
    case 0x04: return 0x47;  // I/O space, memory space, bus master, parity
    case 0x05: return 0x01;  // SERR enable
    case 0x0C: return 0xFF;  // cache line size
    case 0x0D: return 0xFF;  // latency timer
    // BAR0: an I/O window of 32 ports decoded on 16 address lines, so only
    // bits 15-5 of the low word hold the base; bit 0 reads 1 (I/O space).
    case 0x10: return 0xE0;
    case 0x11: return 0xFF;
    case 0x3C: return 0xFF;  // Interrupt Line: the system's note of the IRQ
    default: return 0x00;
  }
}

void Put16(std::array<uint8_t, 256>& b, unsigned at, uint16_t v) {
  b[at] = static_cast<uint8_t>(v);
  b[at + 1] = static_cast<uint8_t>(v >> 8);
}

}  // namespace

PciConfigSpace::PciConfigSpace(uint16_t ioBase, uint8_t interruptLine, Listener listener)
    : listener_(std::move(listener)) {
  Put16(bytes_, 0x00, ADAPTER_VENDOR_ID);
  Put16(bytes_, 0x02, ADAPTER_DEVICE_ID);
  // The system's set-up left I/O decoding on, as a PC BIOS does for a
  // device it has given resources to.
  Put16(bytes_, 0x04, 0x0001);
  Put16(bytes_, 0x06, 0x0200);  // medium DEVSEL timing
  bytes_[0x08] = 0x01;          // revision
  bytes_[0x09] = 0x00;          // programming interface
  bytes_[0x0A] = 0x00;          // subclass: Ethernet
  bytes_[0x0B] = 0x02;          // class: network controller
  bytes_[0x0E] = 0x00;          // header type 0, single function
  Put16(bytes_, 0x10, static_cast<uint16_t>((ioBase & 0xFFE0) | 0x0001));
  Put16(bytes_, 0x2C, ADAPTER_VENDOR_ID);
  Put16(bytes_, 0x2E, ADAPTER_DEVICE_ID);
  bytes_[0x3C] = interruptLine;
  bytes_[0x3D] = 0x01;  // interrupt pin A
  bytes_[0x3E] = 0x00;
  bytes_[0x3F] = 0x00;
}

uint16_t PciConfigSpace::IoBase() const {
  return static_cast<uint16_t>((bytes_[0x10] | bytes_[0x11] << 8) & 0xFFE0);
}

uint32_t PciConfigSpace::ConfigRead(uint8_t offset, unsigned width) {
  uint32_t value = 0;
  for (unsigned i = 0; i < width; ++i) {
    value |= static_cast<uint32_t>(bytes_[static_cast<uint8_t>(offset + i)]) << (8 * i);
  }
  return value;
}

void PciConfigSpace::ConfigWrite(uint8_t offset, uint32_t value, unsigned width) {
  const uint16_t oldBase = IoBase();
  const bool oldEnabled = IoEnabled();
  for (unsigned i = 0; i < width; ++i) {
    WriteByte(static_cast<uint8_t>(offset + i), static_cast<uint8_t>(value >> (8 * i)));
  }
  if (IoBase() != oldBase && listener_.baseMoved) listener_.baseMoved(IoBase());
  if (IoEnabled() != oldEnabled && listener_.decodingChanged) {
    listener_.decodingChanged(IoEnabled());
  }
}

void PciConfigSpace::WriteByte(uint8_t offset, uint8_t value) {
  if (offset == 0x06 || offset == 0x07) {
    // Status: error bits are cleared by writing 1; the board raises none.
    return;
  }
  const uint8_t mask = WritableMask(offset);
  bytes_[offset] = static_cast<uint8_t>((bytes_[offset] & ~mask) | (value & mask));
}

std::vector<uint8_t> PciConfigSpace::Save() const {
  return std::vector<uint8_t>(bytes_.begin(), bytes_.end());
}

bool PciConfigSpace::Restore(const std::vector<uint8_t>& saved) {
  if (saved.size() != bytes_.size()) return false;
  std::copy(saved.begin(), saved.end(), bytes_.begin());
  if (listener_.baseMoved) listener_.baseMoved(IoBase());
  if (listener_.decodingChanged) listener_.decodingChanged(IoEnabled());
  return true;
}

}  // namespace lan_board
