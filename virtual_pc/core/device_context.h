// What a device model is wired to when the machine is built.
#pragma once
#include "virtual_pc/core/clock.h"
#include "virtual_pc/core/io_bus.h"
#include "virtual_pc/core/irq_lines.h"
#include "virtual_pc/core/pci_bus.h"
#include "virtual_pc/files/persistent_store.h"

namespace vpc {

struct DeviceContext {
  Clock& clock;
  IoBus& ioBus;
  PciBus& pciBus;
  IrqLines& irqLines;
  PersistentStore& store;
};

}  // namespace vpc
