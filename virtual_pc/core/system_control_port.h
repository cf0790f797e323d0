// System control port B (61h): speaker and timer-2 gate bits as written,
// and the memory-refresh toggle in bit 4 that flips every 15 microseconds,
// which is what programs read it for when they want a short pause.
#pragma once
#include <cstdint>

#include "virtual_pc/core/clock.h"
#include "virtual_pc/core/io_bus.h"

namespace vpc {

class SystemControlPort : public IoDevice {
 public:
  explicit SystemControlPort(const Clock& clock) : clock_(clock) {}
  uint32_t Read(uint16_t offset, unsigned width) override;
  void Write(uint16_t offset, uint32_t value, unsigned width) override;
  uint8_t Latched() const { return latched_; }
  void SetLatched(uint8_t value) { latched_ = value; }

 private:
  const Clock& clock_;
  uint8_t latched_ = 0x00;
};

// A range of ports that some device of the machine answers: each register
// reads a value of its own (a function of the port, never FFh) and ignores
// writes.
class PortRangeDevice : public IoDevice {
 public:
  PortRangeDevice(uint16_t base, uint32_t size) : base_(base), size_(size) {}
  uint32_t Read(uint16_t offset, unsigned width) override;
  void Write(uint16_t, uint32_t, unsigned) override {}
  static uint8_t ValueAt(uint16_t port);

 private:
  uint16_t base_;
  uint32_t size_;
};

}  // namespace vpc
