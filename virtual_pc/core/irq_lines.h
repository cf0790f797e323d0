// Interrupt request lines 0-15 into the two 8259s. A device drives its line
// high or low; the controller latches a rising edge.
#pragma once
#include <cstdint>

namespace vpc {

class IrqLines {
 public:
  virtual ~IrqLines() = default;
  virtual void SetLine(uint8_t irq, bool high) = 0;
};

}  // namespace vpc
