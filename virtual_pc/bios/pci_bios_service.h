// The PCI BIOS (int 1Ah, AH = B1h) over the machine's PCI bus.
#pragma once
#include "platform/pci_bios.h"
#include "virtual_pc/core/pci_bus.h"

namespace vpc {

class PciBiosService : public platform::PciBios {
 public:
  // present: whether the BIOS answers B101h at all; mechanism: the hardware
  // mechanism byte it reports in AL.
  PciBiosService(PciBus& bus, bool present, uint8_t mechanism)
      : bus_(bus), present_(present), mechanism_(mechanism) {}

  platform::PciBiosInfo InstallationCheck() override;
  uint8_t FindDevice(uint16_t deviceId, uint16_t vendorId, uint16_t index,
                     platform::PciAddress* address) override;
  uint8_t ReadConfigByte(platform::PciAddress address, uint8_t offset, uint8_t* value) override;
  uint8_t ReadConfigWord(platform::PciAddress address, uint8_t offset, uint16_t* value) override;
  uint8_t ReadConfigDword(platform::PciAddress address, uint8_t offset, uint32_t* value) override;
  uint8_t WriteConfigByte(platform::PciAddress address, uint8_t offset, uint8_t value) override;
  uint8_t WriteConfigWord(platform::PciAddress address, uint8_t offset, uint16_t value) override;
  uint8_t WriteConfigDword(platform::PciAddress address, uint8_t offset, uint32_t value) override;

 private:
  uint8_t Read(platform::PciAddress address, uint8_t offset, unsigned width, uint32_t* value);
  uint8_t Write(platform::PciAddress address, uint8_t offset, unsigned width, uint32_t value);

  PciBus& bus_;
  bool present_;
  uint8_t mechanism_;
};

}  // namespace vpc
