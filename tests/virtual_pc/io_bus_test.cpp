// Ports of the machine: empty ones, the devices a description puts on the
// bus, and a board that shares its range with one.
#include <gtest/gtest.h>

#include <set>

#include "tests/virtual_pc/test_machine.h"
#include "virtual_pc/lan_board/identity.h"

namespace {

TEST(IoBusTest, PortsWithNothingBehindThemReadAllOnes) {
  auto machine = vpc_test::MakeMachine();
  platform::PortIo& io = *machine->Services().portIo;
  EXPECT_EQ(io.In8(0x300), 0xFF);
  EXPECT_EQ(io.In16(0x300), 0xFFFF);
  EXPECT_EQ(io.In32(0x300), 0xFFFFFFFFu);
}

TEST(IoBusTest, DescribedDevicesAnswerWithValuesOfTheirOwn) {
  auto machine = vpc_test::MakeMachine(R"("io_devices": [{"base": "0x300", "size": 32}])");
  platform::PortIo& io = *machine->Services().portIo;
  std::set<uint8_t> values;
  for (uint16_t port = 0x300; port < 0x320; ++port) {
    const uint8_t v = io.In8(port);
    EXPECT_NE(v, 0xFF) << std::hex << port;
    values.insert(v);
  }
  EXPECT_GT(values.size(), 16u) << "registers differ from each other";
  EXPECT_EQ(io.In8(0x320), 0xFF) << "just past the range";
  EXPECT_EQ(io.In16(0x31F) >> 8, 0xFF) << "a wide read off the end";
}

TEST(IoBusTest, ABoardOnAnOccupiedRangeDoesNotShowItsIdentity) {
  const std::string board = R"("boards": [{"io_base": "0x6100", "irq": 11}])";
  auto alone = vpc_test::MakeMachine(board);
  auto crowded =
      vpc_test::MakeMachine(board + R"(, "io_devices": [{"base": "0x6100", "size": 32}])");
  // The board decodes its ports once the system has enabled I/O space.
  for (vpc::Machine* m : {alone.get(), crowded.get()}) {
    platform::PciBios& pci = *m->Services().pciBios;
    platform::PciAddress at{};
    ASSERT_EQ(pci.FindDevice(lan_board::ADAPTER_DEVICE_ID, lan_board::ADAPTER_VENDOR_ID, 0, &at),
              platform::kPciSuccessful);
    pci.WriteConfigByte(at, 0x04, 0x03);
    m->Services().portIo->Out8(0x6100, 0x21);  // CR: page 0, stopped
  }
  EXPECT_EQ(alone->Services().portIo->In16(0x610A), lan_board::ADAPTER_ID_WORD);
  EXPECT_NE(crowded->Services().portIo->In16(0x610A), lan_board::ADAPTER_ID_WORD)
      << "contending devices AND their answers";
}

}  // namespace

namespace {

TEST(IoBusTest, AWholeSpaceDeviceAnswersEveryPortAsItsOwn) {
  auto whole = vpc_test::MakeMachine(R"("io_devices": [{"base": "0x100", "size": "0xFF00"}])");
  auto small = vpc_test::MakeMachine(R"("io_devices": [{"base": "0x9000", "size": 16}])");
  EXPECT_EQ(whole->Services().portIo->In8(0x9003), small->Services().portIo->In8(0x9003));
  EXPECT_NE(whole->Services().portIo->In8(0xFFFF), 0xFF);
}

}  // namespace
