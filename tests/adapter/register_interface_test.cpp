#include "setup_diag/adapter/register_interface.h"

#include <gtest/gtest.h>

#include "platform/helpers.h"
#include "setup_diag/adapter/adapter_ids.h"
#include "setup_diag/adapter/adapter_layer_state.h"
#include "tests/adapter/adapter_machine.h"

namespace {

using adapter_test::kIoBase;
using adapter_test::OneBoardMachine;

class RegisterInterfaceTest : public adapter_test::MachineFixture {
 protected:
  void Start(const std::string& json) {
    Boot(json);
    adapterLayer.ioBase = kIoBase;
    ApplyRingLayout();
  }
};

TEST_F(RegisterInterfaceTest, HealthyBoardResetsAndIdentifiesItself) {
  Start(OneBoardMachine());
  EXPECT_TRUE(ResetAdapter());
  EXPECT_EQ(In8(0x00), 0x21);
  EXPECT_NE(In8(0x07) & 0x80, 0);  // RST
  const uint16_t id = platform::GetPortIo().In16(kIoBase + 0x0A);
  EXPECT_EQ(id, ADAPTER_ID_WORD);
}

TEST_F(RegisterInterfaceTest, ResetThatNeverCompletesFailsAfterSixTickChanges) {
  Start(OneBoardMachine("\"faults\": {\"reset\": \"never\"}"));
  const uint16_t start = platform::TickCount16();
  EXPECT_FALSE(ResetAdapter());
  // A port access first: two tick reads in a row let the machine skip ahead
  // to the next tick, as it does for a program that only waits.
  EXPECT_EQ(In8(0x00), 0x21);
  EXPECT_EQ(platform::TicksSince(start), 6);
}

TEST_F(RegisterInterfaceTest, ResetWaitEndsWhenTheTickCountWrapsThroughZero) {
  // Two ticks before the low word of the count wraps.
  Start(OneBoardMachine("\"faults\": {\"reset\": \"never\"}", "\"ticks\": 65534"));
  const uint16_t start = platform::TickCount16();
  EXPECT_FALSE(ResetAdapter());
  (void)In8(0x00);
  EXPECT_EQ(static_cast<uint16_t>(start + 6), platform::TickCount16());
  EXPECT_LT(start, 65535);  // it did wrap
}

TEST_F(RegisterInterfaceTest, InitLeavesControllerStoppedWithEventsCleared) {
  Start(OneBoardMachine());
  ASSERT_TRUE(ResetAdapter());
  InitAdapter();
  EXPECT_EQ(In8(0x00), 0x21);
  EXPECT_EQ(In8(0x07) & 0x7F, 0);  // every event bit but RST cleared
  Out8(0x00, 0x61);
  EXPECT_EQ(In8(0x07), 0x47);  // CURR = the ring's first current page
  Out8(0x00, 0x21);
}

TEST_F(RegisterInterfaceTest, RingLayoutHasItsFixedValues) {
  adapterLayer.ring = {};
  ApplyRingLayout();
  EXPECT_EQ(adapterLayer.ring.ringStart, 0x46);
  EXPECT_EQ(adapterLayer.ring.ringStop, 0x80);
  EXPECT_EQ(adapterLayer.ring.dataConfig, 0x49);
  EXPECT_EQ(adapterLayer.ring.transmitPage, 0x40);
  EXPECT_EQ(adapterLayer.ring.firstCurrent, 0x47);
}

}  // namespace

namespace {

TEST_F(RegisterInterfaceTest, PciBiosFindsTheBoardByOurIdentifiers) {
  Start(OneBoardMachine());
  platform::PciAddress address{};
  EXPECT_EQ(platform::GetPciBios().FindDevice(ADAPTER_DEVICE_ID,
                                              ADAPTER_VENDOR_ID, 0, &address),
            platform::kPciSuccessful);
  EXPECT_EQ(platform::GetPciBios().FindDevice(ADAPTER_DEVICE_ID,
                                              ADAPTER_VENDOR_ID, 1, &address),
            platform::kPciDeviceNotFound);
}

}  // namespace
