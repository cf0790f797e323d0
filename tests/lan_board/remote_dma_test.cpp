// Remote DMA through the data port: widths and byte orders, the wrap from
// PSTOP to PSTART, RDC, and the station address PROM.
#include <gtest/gtest.h>

#include <ostream>
#include <utility>
#include <vector>

#include "tests/lan_board/register_sequences.h"

namespace board_test {
namespace {

// Address and count go in before the command, which starts the transfer: 12h for a write, 0Ah for
// a read. Page 0 must be selected, and DCR must already hold the width and byte order.
void StartRemote(BoardRig& rig, uint8_t command, uint16_t address, uint16_t count) {
  rig.Out16(port::kRsar0, address);
  rig.Out16(port::kRbcr0, count);
  rig.Out8(port::kCommand, command);
}

// A word-wide transfer in the ring PSTART 46h - PSTOP 80h.
void StartInTheRing(BoardRig& rig, uint8_t command, uint16_t address, uint16_t count) {
  rig.Out8(port::kPstart, 0x46);
  rig.Out8(port::kPstop, 0x80);
  rig.Out8(port::kDcr, 0x49);
  StartRemote(rig, command, address, count);
}

// Fetches single bytes, so the result shows the order in memory whatever width wrote it. It
// replaces any transfer under way and leaves DCR byte-wide; a test that goes on with words must
// set DCR again.
std::vector<uint8_t> ReadBytes(BoardRig& rig, uint16_t address, uint16_t count) {
  rig.Out8(port::kDcr, 0x48);  // byte-wide
  StartRemote(rig, 0x0A, address, count);
  std::vector<uint8_t> bytes;
  for (uint16_t i = 0; i < count; ++i) bytes.push_back(rig.In8(port::kData));
  return bytes;
}

struct WidthCase {
  const char* name;
  uint8_t dcr;
  unsigned width;
  uint32_t value;
  std::vector<uint8_t> bytes;  // as they land in buffer memory
};

class DataPortWidths : public ::testing::TestWithParam<WidthCase> {};

TEST_P(DataPortWidths, WriteLandsInThisOrderAndReadsBackTheSame) {
  const WidthCase& c = GetParam();
  BoardRig rig;
  InitAdapter(rig);
  rig.Out8(port::kDcr, c.dcr);
  StartRemote(rig, 0x12, 0x5000, static_cast<uint16_t>(c.bytes.size()));
  if (c.width == 1) {
    rig.Out8(port::kData, static_cast<uint8_t>(c.value));
  } else if (c.width == 2) {
    rig.Out16(port::kData, static_cast<uint16_t>(c.value));
  } else {
    rig.Out32(port::kData, c.value);
  }
  EXPECT_EQ(ReadBytes(rig, 0x5000, static_cast<uint16_t>(c.bytes.size())), c.bytes);
  rig.Out8(port::kDcr, c.dcr);
  StartRemote(rig, 0x0A, 0x5000, static_cast<uint16_t>(c.bytes.size()));
  // Goes to the bus directly because the width comes from the case; the bus wants the full port
  // number, base included.
  EXPECT_EQ(rig.ioBus().Read(static_cast<uint16_t>(rig.base + port::kData), c.width), c.value);
}

// A 32-bit access moves as two words, the low word first, and DCR bit 1 swaps the bytes inside
// each word only. So 12345678h in the big order goes as 5678h, landing as 56 78, and then 1234h,
// landing as 12 34.
INSTANTIATE_TEST_SUITE_P(
    Widths, DataPortWidths,
    ::testing::Values(WidthCase{"byte_wide_8", 0x48, 1, 0x5A, {0x5A}},
                      WidthCase{"word_wide_8", 0x49, 1, 0xA5, {0xA5}},
                      WidthCase{"word_16_little", 0x49, 2, 0x1234, {0x34, 0x12}},
                      WidthCase{"word_16_big", 0x4B, 2, 0x1234, {0x12, 0x34}},
                      WidthCase{"word_32_little", 0x49, 4, 0x12345678, {0x78, 0x56, 0x34, 0x12}},
                      WidthCase{"word_32_big", 0x4B, 4, 0x12345678, {0x56, 0x78, 0x12, 0x34}}),
    [](const ::testing::TestParamInfo<WidthCase>& param) { return std::string(param.param.name); });

// A wide access with more of the transfer still to come: the bytes it moves
// and where the transfer goes on, where it spans the wrap at PSTOP, the end
// of the RAM or the faulty bit.
struct MidTransferCase {
  const char* name;
  const char* board;
  uint8_t pstop;
  uint8_t dcr;
  uint16_t address;
  unsigned width;
  uint32_t written;
  // Differs from written where a byte was not transferred, fell outside the RAM or met the faulty
  // bit.
  uint32_t readBack;                                     // from the same address
  std::vector<std::pair<uint16_t, uint8_t>> landed;      // buffer address, byte
  uint16_t nextAddress;                                  // CRDA after the access
};

// GoogleTest finds this by its name and the argument's namespace, and shows the case's name in
// messages instead of a dump of the struct's bytes.
void PrintTo(const MidTransferCase& c, std::ostream* out) { *out << c.name; }

class MidTransfer : public ::testing::TestWithParam<MidTransferCase> {};

TEST_P(MidTransfer, WideAccessMovesItsBytesAndTheTransferGoesOn) {
  const MidTransferCase& c = GetParam();
  BoardRig rig(c.board);
  InitAdapter(rig);
  rig.Out8(port::kPstart, 0x46);
  rig.Out8(port::kPstop, c.pstop);
  const uint16_t dataPort = static_cast<uint16_t>(rig.base + port::kData);
  rig.Out8(port::kDcr, c.dcr);
  // Sixteen bytes outlast the widest access, so the transfer is still running when CRDA is read.
  // That reading comes before ReadBytes, which loads addresses of its own.
  StartRemote(rig, 0x12, c.address, 16);
  rig.ioBus().Write(dataPort, c.written, c.width);
  EXPECT_EQ(rig.In16(port::read::kCrda0), c.nextAddress) << "after the write";
  for (const auto& [address, byte] : c.landed) {
    EXPECT_EQ(ReadBytes(rig, address, 1), std::vector<uint8_t>{byte}) << std::hex << address;
  }
  rig.Out8(port::kDcr, c.dcr);
  StartRemote(rig, 0x0A, c.address, 16);
  EXPECT_EQ(rig.ioBus().Read(dataPort, c.width), c.readBack);
  EXPECT_EQ(rig.In16(port::read::kCrda0), c.nextAddress) << "after the read";
}

// The wrap takes place as soon as the address reaches PSTOP, not at the next access: a word at
// 7FFEh with PSTOP 80h leaves CRDA at 4600h already. A double word there puts 11 22 at 7FFEh and
// 33 44 at 4600h. On a byte-wide port a 16-bit write of 1234h moves just 34h and advances by one,
// and the read gives 0034h.
INSTANTIATE_TEST_SUITE_P(
    Accesses, MidTransfer,
    ::testing::Values(
        MidTransferCase{"word_little", "{}", 0x80, 0x49, 0x5000, 2, 0x1234, 0x1234,
                        {{0x5000, 0x34}, {0x5001, 0x12}}, 0x5002},
        MidTransferCase{"double_word_big", "{}", 0x80, 0x4B, 0x5000, 4, 0x12345678, 0x12345678,
                        {{0x5000, 0x56}, {0x5001, 0x78}, {0x5002, 0x12}, {0x5003, 0x34}}, 0x5004},
        MidTransferCase{"byte_wide_takes_the_low_lane", "{}", 0x80, 0x48, 0x5000, 2, 0x1234, 0x34,
                        {{0x5000, 0x34}, {0x5001, 0x00}}, 0x5001},
        MidTransferCase{"double_word_across_pstop", "{}", 0x80, 0x49, 0x7FFE, 4, 0x44332211,
                        0x44332211, {{0x7FFE, 0x11}, {0x7FFF, 0x22}, {0x4600, 0x33}, {0x4601, 0x44}},
                        0x4602},
        MidTransferCase{"double_word_across_pstop_inside_the_ram", "{}", 0x60, 0x49, 0x5FFE, 4,
                        0x44332211, 0x44332211,
                        {{0x5FFE, 0x11}, {0x5FFF, 0x22}, {0x4600, 0x33}, {0x4601, 0x44}}, 0x4602},
        MidTransferCase{"word_ending_at_pstop", "{}", 0x80, 0x49, 0x7FFE, 2, 0x2211, 0x2211,
                        {{0x7FFE, 0x11}, {0x7FFF, 0x22}}, 0x4600},
        // PSTOP above the RAM: the upper half goes nowhere and reads FFh.
        MidTransferCase{"double_word_off_the_ram", "{}", 0xC0, 0x49, 0x7FFE, 4, 0x44332211,
                        0xFFFF2211, {{0x7FFE, 0x11}, {0x7FFF, 0x22}}, 0x8002},
        // 81h of the byte at 5001h reads 0: FFh there reads 7Eh.
        MidTransferCase{"word_over_the_faulty_bit",
                        R"({"faults": {"ram_bit": {"address": "0x5001", "mask": "0x81"}}})", 0x80,
                        0x49, 0x5000, 2, 0xFFFF, 0x7EFF, {{0x5000, 0xFF}, {0x5001, 0x7E}}, 0x5002}),
    [](const ::testing::TestParamInfo<MidTransferCase>& param) {
      return std::string(param.param.name);
    });

// A transfer under way and, between its words, something that changes
// where it goes: the words after it must follow the registers as they are
// now. Every case writes words 1111h, 2222h, ... from 4FFAh (count 32,
// PSTART 46h, PSTOP 80h), doing `between` after the second.
struct MidwayCase {
  const char* name;
  // Gets the snapshot taken before the first word. A plain function pointer is enough because the
  // lambdas capture nothing.
  void (*between)(BoardRig&, vpc::Snapshot&);
  std::vector<std::pair<uint16_t, uint8_t>> landed;  // buffer address, byte
};

void PrintTo(const MidwayCase& c, std::ostream* out) { *out << c.name; }

class ChangeMidway : public ::testing::TestWithParam<MidwayCase> {};

TEST_P(ChangeMidway, LaterWordsGoWhereTheRegistersNowSay) {
  const MidwayCase& c = GetParam();
  BoardRig rig;
  InitAdapter(rig);
  StartInTheRing(rig, 0x12, 0x4FFA, 32);
  vpc::Snapshot snapshot;
  // The transfer has already been started here, so restoring this state brings back address 4FFAh
  // with the transfer still active.
  rig.board().SaveTo(snapshot);  // before any word
  rig.Out16(port::kData, 0x1111);
  rig.Out16(port::kData, 0x2222);
  c.between(rig, snapshot);
  rig.Out16(port::kData, 0x3333);
  rig.Out16(port::kData, 0x4444);
  // Memory is looked at after the fourth word, since ReadBytes starts transfers of its own and
  // would end the one being tested.
  for (const auto& [address, byte] : c.landed) {
    EXPECT_EQ(ReadBytes(rig, address, 1), std::vector<uint8_t>{byte})
        << c.name << " at " << std::hex << address;
  }
}

// Undisturbed, the words land at 4FFAh, 4FFCh, 4FFEh and 5000h. With PSTOP lowered to 50h, 3333h
// still fills 4FFEh-4FFFh, the address then meets 5000h and 4444h goes to 4600h. A new transfer of
// count 2 takes 3333h at 6000h and has no room for 4444h. After an abort or a reset the later
// words go nowhere, while a read of the data port during a write does not move the address.
INSTANTIATE_TEST_SUITE_P(
    Changes, ChangeMidway,
    ::testing::Values(
        MidwayCase{"nothing", [](BoardRig&, vpc::Snapshot&) {},
                   {{0x4FFD, 0x22}, {0x4FFE, 0x33}, {0x5000, 0x44}}},
        // The third word's last byte now wraps to PSTART.
        MidwayCase{"pstop_lowered_to_5000h",
                   [](BoardRig& rig, vpc::Snapshot&) { rig.Out8(port::kPstop, 0x50); },
                   {{0x4FFE, 0x33}, {0x4600, 0x44}, {0x4601, 0x44}, {0x5000, 0x00}}},
        MidwayCase{"a_new_transfer_of_one_word",
                   [](BoardRig& rig, vpc::Snapshot&) { StartRemote(rig, 0x12, 0x6000, 2); },
                   {{0x6000, 0x33}, {0x6001, 0x33}, {0x6002, 0x00}, {0x4FFE, 0x00}}},
        MidwayCase{"the_transfer_aborted",
                   [](BoardRig& rig, vpc::Snapshot&) { rig.Out8(port::kCommand, 0x22); },
                   {{0x4FFE, 0x00}}},
        MidwayCase{"a_read_of_the_data_port",
                   [](BoardRig& rig, vpc::Snapshot&) { (void)rig.In16(port::kData); },
                   {{0x4FFE, 0x33}, {0x5000, 0x44}}},
        MidwayCase{"the_board_reset", [](BoardRig& rig, vpc::Snapshot&) { rig.Out8(0x1F, 0x00); },
                   {{0x4FFE, 0x00}}},
        // Back to before the first word: the next two land at 4FFAh.
        MidwayCase{"the_state_restored",
                   [](BoardRig& rig, vpc::Snapshot& s) { rig.board().RestoreFrom(s); },
                   {{0x4FFA, 0x33}, {0x4FFC, 0x44}, {0x4FFE, 0x00}}}),
    [](const ::testing::TestParamInfo<MidwayCase>& param) {
      return std::string(param.param.name);
    });

TEST(RemoteDma, AddressWrapsFromPstopToPstart) {
  BoardRig rig;
  InitAdapter(rig);
  StartInTheRing(rig, 0x12, 0x7FFE, 4);
  rig.Out16(port::kData, 0x2211);
  rig.Out16(port::kData, 0x4433);
  // ReadBytes changes DCR but not PSTART or PSTOP, so these reads run in the same ring as the
  // write.
  EXPECT_EQ(ReadBytes(rig, 0x7FFE, 2), (std::vector<uint8_t>{0x11, 0x22}));
  EXPECT_EQ(ReadBytes(rig, 0x4600, 2), (std::vector<uint8_t>{0x33, 0x44}));
  // Reading across the end continues at PSTART just the same.
  EXPECT_EQ(ReadBytes(rig, 0x7FFF, 2), (std::vector<uint8_t>{0x22, 0x33}));
}

TEST(RemoteDma, RdcWhenTheCountRunsOutAndTheAddressRegisterFollows) {
  BoardRig rig;
  InitAdapter(rig);
  rig.Out8(port::kDcr, 0x49);
  // Clears ISR first, so that the RDC bit found below belongs to this transfer.
  rig.Out8(port::kIsr, 0xFF);
  StartRemote(rig, 0x12, 0x4000, 4);
  rig.Out16(port::kData, 0xAAAA);
  EXPECT_EQ(rig.In8(port::kIsr) & 0x40, 0);
  EXPECT_EQ(rig.In16(port::read::kCrda0), 0x4002);
  rig.Out16(port::kData, 0xBBBB);
  EXPECT_EQ(rig.In8(port::kIsr) & 0x40, 0x40);
  // Once complete, the data port moves nothing.
  rig.Out16(port::kData, 0xCCCC);
  EXPECT_EQ(ReadBytes(rig, 0x4004, 2), (std::vector<uint8_t>{0x00, 0x00}));
}

TEST(RemoteDma, AbortStopsTheTransfer) {
  BoardRig rig;
  InitAdapter(rig);
  rig.Out8(port::kDcr, 0x49);
  StartRemote(rig, 0x12, 0x4000, 8);
  rig.Out16(port::kData, 0x1111);
  rig.Out8(port::kCommand, 0x22);
  rig.Out16(port::kData, 0x2222);
  // The second word came after the abort, so 4002h-4003h still hold the zeros that a new rig's
  // buffer starts with.
  EXPECT_EQ(ReadBytes(rig, 0x4000, 4), (std::vector<uint8_t>{0x11, 0x11, 0x00, 0x00}));
}

TEST(RemoteDma, StationAddressPromHoldsEachNodeIdByteTwice) {
  BoardRig rig(R"({"node_id": "00:20:18:12:34:56"})");
  InitAdapter(rig);
  rig.Out8(port::kDcr, 0x49);
  // The PROM is read through the same data port, from address 0000h. Twelve bytes make six words,
  // and a node ID byte of 20h appears in both halves of its word as 2020h.
  StartRemote(rig, 0x0A, 0x0000, 12);
  const uint16_t expected[] = {0x0000, 0x2020, 0x1818, 0x1212, 0x3434, 0x5656};
  for (uint16_t word : expected) EXPECT_EQ(rig.In16(port::kData), word);
}

TEST(RemoteDma, WholePacketBufferHoldsWhatWasWrittenInBothWidths) {
  BoardRig rig;
  InitAdapter(rig);
  // RamTest sets DCR, the ring and the addresses itself. Its four passes cover 4000h-7FFFh twice
  // with 16-bit and twice with 32-bit accesses.
  EXPECT_TRUE(RamTest(rig));
}

TEST(RemoteDma, NothingAnswersAboveThePacketBuffer) {
  BoardRig rig;
  InitAdapter(rig);
  rig.Out8(port::kDcr, 0x49);
  // InitAdapter set PSTOP to 80h, so this transfer begins right at it. It is not turned back to
  // PSTART: the write is lost and the reads give FFh.
  StartRemote(rig, 0x12, 0x8000, 2);
  rig.Out16(port::kData, 0x1234);
  EXPECT_EQ(ReadBytes(rig, 0x8000, 2), (std::vector<uint8_t>{0xFF, 0xFF}));
}

TEST(RemoteDma, RamBitFaultReadsZeroThere) {
  BoardRig rig(R"({"faults": {"ram_bit": {"address": "0x5001", "mask": "0x81"}}})");
  InitAdapter(rig);
  rig.Out8(port::kDcr, 0x49);
  StartRemote(rig, 0x12, 0x5000, 2);
  rig.Out16(port::kData, 0xFFFF);
  // The fault clears its mask from what is read at 5001h, FFh without 81h being 7Eh; the neighbour
  // at 5000h keeps FFh.
  EXPECT_EQ(ReadBytes(rig, 0x5000, 2), (std::vector<uint8_t>{0xFF, 0x7E}));
}

}  // namespace
}  // namespace board_test
