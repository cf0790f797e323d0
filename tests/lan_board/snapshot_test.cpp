// The board's power-on state handed to a child program: a board built
// again from the same description and restored from the snapshot carries
// on exactly where the first one was.
#include <gtest/gtest.h>

#include "tests/lan_board/register_sequences.h"
#include "tests/lan_board/wire_rig.h"
#include "virtual_pc/lan_board/identity.h"

namespace board_test {
namespace {

constexpr const char* kEntry = R"({"io_base": "0x6100", "irq": 11, "eeprom": [0, "0x2000", 0, 0, "0x1234"]})";

TEST(Snapshot, RelocatedBaseRegistersAndBufferCarryOver) {
  BoardRig parent(kEntry);
  parent.PciWrite(0x10, 0x1000, 2);
  // The rig adds its own base to port offsets, so it has to follow the PCI write by hand, here and
  // on the child.
  parent.base = 0x1000;
  InitAdapter(parent);
  parent.Out8(port::kCommand, 0x61);
  parent.Out8(port::page1::kPar0, 0x42);
  parent.Out8(port::kCurr, 0x55);
  parent.Out8(port::kCommand, 0x21);
  parent.Out8(port::kDcr, 0x49);
  parent.Out16(port::kRsar0, 0x6000);
  // Four bytes are exactly the one 32-bit write below.
  parent.Out16(port::kRbcr0, 4);
  parent.Out8(port::kCommand, 0x12);
  parent.Out32(port::kData, 0xCAFEF00D);
  parent.Out8(port::kCommand, 0x21);
  vpc::Snapshot snapshot;
  parent.board().SaveTo(snapshot);

  BoardRig child(kEntry);
  child.board().RestoreFrom(snapshot);
  // Bit 0 of the base register marks I/O space, so 0x1000 reads back as 0x1001.
  EXPECT_EQ(child.PciRead(0x10, 4), 0x1001u);
  child.base = 0x1000;
  EXPECT_EQ(child.In16(port::read::kId0), lan_board::ADAPTER_ID_WORD);
  child.Out8(port::kCommand, 0x61);
  EXPECT_EQ(child.In8(port::page1::kPar0), 0x42);
  EXPECT_EQ(child.In8(port::kCurr), 0x55);
  child.Out8(port::kCommand, 0x21);
  // The address and count are set again because the parent's write used them up. kDcr is not, so
  // the data port's mode has to come from the snapshot.
  child.Out16(port::kRsar0, 0x6000);
  child.Out16(port::kRbcr0, 4);
  child.Out8(port::kCommand, 0x0A);
  EXPECT_EQ(child.In32(port::kData), 0xCAFEF00Du);
}

TEST(Snapshot, EepromInstructionHalfClockedInCompletesOnTheRestoredBoard) {
  BoardRig parent(kEntry);
  EepromDriver parentChip(parent);
  parentChip.Enter();
  parentChip.Set(0x88);
  // 0, start bit, READ opcode and the first three address bits of word 4.
  for (bool bit : {false, true, true, false, false, false, false}) {
    // The data bit (0x02) is put up while the clock (0x04) is low, then held while the clock
    // rises. Select (0x08) stays up throughout, so the instruction is never broken off.
    parentChip.Set(bit ? 0x8A : 0x88);
    parent.IoDelay(4);
    parentChip.Set(bit ? 0x8E : 0x8C);
    parent.IoDelay(4);
  }
  vpc::Snapshot snapshot;
  parent.board().SaveTo(snapshot);

  BoardRig child(kEntry);
  child.board().RestoreFrom(snapshot);
  EepromDriver chip(child);
  // The last three address bits: 000 from the parent and 100 from here make 000100, word 4. The
  // child starts no new instruction, so the parent's seven bits must be in the record.
  for (bool bit : {true, false, false}) {
    chip.Set(bit ? 0x8A : 0x88);
    child.IoDelay(4);
    chip.Set(bit ? 0x8E : 0x8C);
    child.IoDelay(4);
  }
  uint16_t word = 0;
  EXPECT_FALSE(chip.DataOut()) << "dummy bit";
  for (int i = 0; i < 16; ++i) {
    chip.Set(0x88);
    child.IoDelay(4);
    chip.Set(0x8C);
    child.IoDelay(4);
    // Each rising clock gives one bit, highest first, so sixteen rounds rebuild the word.
    word = static_cast<uint16_t>(word << 1 | (chip.DataOut() ? 1 : 0));
  }
  EXPECT_EQ(word, 0x1234);
}

TEST(Snapshot, TransmissionUnderWayFinishesAfterTheHandOver) {
  BoardRig parent(kEntry);
  InitAdapter(parent);
  parent.Out8(port::kCommand, 0x22);
  parent.Out16(port::kTbcr0, 1500);
  // 0x26 is start plus the transmit bit 0x04, which reads back as set until the frame is out. ISR
  // bit 0x02 then reports it sent.
  parent.Out8(port::kCommand, 0x26);
  vpc::Snapshot snapshot;
  parent.board().SaveTo(snapshot);

  BoardRig child(kEntry);
  child.board().RestoreFrom(snapshot);
  EXPECT_EQ(child.In8(port::kCommand) & 0x04, 0x04);
  child.Wait(2 * vpc::kMillisecond);
  EXPECT_EQ(child.In8(port::kCommand) & 0x04, 0);
  EXPECT_EQ(child.In8(port::kIsr) & 0x02, 0x02);
}

// A frame still arriving when the state is handed over holds the cable
// for the rest of its time on the child's board too.
TEST(Snapshot, FrameStillArrivingHoldsTheReceiverAfterTheHandOver) {
  testing_support::MemorySegment segment;
  BoardRig parent(segment, NodeEntry("02:00:4C:50:00:B2"));
  BoardRig sender(segment, NodeEntry("02:00:4C:50:00:A1"));
  StartStation(parent, kStationB, 0x00);
  StartStation(sender, kStationA, 0x00);
  Transmit(sender, MakeFrame(kStationB, kStationA, 1514));
  // CURR leaves 0x47 once the frame is in the parent's buffer, though its time on the cable is not
  // over. 1518 is the 1514 bytes sent plus the 4-byte checksum.
  ASSERT_TRUE(RunUntil(parent, [&] { return Curr(parent) != 0x47; },
                       10 * lan_board::Nic::CableTime(1518)))
      << "the sender's frame never reached the parent's board";
  vpc::Snapshot snapshot;
  parent.board().SaveTo(snapshot);

  // A segment of its own keeps the parent's traffic away from the child, so what holds the cable
  // can only come from the snapshot.
  testing_support::MemorySegment childSegment;
  BoardRig child(childSegment, NodeEntry("02:00:4C:50:00:B2"));
  BoardRig childSender(childSegment, NodeEntry("02:00:4C:50:00:A1"));
  StartStation(childSender, kStationA, 0x00);
  child.board().RestoreFrom(snapshot);
  const uint8_t curr = Curr(child);
  Transmit(childSender, MakeFrame(kStationB, kStationA, 60));
  // The two waits end 100 microseconds before and after a full frame time, counted from the
  // hand-over.
  child.Wait(lan_board::Nic::CableTime(1518) - 100 * vpc::kMicrosecond);
  EXPECT_EQ(Curr(child), curr) << "the parent's frame still holds the cable";
  child.Wait(200 * vpc::kMicrosecond);
  // A 60-byte frame with its 4-byte ring header fits in one 256-byte page, so CURR moves by one.
  EXPECT_EQ(Curr(child), curr + 1);
}

TEST(Snapshot, InterruptLineIsDrivenAgainAfterTheHandOver) {
  BoardRig parent(kEntry);
  InitAdapter(parent);
  parent.Out8(port::kImr, 0x1F);
  parent.Out8(port::kCommand, 0x22);
  parent.Out8(port::kCommand, 0x26);
  parent.Wait(vpc::kMillisecond);
  ASSERT_TRUE(parent.irqLines().level[11]);
  vpc::Snapshot snapshot;
  parent.board().SaveTo(snapshot);
  BoardRig child(kEntry);
  child.board().RestoreFrom(snapshot);
  // The child's lines start fresh and no port is touched after the restore, so RestoreFrom itself
  // must raise the level.
  EXPECT_TRUE(child.irqLines().level[11]);
}

// A damaged record ends the run rather than leaving the board as at
// power-up: RefusedState names the record, and a record refused first
// leaves the board untouched.
struct Damage {
  // Becomes the test's name suffix, so it must be unique and hold only letters and digits.
  const char* name;
  const char* part;
  void (*spoil)(std::vector<uint8_t>& record);
};

void PrintTo(const Damage& c, std::ostream* os) { *os << c.name; }

class DamagedRecord : public ::testing::TestWithParam<Damage> {};

TEST_P(DamagedRecord, IsRefusedByName) {
  BoardRig parent(kEntry);
  InitAdapter(parent);
  vpc::Snapshot snapshot;
  parent.board().SaveTo(snapshot);
  const std::string key = std::string("board0.") + GetParam().part;
  // Without this check a misspelt part would spoil a record that SaveTo never wrote.
  ASSERT_TRUE(snapshot.contains(key));
  GetParam().spoil(snapshot[key]);

  BoardRig child(kEntry);
  try {
    child.board().RestoreFrom(snapshot);
    FAIL() << key << " restored";
  } catch (const vpc::RefusedState& refused) {
    EXPECT_NE(std::string(refused.what()).find(key), std::string::npos) << refused.what();
  }
}

void Halve(std::vector<uint8_t>& record) { record.resize(record.size() / 2); }
void OneByteMore(std::vector<uint8_t>& record) { record.push_back(0); }
void OtherVersion(std::vector<uint8_t>& record) { record[0] = static_cast<uint8_t>(record[0] + 1); }
// Pages run from 0 to 3, so 4 is the first value out of range. Length and version stay right,
// which leaves only the value itself to be refused.
void PageBeyondThree(std::vector<uint8_t>& record) { record[1] = 4; }  // the byte after the version

INSTANTIATE_TEST_SUITE_P(
    Records, DamagedRecord,
    ::testing::Values(Damage{"HalfTheBufferMemory", "memory", Halve},
                      Damage{"TheBufferMemoryAndAByteMore", "memory", OneByteMore},
                      Damage{"HalfTheEepromChip", "eeprom_chip", Halve},
                      Damage{"TheEepromChipAndAByteMore", "eeprom_chip", OneByteMore},
                      Damage{"TheEepromChipOfAnotherVersion", "eeprom_chip", OtherVersion},
                      Damage{"HalfThePciConfiguration", "pci", Halve},
                      Damage{"HalfTheController", "nic", Halve},
                      Damage{"TheControllerAndAByteMore", "nic", OneByteMore},
                      Damage{"TheControllerOfAnotherVersion", "nic", OtherVersion},
                      Damage{"TheControllerOnPageFour", "nic", PageBeyondThree}),
    [](const ::testing::TestParamInfo<Damage>& param) { return std::string(param.param.name); });

TEST(Snapshot, ARecordRefusedFirstLeavesTheBoardAsItWas) {
  BoardRig parent(kEntry);
  InitAdapter(parent);
  parent.Out8(port::kCommand, 0x61);
  parent.Out8(port::page1::kPar0, 0x42);
  vpc::Snapshot snapshot;
  parent.board().SaveTo(snapshot);
  // Every record is halved, so whichever one is read first is already refused.
  for (auto& [key, blob] : snapshot) blob.resize(blob.size() / 2);

  BoardRig child(kEntry);
  EXPECT_THROW(child.board().RestoreFrom(snapshot), vpc::RefusedState);
  // Read before the page is switched below: the parent's last command was 0x61, so 0x21 shows that
  // nothing of it was taken over.
  EXPECT_EQ(child.In8(port::kCommand), 0x21);
  EXPECT_EQ(child.PciRead(0x10, 4), 0x6101u);
  child.Out8(port::kCommand, 0x61);
  EXPECT_EQ(child.In8(port::page1::kPar0), 0x00) << "as at power-up, not the parent's";
}

}  // namespace
}  // namespace board_test
