// The PCI bus behind the PCI BIOS: functions with a 256-byte configuration
// space each.
#pragma once
#include <cstdint>
#include <vector>

namespace vpc {

class PciFunction {
 public:
  virtual ~PciFunction() = default;
  // Configuration space access; width 1, 2 or 4, offset aligned to it.
  virtual uint32_t ConfigRead(uint8_t offset, unsigned width) = 0;
  virtual void ConfigWrite(uint8_t offset, uint32_t value, unsigned width) = 0;
};

class PciBus {
 public:
  struct Slot {
    PciFunction* function;
    uint8_t bus;
    uint8_t deviceFunction;  // device << 3 | function
  };
  void Attach(PciFunction* function, uint8_t bus, uint8_t deviceFunction);
  const std::vector<Slot>& Slots() const { return slots_; }
  PciFunction* At(uint8_t bus, uint8_t deviceFunction) const;

 private:
  std::vector<Slot> slots_;
};

}  // namespace vpc
