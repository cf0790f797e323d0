// The PCI BIOS calls over the machine's PCI bus, with a simple function of
// the test's own on it.
#include <gtest/gtest.h>

#include <array>

#include "virtual_pc/bios/pci_bios_service.h"

namespace {

// Keeps the configuration space as 256 plain bytes, low byte first, so that byte, word and dword
// accesses all see the same data.
class SimpleFunction : public vpc::PciFunction {
 public:
  SimpleFunction(uint16_t vendor, uint16_t device) {
    Put(0, vendor, 2);
    Put(2, device, 2);
    space_[0x3C] = 0x0A;
  }
  // The caller must keep offset + width within 256 and width at 4 or less; neither is checked
  // here.
  uint32_t ConfigRead(uint8_t offset, unsigned width) override {
    uint32_t v = 0;
    for (unsigned i = 0; i < width; ++i) v |= static_cast<uint32_t>(space_[offset + i]) << (8 * i);
    return v;
  }
  void ConfigWrite(uint8_t offset, uint32_t value, unsigned width) override {
    // Dropping lower offsets keeps the vendor and device numbers intact.
    if (offset < 0x3C) return;  // only the interrupt line is writable here
    Put(offset, value, width);
  }

 private:
  void Put(uint8_t offset, uint32_t value, unsigned width) {
    for (unsigned i = 0; i < width; ++i) space_[offset + i] = static_cast<uint8_t>(value >> (8 * i));
  }
  std::array<uint8_t, 256> space_{};
};

class PciBiosTest : public ::testing::Test {
 protected:
  // The attach order differs from the address order on purpose: first_ comes last but has a lower
  // bus than second_. The second number packs device and function, so 0x20 is device 4, function
  // 0.
  PciBiosTest() {
    bus_.Attach(&other_, 0, 0x08);
    bus_.Attach(&second_, 1, 0x10);
    bus_.Attach(&first_, 0, 0x20);
  }
  vpc::PciBus bus_;
  SimpleFunction first_{0x1234, 0x5678};
  SimpleFunction second_{0x1234, 0x5678};
  SimpleFunction other_{0x1234, 0x9999};
};

TEST_F(PciBiosTest, InstallationCheckReportsTheMechanismByte) {
  vpc::PciBiosService bios(bus_, true, 0x11);
  const platform::PciBiosInfo info = bios.InstallationCheck();
  EXPECT_TRUE(info.present);
  EXPECT_EQ(info.mechanism, 0x11);
  EXPECT_EQ(info.majorVersion, 2);
  // The 1 comes from second_, the only function on bus 1.
  EXPECT_EQ(info.lastBus, 1);
}

TEST_F(PciBiosTest, WithoutABiosEveryCallFails) {
  vpc::PciBiosService bios(bus_, false, 0x01);
  EXPECT_FALSE(bios.InstallationCheck().present);
  // The byte given to the constructor must not show through when no BIOS is present.
  EXPECT_EQ(bios.InstallationCheck().mechanism, 0);
  platform::PciAddress at{};
  EXPECT_EQ(bios.FindDevice(0x5678, 0x1234, 0, &at), platform::kPciFuncNotSupported);
  uint8_t b = 0;
  EXPECT_EQ(bios.ReadConfigByte({0, 0x20}, 0, &b), platform::kPciFuncNotSupported);
}

TEST_F(PciBiosTest, FindDeviceCountsMatchesInBusOrder) {
  vpc::PciBiosService bios(bus_, true, 0x01);
  platform::PciAddress at{};
  // The device number comes before the vendor. other_ shares the vendor and sits at a lower
  // address, but must not be counted.
  ASSERT_EQ(bios.FindDevice(0x5678, 0x1234, 0, &at), platform::kPciSuccessful);
  EXPECT_EQ(at.bus, 0);
  EXPECT_EQ(at.deviceFunction, 0x20);
  ASSERT_EQ(bios.FindDevice(0x5678, 0x1234, 1, &at), platform::kPciSuccessful);
  EXPECT_EQ(at.bus, 1);
  EXPECT_EQ(bios.FindDevice(0x5678, 0x1234, 2, &at), platform::kPciDeviceNotFound);
  EXPECT_EQ(bios.FindDevice(0x5678, 0xFFFF, 0, &at), platform::kPciBadVendorId);
}

TEST_F(PciBiosTest, ConfigurationAccessChecksAlignment) {
  vpc::PciBiosService bios(bus_, true, 0x01);
  uint16_t word = 0;
  uint32_t dword = 0;
  // Words need an even offset and dwords a multiple of four, so 1 and 2 are refused.
  EXPECT_EQ(bios.ReadConfigWord({0, 0x20}, 1, &word), platform::kPciBadRegisterNumber);
  EXPECT_EQ(bios.ReadConfigDword({0, 0x20}, 2, &dword), platform::kPciBadRegisterNumber);
  ASSERT_EQ(bios.ReadConfigDword({0, 0x20}, 0, &dword), platform::kPciSuccessful);
  // Vendor 0x1234 lies in the low half, device 0x5678 in the high half.
  EXPECT_EQ(dword, 0x56781234u);
  EXPECT_EQ(bios.WriteConfigByte({0, 0x20}, 0x3C, 0x05), platform::kPciSuccessful);
  uint8_t line = 0;
  ASSERT_EQ(bios.ReadConfigByte({0, 0x20}, 0x3C, &line), platform::kPciSuccessful);
  EXPECT_EQ(line, 0x05);
  // Device 8 has nothing attached, yet the call itself succeeds.
  ASSERT_EQ(bios.ReadConfigWord({0, 0x40}, 0, &word), platform::kPciSuccessful);
  EXPECT_EQ(word, 0xFFFF) << "an empty slot reads all ones";
}

}  // namespace
