#include "virtual_pc/core/system_control_port.h"

namespace vpc {

namespace {
constexpr Nanoseconds kRefreshPeriod = 15085;  // ns between refresh toggles
}

uint32_t SystemControlPort::Read(uint16_t, unsigned width) {
  const bool refresh = (clock_.Now() / kRefreshPeriod) & 1;
  const uint8_t value = static_cast<uint8_t>((latched_ & 0x0F) | (refresh ? 0x10 : 0));
  return width == 1 ? value : (value | 0xFFFFFF00u);
}

void SystemControlPort::Write(uint16_t, uint32_t value, unsigned) {
  latched_ = static_cast<uint8_t>(value);
}

uint8_t PortRangeDevice::DefaultValue(uint16_t port) {
  // Registers of a real card differ from each other; bit 7 clear keeps every
  // one of them distinct from an empty port's FFh.
  const uint8_t low = static_cast<uint8_t>(port);
  const uint8_t high = static_cast<uint8_t>(port >> 8);
  return static_cast<uint8_t>((low * 5 + high * 3 + 0x11) & 0x7F);
}

uint32_t PortRangeDevice::Read(uint16_t offset, unsigned width) {
  uint32_t value = 0;
  for (unsigned lane = 0; lane < width; ++lane) {
    const uint32_t at = offset + lane;
    uint8_t byte = 0xFF;  // lanes past the end of the range are not driven
    if (at < size_) {
      byte = values_.empty() ? DefaultValue(static_cast<uint16_t>(base_ + at))
                             : values_[(first_ + at) % values_.size()];
    }
    value |= static_cast<uint32_t>(byte) << (8 * lane);
  }
  return value;
}

}  // namespace vpc
