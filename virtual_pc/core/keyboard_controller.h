// The keyboard controller: scan codes from the keyboard wait in its queue
// and are presented one at a time at port 60h, each raising IRQ 1. Reading
// port 60h takes the byte and lets the next one in. Port 64h is the status
// register (bit 0: output buffer full).
#pragma once
#include <cstdint>
#include <deque>
#include <vector>

#include "virtual_pc/core/io_bus.h"
#include "virtual_pc/core/irq_lines.h"

namespace vpc {

class KeyboardController {
 public:
  explicit KeyboardController(IrqLines& irqLines);
  void MapPorts(IoBus& bus);

  // Bytes the keyboard sends, in order.
  void Send(const std::vector<uint8_t>& scanCodes);
  // Nothing queued and nothing waiting in the output buffer.
  bool Idle() const { return !outputFull_ && queue_.empty(); }

 private:
  class DataPort : public IoDevice {
   public:
    explicit DataPort(KeyboardController& owner) : owner_(owner) {}
    uint32_t Read(uint16_t offset, unsigned width) override;
    void Write(uint16_t, uint32_t, unsigned) override {}
   private:
    KeyboardController& owner_;
  };
  class StatusPort : public IoDevice {
   public:
    explicit StatusPort(KeyboardController& owner) : owner_(owner) {}
    uint32_t Read(uint16_t offset, unsigned width) override;
    void Write(uint16_t, uint32_t, unsigned) override {}
   private:
    KeyboardController& owner_;
  };

  uint8_t TakeOutput();
  void LoadNext();

  IrqLines& irqLines_;
  DataPort dataPort_{*this};
  StatusPort statusPort_{*this};
  std::deque<uint8_t> queue_;
  uint8_t output_ = 0;
  bool outputFull_ = false;
};

}  // namespace vpc
