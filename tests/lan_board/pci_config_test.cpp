// The board's PCI function: identity, class, BAR0 and relocation, I/O
// decoding by the Command register, interrupt line and pin.
#include <gtest/gtest.h>

#include "setup_diag/adapter/adapter_ids.h"
#include "tests/lan_board/register_sequences.h"
#include "virtual_pc/lan_board/identity.h"

namespace board_test {
namespace {

// Checks the simulated card from both sides: PciRead and PciWrite reach its configuration space,
// while Out8, In8, Out16 and In16 reach its I/O ports at offsets from rig.base. Tests that move
// BAR0 must therefore change rig.base as well. The interrupt tests first run a loopback
// transmission to leave an event pending, then watch the rig's recorded line levels and rise
// counts as ISR and IMR change.
TEST(PciIdentity, AgreesWithTheProgramsBuildConstants) {
  EXPECT_EQ(lan_board::ADAPTER_VENDOR_ID, ::ADAPTER_VENDOR_ID);
  EXPECT_EQ(lan_board::ADAPTER_DEVICE_ID, ::ADAPTER_DEVICE_ID);
  EXPECT_EQ(lan_board::ADAPTER_ID_WORD, ::ADAPTER_ID_WORD);
}

TEST(PciIdentity, VendorDeviceClassAndPin) {
  BoardRig rig(R"({"io_base": "0x6100", "irq": 11})");
  EXPECT_EQ(rig.PciRead(0x00, 2), lan_board::ADAPTER_VENDOR_ID);
  EXPECT_EQ(rig.PciRead(0x02, 2), lan_board::ADAPTER_DEVICE_ID);
  // The dword at 08h holds the revision in its low byte, so the shift leaves the 24-bit class
  // code.
  EXPECT_EQ(rig.PciRead(0x08, 4) >> 8, 0x020000u) << "network, Ethernet";
  EXPECT_EQ(rig.PciRead(0x10, 4), 0x6101u);
  EXPECT_EQ(rig.PciRead(0x3C, 1), 11u);
  EXPECT_EQ(rig.PciRead(0x3D, 1), 1u) << "pin A";
}

TEST(PciIdentity, InterruptLineFfIsKeptAsAssigned) {
  BoardRig rig(R"({"irq": 255})");
  EXPECT_EQ(rig.PciRead(0x3C, 1), 0xFFu);
}

TEST(PciBar, SizedForThirtyTwoPortsWithTheIoBitReadOnly) {
  BoardRig rig;
  rig.PciWrite(0x10, 0xFFFFFFFF, 4);
  // The lowest writable bit is bit 5, which gives 20h ports; bits 1-4 read zero, bit 0 marks I/O
  // space, and the upper half stays zero.
  EXPECT_EQ(rig.PciRead(0x10, 4), 0x0000FFE1u);
}

TEST(PciBar, RelocationMovesTheBoardAtOnce) {
  BoardRig rig;
  rig.PciWrite(0x10, 0x1000, 2);
  EXPECT_EQ(rig.PciRead(0x10, 4), 0x1001u);
  EXPECT_EQ(rig.ioBus().Read(0x6100 + 0x0A, 2), 0xFFFFu) << "gone from the old base";
  rig.base = 0x1000;
  rig.Out8(port::kCommand, 0x21);
  EXPECT_EQ(rig.In8(port::kCommand), 0x21);
  EXPECT_EQ(rig.In16(0x0A), lan_board::ADAPTER_ID_WORD);
  // Command 61h selects register page 1, where offsets 04h and 05h read back what was written; on
  // page 0 they read as status.
  rig.Out8(port::kCommand, 0x61);
  rig.Out16(0x04, 0x5555);
  EXPECT_EQ(rig.In16(0x04), 0x5555);
}

TEST(PciCommand, BitZeroSwitchesIoDecoding) {
  BoardRig rig;
  rig.PciWrite(0x04, 0x00, 1);
  EXPECT_EQ(rig.In16(0x0A), 0xFFFF);
  rig.PciWrite(0x04, 0x03, 1);
  EXPECT_EQ(rig.PciRead(0x04, 1), 0x03u);
  EXPECT_EQ(rig.In16(0x0A), lan_board::ADAPTER_ID_WORD);
}

// Completes one frame in internal loopback with PTX enabled in IMR.
void RaiseTransmitEvent(BoardRig& rig) {
  InitAdapter(rig);
  rig.Out8(port::kImr, 0x1F);
  rig.Out8(port::kCommand, 0x22);
  rig.Out8(port::kTbcr0, 0x3C);
  rig.Out8(port::kCommand, 0x26);
  // Sixty bytes plus the check sequence need under 60 microseconds at 10 Mbit/s, so a millisecond
  // covers the transmission.
  rig.Wait(vpc::kMillisecond);
}

TEST(PciInterrupt, PinADrivesTheAssignedLineFromIsrAndImr) {
  BoardRig rig(R"({"irq": 10})");
  RaiseTransmitEvent(rig);
  EXPECT_TRUE(rig.irqLines().level[10]);
  // Writing a one to an ISR bit clears it; 02h acknowledges PTX, leaving no enabled event to hold
  // the line.
  rig.Out8(port::kIsr, 0x02);
  EXPECT_FALSE(rig.irqLines().level[10]);
}

TEST(PciInterrupt, MaskingAndUnmaskingWithEventsPendingRaisesTheLineAgain) {
  BoardRig rig(R"({"irq": 5})");
  RaiseTransmitEvent(rig);
  ASSERT_EQ(rig.irqLines().rises[5], 1);
  rig.Out8(port::kImr, 0x00);
  EXPECT_FALSE(rig.irqLines().level[5]);
  // Masking left PTX set in ISR, so enabling it again produces a second rise without another
  // frame.
  rig.Out8(port::kImr, 0x1F);
  EXPECT_TRUE(rig.irqLines().level[5]);
  EXPECT_EQ(rig.irqLines().rises[5], 2);
}

TEST(PciInterrupt, NoLineIsDrivenWhenNoneWasAssigned) {
  BoardRig rig(R"({"irq": 255})");
  RaiseTransmitEvent(rig);
  // Checks the whole array, so a line driven under a wrong number would also fail.
  for (bool level : rig.irqLines().level) EXPECT_FALSE(level);
}

}  // namespace
}  // namespace board_test

namespace board_test {
namespace {

// Another card decoding the same ports, answering 00h everywhere.
class OccupyingDevice : public vpc::IoDevice {
 public:
  uint32_t Read(uint16_t, unsigned) override { return 0; }
  void Write(uint16_t, uint32_t, unsigned) override {}
};

TEST(PciBar, BoardSharingItsPortsWithAnotherDeviceReadsWrongUntilMoved) {
  BoardRig rig;
  OccupyingDevice other;
  rig.ioBus().Map(&other, 0x6100, 0x20);
  rig.Out8(port::kCommand, 0x21);
  EXPECT_NE(rig.In16(0x0A), lan_board::ADAPTER_ID_WORD);
  rig.PciWrite(0x10, 0x1000, 2);
  rig.base = 0x1000;
  EXPECT_EQ(rig.In16(0x0A), lan_board::ADAPTER_ID_WORD);
  // `other` is destroyed before `rig`, so it must leave the bus first or its mapping would outlive
  // it.
  rig.ioBus().Unmap(&other);
}

}  // namespace
}  // namespace board_test
