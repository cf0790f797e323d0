/*
 * Keeps attached functions in order of attachment without owning them; on a duplicate address, At
 * finds the first one attached.
 */
#include "virtual_pc/core/pci_bus.h"

namespace vpc {

void PciBus::Attach(PciFunction* function, uint8_t bus, uint8_t deviceFunction) {
  slots_.push_back({function, bus, deviceFunction});
}

PciFunction* PciBus::At(uint8_t bus, uint8_t deviceFunction) const {
  for (const Slot& s : slots_) {
    if (s.bus == bus && s.deviceFunction == deviceFunction) return s.function;
  }
  return nullptr;
}

}  // namespace vpc
