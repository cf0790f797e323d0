#include "virtual_pc/core/io_bus.h"

#include <algorithm>

namespace vpc {

void IoBus::Map(IoDevice* device, uint16_t base, uint16_t size) {
  mappings_.push_back({device, base, size, true});
}

void IoBus::Move(IoDevice* device, uint16_t newBase) {
  for (Mapping& m : mappings_) {
    if (m.device == device) m.base = newBase;
  }
}

void IoBus::Unmap(IoDevice* device) {
  std::erase_if(mappings_, [device](const Mapping& m) { return m.device == device; });
}

void IoBus::SetEnabled(IoDevice* device, bool enabled) {
  for (Mapping& m : mappings_) {
    if (m.device == device) m.enabled = enabled;
  }
}

uint32_t IoBus::Read(uint16_t port, unsigned width) {
  const uint32_t allOnes = width == 1 ? 0xFFu : width == 2 ? 0xFFFFu : 0xFFFFFFFFu;
  uint32_t value = allOnes;
  // Each byte lane of the access goes to whoever decodes that port. A device
  // decoding the first port gets the whole access; lanes that fall on ports
  // another device decodes (or none) are read from there byte by byte.
  for (unsigned lane = 0; lane < width; ++lane) {
    const uint16_t p = static_cast<uint16_t>(port + lane);
    for (const Mapping& m : mappings_) {
      if (!m.enabled) continue;
      const uint32_t offset = static_cast<uint16_t>(p - m.base);
      if (offset >= m.size) continue;
      if (lane > 0) {
        // Lanes already covered by a wide access at this device's first port.
        const uint32_t firstOffset = static_cast<uint16_t>(port - m.base);
        if (firstOffset < m.size) continue;
      }
      const unsigned w = lane == 0 ? width : 1;
      const uint32_t answer = m.device->Read(static_cast<uint16_t>(offset), w);
      const uint32_t mask = (w == 4 ? 0xFFFFFFFFu : ((1u << (8 * w)) - 1)) << (8 * lane);
      value &= (answer << (8 * lane)) | ~mask;
    }
  }
  return value & allOnes;
}

void IoBus::Write(uint16_t port, uint32_t value, unsigned width) {
  for (unsigned lane = 0; lane < width; ++lane) {
    const uint16_t p = static_cast<uint16_t>(port + lane);
    for (const Mapping& m : mappings_) {
      if (!m.enabled) continue;
      const uint32_t offset = static_cast<uint16_t>(p - m.base);
      if (offset >= m.size) continue;
      if (lane > 0) {
        const uint32_t firstOffset = static_cast<uint16_t>(port - m.base);
        if (firstOffset < m.size) continue;
        m.device->Write(static_cast<uint16_t>(offset), (value >> (8 * lane)) & 0xFF, 1);
      } else {
        m.device->Write(static_cast<uint16_t>(offset), value, width);
      }
    }
  }
}

}  // namespace vpc
