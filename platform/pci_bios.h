// PCI BIOS (int 1Ah, AH = B1h).
#pragma once
#include <cstdint>

namespace platform {

// Return codes in AH.
enum : uint8_t {
  kPciSuccessful = 0x00,
  kPciFuncNotSupported = 0x81,
  kPciBadVendorId = 0x83,
  kPciDeviceNotFound = 0x86,
  kPciBadRegisterNumber = 0x87,
};

struct PciBiosInfo {
  bool present;          // carry clear and signature "PCI "
  uint8_t mechanism;     // AL: hardware mechanism byte
  uint8_t majorVersion;  // BH
  uint8_t minorVersion;  // BL
  uint8_t lastBus;       // CL
};

// A device location as B102h gives it: bus (BH), device/function (BL).
struct PciAddress {
  uint8_t bus;
  uint8_t deviceFunction;
};

class PciBios {
 public:
  virtual ~PciBios() = default;
  // B101h: installation check. When there is no PCI BIOS, present is false
  // (the carry flag set) and the other fields are 0.
  virtual PciBiosInfo InstallationCheck() = 0;
  // B102h: the index-th function with these identifiers. Returns the AH code;
  // on success *address receives its location.
  virtual uint8_t FindDevice(uint16_t deviceId, uint16_t vendorId,
                             uint16_t index, PciAddress* address) = 0;
  // B108h, B109h, B10Ah: read configuration space. Return the AH code.
  virtual uint8_t ReadConfigByte(PciAddress address, uint8_t offset,
                                 uint8_t* value) = 0;
  virtual uint8_t ReadConfigWord(PciAddress address, uint8_t offset,
                                 uint16_t* value) = 0;
  virtual uint8_t ReadConfigDword(PciAddress address, uint8_t offset,
                                  uint32_t* value) = 0;
  // B10Bh, B10Ch, B10Dh: write configuration space. Return the AH code.
  virtual uint8_t WriteConfigByte(PciAddress address, uint8_t offset,
                                  uint8_t value) = 0;
  virtual uint8_t WriteConfigWord(PciAddress address, uint8_t offset,
                                  uint16_t value) = 0;
  virtual uint8_t WriteConfigDword(PciAddress address, uint8_t offset,
                                   uint32_t value) = 0;
};

}  // namespace platform
