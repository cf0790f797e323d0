// System control port B (61h): speaker and timer-2 gate bits as written,
// and the memory-refresh toggle in bit 4 that flips every 15 microseconds,
// which is what programs read it for when they want a short pause.
#pragma once
#include <cstdint>
#include <utility>
#include <vector>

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

// A range of ports that some device of the machine answers, or a piece of
// one that starts `first` ports into it. Port i of the whole range (i from
// 0) reads values[i mod n] when n values are given, else DefaultValue of its
// port number; writes are ignored.
class PortRangeDevice : public IoDevice {
 public:
  PortRangeDevice(uint16_t base, uint32_t first, uint32_t size, std::vector<uint8_t> values)
      : base_(base), first_(first), size_(size), values_(std::move(values)) {}
  uint32_t Read(uint16_t offset, unsigned width) override;
  void Write(uint16_t, uint32_t, unsigned) override {}
  // (low byte of the port x 5 + high byte x 3 + 11h) AND 7Fh.
  static uint8_t DefaultValue(uint16_t port);

 private:
  uint16_t base_;  // the piece's first port
  uint32_t first_;
  uint32_t size_;  // of the piece
  std::vector<uint8_t> values_;
};

}  // namespace vpc
