// Ports of the machine: empty ones, the devices a description puts on the
// bus, and a board that shares its range with one.
#include <gtest/gtest.h>

#include <ostream>

#include "tests/virtual_pc/test_machine.h"
#include "virtual_pc/lan_board/identity.h"
#include "tests/support/case_names.h"

namespace {

TEST(IoBusTest, PortsWithNothingBehindThemReadAllOnes) {
  auto machine = vpc_test::MakeMachine();
  platform::PortIo& io = *machine->Services().portIo;
  EXPECT_EQ(io.In8(0x300), 0xFF);
  EXPECT_EQ(io.In16(0x300), 0xFFFF);
  EXPECT_EQ(io.In32(0x300), 0xFFFFFFFFu);
}

// What the ports of a described device read, worked out from the rule in
// docs/virtual-pc.md: without "values", (low byte x 5 + high byte x 3 + 11h)
// AND 7Fh of the port; with them, port base+i reads values[i mod n].
struct DevicePort {
  const char* name;
  const char* device;  // one io_devices entry
  uint16_t port;
  uint8_t value;
};

void PrintTo(const DevicePort& c, std::ostream* out) {
  *out << c.device << " at port " << std::hex << c.port;
}

class DescribedDevice : public ::testing::TestWithParam<DevicePort> {};

TEST_P(DescribedDevice, AnswersWhatItsDescriptionSays) {
  const DevicePort& c = GetParam();
  auto machine = vpc_test::MakeMachine(std::string("\"io_devices\": [") + c.device + "]");
  EXPECT_EQ(machine->Services().portIo->In8(c.port), c.value)
      << c.device << " at " << std::hex << c.port;
}

INSTANTIATE_TEST_SUITE_P(
    Ports, DescribedDevice,
    ::testing::Values(
        // 00h x 5 + 03h x 3 + 11h = 1Ah
        DevicePort{"RuleAtBase", R"({"base": "0x300", "size": 32})", 0x300, 0x1A},
        // 1Fh x 5 + 03h x 3 + 11h = B5h, AND 7Fh = 35h
        DevicePort{"RuleAtLastPort", R"({"base": "0x300", "size": 32})", 0x31F, 0x35},
        DevicePort{"PastTheRange", R"({"base": "0x300", "size": 32})", 0x320, 0xFF},
        // F8h x 5 + 02h x 3 + 11h = 4EFh, AND 7Fh = 6Fh
        DevicePort{"RuleAt2F8", R"({"base": "0x2F8", "size": 8})", 0x2F8, 0x6F},
        // FFh x 5 + FFh x 3 + 11h = 809h, AND 7Fh = 09h
        DevicePort{"RuleAtFFFF", R"({"base": "0xFF00", "size": "0x100"})", 0xFFFF, 0x09},
        DevicePort{"ValuesFirst", R"({"base": "0x300", "size": 32, "values": [16, 32, 48]})", 0x300, 0x10},
        DevicePort{"ValuesThird", R"({"base": "0x300", "size": 32, "values": [16, 32, 48]})", 0x302, 0x30},
        DevicePort{"ValuesWrap", R"({"base": "0x300", "size": 32, "values": [16, 32, 48]})", 0x303, 0x10},
        DevicePort{"ValuesAtLastPort", R"({"base": "0x300", "size": 32, "values": [16, 32, 48]})", 0x31F, 0x20},
        DevicePort{"ValuesPastTheRange", R"({"base": "0x300", "size": 32, "values": [16, 32, 48]})", 0x320, 0xFF},
        DevicePort{"ValuesInHexLast", R"({"base": "0x300", "size": 2, "values": ["0xFF", "0h"]})", 0x301, 0x00},
        DevicePort{"ValuesInHexFirst", R"({"base": "0x300", "size": 2, "values": ["0xFF", "0h"]})", 0x300, 0xFF},
        // Past 8000h ports the count goes on: port 8100h is port 8000h of
        // the range, 8000h mod 3 = 2.
        DevicePort{"ValuesCountPast8000", R"({"base": "0x100", "size": "0xFF00", "values": [1, 2, 3]})", 0x8100, 3},
        DevicePort{"ValuesCountBelow8100", R"({"base": "0x100", "size": "0xFF00", "values": [1, 2, 3]})", 0x80FF, 2}),
    testing_support::NamedCase());

TEST(IoBusTest, WideReadsOfADeviceTakeOnePortPerByte) {
  auto machine =
      vpc_test::MakeMachine(R"("io_devices": [{"base": "0x300", "size": 32, "values": [1, 2, 3]}])");
  platform::PortIo& io = *machine->Services().portIo;
  EXPECT_EQ(io.In16(0x300), 0x0201);
  EXPECT_EQ(io.In32(0x301), 0x02010302u);
  EXPECT_EQ(io.In16(0x31F), 0xFF02) << "a wide read off the end";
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
