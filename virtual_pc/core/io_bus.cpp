/*
 * Keeps a list of mappings and, derived from it, a table with one entry for each port. Changes to
 * the list are followed by a fresh decoding of the ports concerned, since the table would
 * otherwise send accesses to the wrong device. Accesses that the table cannot settle go to
 * ReadLanes and WriteLanes, which search the list itself.
 */
#include "virtual_pc/core/io_bus.h"

#include <algorithm>

namespace vpc {

IoBus::IoBus() : ports_(std::make_unique<std::array<Port, 0x10000>>()) {
  ports_->fill(Port{nullptr, kNobody, 0, 4});
}

void IoBus::Map(IoDevice* device, uint16_t base, uint16_t size) {
  mappings_.push_back({device, base, size, true, nextId_++});
  Redecode(base, size);
}

void IoBus::Move(IoDevice* device, uint16_t newBase) {
  // The ports left and the ports taken both change.
  std::vector<Mapping> left;
  // The old ranges are copied first, because Redecode needs them after the bases in the list have
  // changed.
  for (Mapping& m : mappings_) {
    if (m.device != device) continue;
    left.push_back(m);
    m.base = newBase;
  }
  for (const Mapping& m : left) Redecode(m.base, m.size);
  RedecodeMappingsOf(device);
}

void IoBus::Unmap(IoDevice* device) {
  std::vector<Mapping> gone;
  for (const Mapping& m : mappings_) {
    if (m.device == device) gone.push_back(m);
  }
  // The mappings must be out of the list before their ports are decoded again, or they would be
  // found once more.
  std::erase_if(mappings_, [device](const Mapping& m) { return m.device == device; });
  for (const Mapping& m : gone) Redecode(m.base, m.size);
}

void IoBus::SetEnabled(IoDevice* device, bool enabled) {
  for (Mapping& m : mappings_) {
    if (m.device == device) m.enabled = enabled;
  }
  RedecodeMappingsOf(device);
}

void IoBus::RedecodeMappingsOf(IoDevice* device) {
  for (const Mapping& m : mappings_) {
    if (m.device == device) Redecode(m.base, m.size);
  }
}

void IoBus::Redecode(uint16_t base, uint16_t size) {
  std::array<Port, 0x10000>& ports = *ports_;
  for (uint32_t i = 0; i < size; ++i) {
    const uint16_t port = static_cast<uint16_t>(base + i);
    Port decoded{nullptr, kNobody, 0, 0};
    for (const Mapping& m : mappings_) {
      // The subtraction wraps at 16 bits, so one comparison also rejects ports below the base:
      // port 5Fh against base 60h gives FFFFh.
      const uint16_t offset = static_cast<uint16_t>(port - m.base);
      if (!m.enabled || offset >= m.size) continue;
      if (decoded.owner != kNobody) {
        decoded = {nullptr, kShared, 0, 0};
        break;
      }
      decoded = {m.device, m.id, offset, 0};
    }
    ports[port] = decoded;
  }
  // A port's reach looks at the three ports after it.
  for (uint32_t i = 0; i < size + 3u; ++i) {
    Port& p = ports[static_cast<uint16_t>(base - 3 + i)];
    p.reach = 0;
    if (p.owner == kShared) continue;
    p.reach = 1;
    // With one-byte mappings at 60h and 64h only, port 60h reaches 4, but 61h reaches 3, so a
    // 32-bit access there goes lane by lane.
    while (p.reach < 4) {
      const uint32_t next =
          ports[static_cast<uint16_t>(base - 3 + i + p.reach)].owner;
      if (next != kNobody && next != p.owner) break;
      ++p.reach;
    }
  }
}

uint32_t IoBus::ReadLanes(uint16_t port, unsigned width) {
  const uint32_t allOnes = AllOnes(width);
  uint32_t value = allOnes;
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
      // A device at the first port answers for the whole width, even for lanes past its own range;
      // one found at a later lane gives a single byte.
      const unsigned w = lane == 0 ? width : 1;
      const uint32_t answer = m.device->Read(static_cast<uint16_t>(offset), w);
      const uint32_t mask = AllOnes(w) << (8 * lane);
      // Ones outside the mask leave the other lanes alone, so the AND joins only answers for the
      // same lanes.
      value &= (answer << (8 * lane)) | ~mask;
    }
  }
  return value & allOnes;
}

void IoBus::WriteLanes(uint16_t port, uint32_t value, unsigned width) {
  for (unsigned lane = 0; lane < width; ++lane) {
    const uint16_t p = static_cast<uint16_t>(port + lane);
    for (const Mapping& m : mappings_) {
      if (!m.enabled) continue;
      const uint32_t offset = static_cast<uint16_t>(p - m.base);
      if (offset >= m.size) continue;
      if (lane > 0) {
        const uint32_t firstOffset = static_cast<uint16_t>(port - m.base);
        if (firstOffset < m.size) continue;
        // Writing 1234h at 63h hands 12h to a device that starts at 64h.
        m.device->Write(static_cast<uint16_t>(offset), (value >> (8 * lane)) & 0xFF, 1);
      } else {
        m.device->Write(static_cast<uint16_t>(offset), value, width);
      }
    }
  }
}

}  // namespace vpc
