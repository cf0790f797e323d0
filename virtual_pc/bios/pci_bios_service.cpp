/*
 * Answers PCI BIOS calls by searching the bus's slots and passing configuration accesses to the
 * function at the given address. The byte, word and dword calls differ only in the width they hand
 * to the shared Read and Write, which check presence and alignment before touching the bus. When
 * the service is marked as not present, each call reports that instead of reaching the bus.
 */
#include "virtual_pc/bios/pci_bios_service.h"

#include <algorithm>
#include <vector>

namespace vpc {

platform::PciBiosInfo PciBiosService::InstallationCheck() {
  if (!present_) return {false, 0, 0, 0, 0};
  uint8_t lastBus = 0;
  // The highest bus number among the occupied slots is reported, or 0 when there are none.
  for (const PciBus::Slot& slot : bus_.Slots()) lastBus = std::max(lastBus, slot.bus);
  return {true, mechanism_, 0x02, 0x10, lastBus};
}

uint8_t PciBiosService::FindDevice(uint16_t deviceId, uint16_t vendorId, uint16_t index,
                                   platform::PciAddress* address) {
  if (!present_) return platform::kPciFuncNotSupported;
  // FFFFh is what an empty slot reads as, so it cannot name a vendor.
  if (vendorId == 0xFFFF) return platform::kPciBadVendorId;
  // The BIOS walks the buses in order: bus, then device and function.
  std::vector<PciBus::Slot> slots = bus_.Slots();
  std::stable_sort(slots.begin(), slots.end(), [](const PciBus::Slot& a, const PciBus::Slot& b) {
    return a.bus != b.bus ? a.bus < b.bus : a.deviceFunction < b.deviceFunction;
  });
  // Only matching functions are counted, in sorted order: index 0 gives the first match and index
  // 1 the second.
  uint16_t seen = 0;
  for (const PciBus::Slot& slot : slots) {
    // The first dword holds the vendor in its low half and the device in its high half: 00021234h
    // is device 0002h of vendor 1234h.
    const uint32_t id = slot.function->ConfigRead(0, 4);
    if ((id & 0xFFFF) != vendorId || (id >> 16) != deviceId) continue;
    if (seen++ == index) {
      if (address != nullptr) *address = {slot.bus, slot.deviceFunction};
      return platform::kPciSuccessful;
    }
  }
  return platform::kPciDeviceNotFound;
}

// The width must be 1, 2 or 4, and value must not be null, as it is written without a check. An
// absent function still counts as success, so callers see the all-ones value rather than an error.
uint8_t PciBiosService::Read(platform::PciAddress address, uint8_t offset, unsigned width,
                             uint32_t* value) {
  if (!present_) return platform::kPciFuncNotSupported;
  // Accesses must be aligned to their width: offset 6 is accepted for a word but refused for a
  // dword, as 6 % 4 is 2.
  if (offset % width != 0) return platform::kPciBadRegisterNumber;
  PciFunction* function = bus_.At(address.bus, address.deviceFunction);
  // Nothing at that address: the configuration cycle ends with all ones.
  const uint32_t ones = width == 4 ? 0xFFFFFFFFu : (1u << (8 * width)) - 1;
  *value = function != nullptr ? function->ConfigRead(offset, width) & ones : ones;
  return platform::kPciSuccessful;
}

uint8_t PciBiosService::Write(platform::PciAddress address, uint8_t offset, unsigned width,
                              uint32_t value) {
  if (!present_) return platform::kPciFuncNotSupported;
  if (offset % width != 0) return platform::kPciBadRegisterNumber;
  PciFunction* function = bus_.At(address.bus, address.deviceFunction);
  // A write to an empty address is dropped and still reported as successful. Note that ConfigWrite
  // takes the value before the width.
  if (function != nullptr) function->ConfigWrite(offset, value, width);
  return platform::kPciSuccessful;
}

uint8_t PciBiosService::ReadConfigByte(platform::PciAddress address, uint8_t offset,
                                       uint8_t* value) {
  uint32_t v = 0;
  const uint8_t status = Read(address, offset, 1, &v);
  // The caller's variable is changed only on success, and a null pointer just discards the result.
  if (status == platform::kPciSuccessful && value != nullptr) *value = static_cast<uint8_t>(v);
  return status;
}

uint8_t PciBiosService::ReadConfigWord(platform::PciAddress address, uint8_t offset,
                                       uint16_t* value) {
  uint32_t v = 0;
  const uint8_t status = Read(address, offset, 2, &v);
  if (status == platform::kPciSuccessful && value != nullptr) *value = static_cast<uint16_t>(v);
  return status;
}

uint8_t PciBiosService::ReadConfigDword(platform::PciAddress address, uint8_t offset,
                                        uint32_t* value) {
  uint32_t v = 0;
  const uint8_t status = Read(address, offset, 4, &v);
  if (status == platform::kPciSuccessful && value != nullptr) *value = v;
  return status;
}

uint8_t PciBiosService::WriteConfigByte(platform::PciAddress address, uint8_t offset,
                                        uint8_t value) {
  return Write(address, offset, 1, value);
}

uint8_t PciBiosService::WriteConfigWord(platform::PciAddress address, uint8_t offset,
                                        uint16_t value) {
  return Write(address, offset, 2, value);
}

uint8_t PciBiosService::WriteConfigDword(platform::PciAddress address, uint8_t offset,
                                         uint32_t value) {
  return Write(address, offset, 4, value);
}

}  // namespace vpc
