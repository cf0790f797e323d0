// Frames between two stations on one segment: the ring and its header, the
// wrap at PSTOP, the address filter, CRC, overflow and its RST, loopback and
// the segment, the wire faults, and a receiver that is not running.
#include <algorithm>

#include <gtest/gtest.h>

#include "tests/lan_board/wire_rig.h"
#include "virtual_pc/lan_board/crc32.h"

namespace board_test {
namespace {

class TwoStations : public ::testing::Test {
 protected:
  void Build(const std::string& aMore = "", const std::string& bMore = "") {
    b_.reset();
    a_.reset();
    b_ = std::make_unique<BoardRig>(segment_, NodeEntry("02:00:4C:50:00:B2", bMore));
    a_ = std::make_unique<BoardRig>(segment_, NodeEntry("02:00:4C:50:00:A1", aMore));
  }
  void SetUp() override { Build(); }
  BoardRig& a() { return *a_; }
  BoardRig& b() { return *b_; }

  testing_support::MemorySegment segment_;
  std::unique_ptr<BoardRig> b_;
  std::unique_ptr<BoardRig> a_;
};

TEST_F(TwoStations, FrameLandsInTheRingBehindItsHeader) {
  StartStation(b(), kStationB, 0x00);
  StartStation(a(), kStationA, 0x00);
  const std::vector<uint8_t> frame = MakeFrame(kStationB, kStationA, 1040);
  EXPECT_EQ(Transmit(a(), frame), 0x01);
  Listen(b());
  EXPECT_EQ(b().In8(port::kIsr) & 0x01, 0x01) << "PRX";
  EXPECT_TRUE(b().irqLines().level[11]);
  const RingEntry e = ReadRingEntry(b(), 0x47);
  EXPECT_EQ(e.status, 0x01);
  EXPECT_EQ(e.count, 1044) << "the check sequence is counted";
  EXPECT_EQ(e.next, 0x47 + 5);
  EXPECT_EQ(Curr(b()), 0x47 + 5);
  ASSERT_EQ(e.bytes.size(), 1044u);
  EXPECT_TRUE(std::equal(frame.begin(), frame.end(), e.bytes.begin()));
  EXPECT_TRUE(lan_board::FrameCheckSequenceValid(e.bytes.data(), e.bytes.size(), false));
}

TEST_F(TwoStations, FrameCrossingPstopContinuesAtPstart) {
  StartStation(b(), kStationB, 0x00);
  StartStation(a(), kStationA, 0x00);
  // Eleven frames of five pages from 47h fill up to 7Eh; the twelfth
  // starts there once the reader has freed the ring.
  for (int i = 0; i < 11; ++i) {
    Transmit(a(), MakeFrame(kStationB, kStationA, 1040));
    Listen(b());
  }
  EXPECT_EQ(Curr(b()), 0x7E);
  b().Out8(port::kBnry, 0x7D);
  Transmit(a(), MakeFrame(kStationB, kStationA, 1040, 0x3C));
  Listen(b());
  const RingEntry e = ReadRingEntry(b(), 0x7E);
  EXPECT_EQ(e.status, 0x01);
  EXPECT_EQ(e.next, 0x46 + 3) << "7Eh, 7Fh, then 46h-48h";
  EXPECT_EQ(Curr(b()), 0x49);
  // The remote read of the whole frame ran on across the wrap.
  ASSERT_EQ(e.bytes.size(), 1044u);
  EXPECT_EQ(e.bytes[16], 0x3C);
  EXPECT_EQ(e.bytes[1038], 0x3C);
  EXPECT_TRUE(lan_board::FrameCheckSequenceValid(e.bytes.data(), e.bytes.size(), false));
}

// The ring's exact boundary is in receiver_rules_test.cpp; here eleven
// frames of five pages fill the ring from 47h and the twelfth overflows it.
TEST_F(TwoStations, OverflowRstLastsUntilFramesAreTakenOutAndNeverDrivesTheLine) {
  StartStation(b(), kStationB, 0x00);
  StartStation(a(), kStationA, 0x00);
  for (int i = 0; i < 12; ++i) {
    Transmit(a(), MakeFrame(kStationB, kStationA, 1040));
    Listen(b());
  }
  ASSERT_EQ(b().In8(port::kIsr) & 0x90, 0x90) << "OVW and RST";
  b().Out8(port::kIsr, 0x7F);
  EXPECT_EQ(b().In8(port::kIsr), 0x80) << "writing ISR does not clear RST";
  EXPECT_FALSE(b().irqLines().level[11]) << "RST is not an interrupt";
  b().Out8(port::kBnry, 0x46);
  EXPECT_EQ(b().In8(port::kIsr), 0x80) << "BNRY written again: no room made";
  // The first frame taken out: BNRY behind it.
  b().Out8(port::kBnry, static_cast<uint8_t>(ReadRingEntry(b(), 0x47).next - 1));
  EXPECT_EQ(b().In8(port::kIsr) & 0x80, 0x00);
  Transmit(a(), MakeFrame(kStationB, kStationA, 1040));
  Listen(b());
  EXPECT_EQ(b().In8(port::kIsr) & 0x91, 0x01) << "the room taken again, no overflow";
}

TEST_F(TwoStations, OverflowRecoveryRstHoldsWhileStoppedAndClearsOnStart) {
  StartStation(b(), kStationB, 0x00);
  StartStation(a(), kStationA, 0x00);
  for (int i = 0; i < 12; ++i) {
    Transmit(a(), MakeFrame(kStationB, kStationA, 1040));
    Listen(b());
  }
  // Stop, wait for RST, internal loopback, the ring reset, start.
  b().Out8(port::kCommand, 0x21);
  EXPECT_EQ(b().In8(port::kIsr) & 0x80, 0x80);
  b().Out8(port::kTcr, 0x02);
  b().Out8(port::kCommand, 0x61);
  b().Out8(port::kCurr, 0x47);
  b().Out8(port::kCommand, 0x21);
  b().Out8(port::kBnry, 0x46);
  EXPECT_EQ(b().In8(port::kIsr) & 0x80, 0x80) << "the stopped controller still shows RST";
  b().Out8(port::kCommand, 0x22);
  b().Out8(port::kIsr, 0x10);
  b().Out8(port::kTcr, 0x00);
  EXPECT_EQ(b().In8(port::kIsr) & 0x90, 0x00);
  Transmit(a(), MakeFrame(kStationB, kStationA, 1040));
  Listen(b());
  EXPECT_EQ(ReadRingEntry(b(), 0x47).status, 0x01) << "the ring takes frames again";
}

TEST_F(TwoStations, TransmitEventsAndTheLineFollowImr) {
  StartStation(b(), kStationB, 0x00);
  StartStation(a(), kStationA, 0x00);
  Transmit(a(), MakeFrame(kStationB, kStationA, 64));
  EXPECT_EQ(a().In8(port::kIsr) & 0x0A, 0x02);
  EXPECT_TRUE(a().irqLines().level[11]);
  a().Out8(port::kIsr, 0x0A);
  EXPECT_FALSE(a().irqLines().level[11]);
}

TEST_F(TwoStations, ReceiverThatWasStoppedHearsNothingFromThatTime) {
  StartStation(b(), kStationB, 0x00);
  StartStation(a(), kStationA, 0x00);
  b().Out8(port::kCommand, 0x21);
  Transmit(a(), MakeFrame(kStationB, kStationA, 64));
  Listen(b());
  b().Out8(port::kCommand, 0x22);
  Listen(b());
  EXPECT_EQ(b().In8(port::kIsr) & 0x01, 0);
  EXPECT_EQ(Curr(b()), 0x47);
}

// Frames that waited in the segment (the receiving host was busy) come in
// one at a time, each once the one before it has had its time on the cable
// (preamble, bytes with the check sequence, gap), and never faster than the
// receiver looks at the segment.
struct CableSpeedCase {
  const char* name;
  size_t bytes;             // without the check sequence
  vpc::Nanoseconds apart;   // between two frames' arrivals in the ring
};

void PrintTo(const CableSpeedCase& c, std::ostream* os) { *os << c.name; }

class CableSpeed : public TwoStations, public ::testing::WithParamInterface<CableSpeedCase> {};

TEST_P(CableSpeed, FramesThatWaitedInTheSegmentArriveOnePerFrameTime) {
  const CableSpeedCase& c = GetParam();
  StartStation(b(), kStationB, 0x00);
  StartStation(a(), kStationA, 0x00);
  constexpr int kFrames = 4;
  for (int i = 0; i < kFrames; ++i) Transmit(a(), MakeFrame(kStationB, kStationA, c.bytes));
  // The receiver's clock in steps of a microsecond (and the three port
  // accesses that read CURR); each arrival moves CURR on.
  constexpr vpc::Nanoseconds kStep = vpc::kMicrosecond;
  std::vector<vpc::Nanoseconds> arrivals;
  uint8_t curr = Curr(b());
  while (arrivals.size() < kFrames && b().clock().Now() < 20 * vpc::kMillisecond) {
    b().Wait(kStep);
    const uint8_t now = Curr(b());
    if (now != curr) arrivals.push_back(b().clock().Now());
    curr = now;
  }
  ASSERT_EQ(arrivals.size(), static_cast<size_t>(kFrames));
  for (size_t i = 1; i < arrivals.size(); ++i) {
    const double gap = static_cast<double>(arrivals[i] - arrivals[i - 1]);
    EXPECT_NEAR(gap, static_cast<double>(c.apart), 5 * kStep) << "frames " << i << " and " << i + 1;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, CableSpeed,
    ::testing::Values(
        // 8 * 1044 bits and 160 of preamble and gap, at 100 ns.
        CableSpeedCase{"TestFrames", 1040, 851200},
        CableSpeedCase{"LongestFrames", 1514, 1230400},
        // 67.2 us on the cable, but the receiver looks every 100 us.
        CableSpeedCase{"ShortestFrames", 60, lan_board::Nic::kWirePollInterval}),
    [](const auto& p) { return std::string(p.param.name); });

// Where the loopback transmission's frame goes, by DCR and TCR: back into
// the receiver only with DCR bit 3 (loopback select) clear and a TCR
// loopback mode; onto the segment when it passes the transceiver.
struct LoopbackPathCase {
  const char* name;
  uint8_t dcr;
  uint8_t tcr;
  uint16_t onSegment;  // byte count a promiscuous station receives; 0: none
  bool loopsBack;  // the FIFO holds the loopback reading, the wire is not heard
};

class LoopbackPath : public ::testing::TestWithParam<LoopbackPathCase> {};

TEST_P(LoopbackPath, FrameGoesWhereDcrAndTcrSendIt) {
  const LoopbackPathCase& c = GetParam();
  testing_support::MemorySegment segment;
  BoardRig b(segment, NodeEntry("02:00:4C:50:00:B2"));
  BoardRig a(segment, NodeEntry("02:00:4C:50:00:A1"));
  StartStation(b, kStationB, 0x10);
  InitAdapter(a);
  const LoopbackReading r = LoopbackTransmit(a, {true, false, c.dcr, c.tcr});
  EXPECT_EQ(r.tsr, 0x01);
  EXPECT_EQ(r.fifo == kExpectedFifo, c.loopsBack);
  Listen(b);
  EXPECT_EQ(Curr(b) != 0x47, c.onSegment != 0);
  // In word-wide loopback the serializer took the odd bytes: 256 and the CRC.
  if (c.onSegment != 0) {
    EXPECT_EQ(ReadRingEntry(b, 0x47).count, c.onSegment);
  }
  // The transmission left A's receiver running: it hears the segment only
  // outside loopback.
  Transmit(b, MakeFrame(kTestAddress, kStationB, 64));
  Listen(a);
  EXPECT_EQ((a.In8(port::kIsr) & 0x01) != 0, !c.loopsBack);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, LoopbackPath,
    ::testing::Values(LoopbackPathCase{"internal", 0x41, 0x02, 0, true},
                      LoopbackPathCase{"encoder", 0x41, 0x04, 0, true},
                      LoopbackPathCase{"external", 0x41, 0x06, 260, true},
                      LoopbackPathCase{"select_off_internal", 0x49, 0x02, 516, false},
                      LoopbackPathCase{"select_off_external", 0x49, 0x06, 516, false},
                      LoopbackPathCase{"normal", 0x49, 0x00, 516, false}),
    [](const ::testing::TestParamInfo<LoopbackPathCase>& param) {
      return std::string(param.param.name);
    });

TEST(Segment, StationWhoseProgramEndedIsFoundAgainWhenItComesBack) {
  const std::string segment = FreshSegment();
  auto b = std::make_unique<BoardRig>(StationEntry(segment, "02:00:4C:50:00:B2"));
  auto a = std::make_unique<BoardRig>(StationEntry(segment, "02:00:4C:50:00:A1"));
  StartStation(*b, kStationB, 0x00);
  StartStation(*a, kStationA, 0x00);
  Transmit(*a, MakeFrame(kStationB, kStationA, 64));
  Listen(*b);
  ASSERT_EQ(Curr(*b), 0x48);
  // The station that opened the segment first ends and starts again.
  b.reset();
  b = std::make_unique<BoardRig>(StationEntry(segment, "02:00:4C:50:00:B2"));
  StartStation(*b, kStationB, 0x00);
  Transmit(*a, MakeFrame(kStationB, kStationA, 64));
  Transmit(*a, MakeFrame(kStationB, kStationA, 64));
  Listen(*b);
  EXPECT_NE(Curr(*b), 0x47) << "A found B again";
  Transmit(*b, MakeFrame(kStationA, kStationB, 64));
  Listen(*a);
  EXPECT_NE(Curr(*a), 0x47) << "and B reaches A";
}

struct FilterCase {
  const char* name;
  uint8_t rcr;
  std::array<uint8_t, 6> destination;
  bool hashBitSet;  // MAR all ones instead of all zeros
  bool accepted;
};

class AddressFilter : public ::testing::TestWithParam<FilterCase> {};

TEST_P(AddressFilter, DecidesByRcrParAndMar) {
  const FilterCase& c = GetParam();
  testing_support::MemorySegment segment;
  BoardRig b(segment, NodeEntry("02:00:4C:50:00:B2"));
  BoardRig a(segment, NodeEntry("02:00:4C:50:00:A1"));
  std::array<uint8_t, 8> mar{};
  if (c.hashBitSet) mar.fill(0xFF);
  StartStation(b, kStationB, c.rcr, mar);
  StartStation(a, kStationA, 0x00);
  Transmit(a, MakeFrame(c.destination, kStationA, 100));
  Listen(b);
  EXPECT_EQ(Curr(b) != 0x47, c.accepted);
  if (c.accepted) {
    const bool group = (c.destination[0] & 1) != 0;
    EXPECT_EQ(ReadRingEntry(b, 0x47).status, group ? 0x21 : 0x01);
  }
}

constexpr std::array<uint8_t, 6> kOther = {0x02, 0x00, 0x4C, 0x50, 0x00, 0xC3};
constexpr std::array<uint8_t, 6> kGroup = {0x01, 0x00, 0x5E, 0x00, 0x00, 0x01};

INSTANTIATE_TEST_SUITE_P(
    Filter, AddressFilter,
    ::testing::Values(FilterCase{"own", 0x00, kStationB, false, true},
                      FilterCase{"other", 0x00, kOther, false, false},
                      FilterCase{"broadcast_refused", 0x00, kBroadcast, false, false},
                      FilterCase{"broadcast_taken", 0x04, kBroadcast, false, true},
                      FilterCase{"multicast_without_am", 0x04, kGroup, true, false},
                      FilterCase{"multicast_hash_clear", 0x08, kGroup, false, false},
                      FilterCase{"multicast_hash_set", 0x08, kGroup, true, true},
                      FilterCase{"promiscuous", 0x10, kOther, false, true}),
    [](const ::testing::TestParamInfo<FilterCase>& param) { return std::string(param.param.name); });

// The filter bit each group address selects, worked out apart from the
// board's code with zlib's CRC-32 (Python's zlib.crc32: the reflected form,
// preset to all ones, inverted at the end). The receiver's hash register is
// that CRC before the final inversion, ~crc32(address), held the other way
// round (first bit into the top), so its top six bits are the low six bits
// of ~crc32 in reverse order:
//   01:00:5E:00:00:01  crc32 264B3A01h  ~ D9B4C5FEh  low bits 111110  -> 011111 = 31
//   01:00:5E:00:00:FB  crc32 7B232103h  ~ 84DCDEFCh  low bits 111100  -> 001111 = 15
//   33:33:00:00:00:01  crc32 A2AA2660h  ~ 5D55D99Fh  low bits 011111  -> 111110 = 62
//   01:80:C2:00:00:00  crc32 173CE419h  ~ E8C31BE6h  low bits 100110  -> 011001 = 25
//   01:00:00:00:00:00  crc32 7A9E7206h  ~ 85618DF9h  low bits 111001  -> 100111 = 39
struct HashCase {
  const char* name;
  std::array<uint8_t, 6> group;
  unsigned bit;  // MAR0 bit 0 = 0 ... MAR7 bit 7 = 63
};

class MulticastHash : public ::testing::TestWithParam<HashCase> {};

TEST_P(MulticastHash, OnlyTheGroupsOwnFilterBitLetsItThrough) {
  const HashCase& c = GetParam();
  testing_support::MemorySegment segment;
  BoardRig b(segment, NodeEntry("02:00:4C:50:00:B2"));
  BoardRig a(segment, NodeEntry("02:00:4C:50:00:A1"));
  std::array<uint8_t, 8> only{};
  only[c.bit >> 3] = static_cast<uint8_t>(1 << (c.bit & 7));
  std::array<uint8_t, 8> allBut;
  for (size_t i = 0; i < 8; ++i) allBut[i] = static_cast<uint8_t>(~only[i]);
  StartStation(b, kStationB, 0x08, only);
  StartStation(a, kStationA, 0x00);
  Transmit(a, MakeFrame(c.group, kStationA, 100));
  Listen(b);
  EXPECT_EQ(Curr(b), 0x48) << "taken with its own bit alone";
  StartStation(b, kStationB, 0x08, allBut);
  Transmit(a, MakeFrame(c.group, kStationA, 100));
  Listen(b);
  EXPECT_EQ(Curr(b), 0x47) << "refused with every other bit set";
}

INSTANTIATE_TEST_SUITE_P(
    Groups, MulticastHash,
    ::testing::Values(HashCase{"ip_all_hosts", {0x01, 0x00, 0x5E, 0x00, 0x00, 0x01}, 31},
                      HashCase{"ip_fb", {0x01, 0x00, 0x5E, 0x00, 0x00, 0xFB}, 15},
                      HashCase{"ipv6_all_nodes", {0x33, 0x33, 0x00, 0x00, 0x00, 0x01}, 62},
                      HashCase{"bridges", {0x01, 0x80, 0xC2, 0x00, 0x00, 0x00}, 25},
                      HashCase{"lowest_group", {0x01, 0x00, 0x00, 0x00, 0x00, 0x00}, 39}),
    [](const ::testing::TestParamInfo<HashCase>& param) { return std::string(param.param.name); });

TEST_F(TwoStations, BrokenAddressFilterMissesOwnAddressButNotBroadcast) {
  Build("", R"("faults": {"address_filter": "broken"})");
  StartStation(b(), kStationB, 0x04);
  StartStation(a(), kStationA, 0x00);
  Transmit(a(), MakeFrame(kStationB, kStationA, 100));
  Listen(b());
  EXPECT_EQ(Curr(b()), 0x47);
  Transmit(a(), MakeFrame(kBroadcast, kStationA, 100));
  Listen(b());
  EXPECT_NE(Curr(b()), 0x47);
}

TEST_F(TwoStations, BrokenCheckerCountsGoodFramesAsCrcErrors) {
  Build("", R"("faults": {"crc": "broken"})");
  StartStation(b(), kStationB, 0x00);
  StartStation(a(), kStationA, 0x00);
  Transmit(a(), MakeFrame(kStationB, kStationA, 100));
  Listen(b());
  EXPECT_EQ(b().In8(port::kIsr) & 0x05, 0x04) << "RXE, no PRX";
  EXPECT_EQ(b().In8(port::read::kRsr), 0x02);
  EXPECT_EQ(b().In8(port::read::kCntr1), 1);
  EXPECT_EQ(Curr(b()), 0x47);
}

TEST_F(TwoStations, SaveErroredPacketsKeepsThemInTheRing) {
  Build("", R"("faults": {"crc": "broken"})");
  StartStation(b(), kStationB, 0x01);
  StartStation(a(), kStationA, 0x00);
  Transmit(a(), MakeFrame(kStationB, kStationA, 100));
  Listen(b());
  EXPECT_EQ(ReadRingEntry(b(), 0x47).status, 0x02);
}

TEST_F(TwoStations, FrameWithABadCheckSequenceNeverReachesTheOtherStation) {
  Build(R"("faults": {"crc": "broken"})");
  StartStation(b(), kStationB, 0x00);
  StartStation(a(), kStationA, 0x00);
  EXPECT_EQ(Transmit(a(), MakeFrame(kStationB, kStationA, 100)), 0x01);
  Listen(b());
  EXPECT_EQ(b().In8(port::kIsr) & 0x05, 0);
}

TEST_F(TwoStations, NoCableMeansNoCarrierAndNoFrame) {
  Build(R"("cable": "none")");
  StartStation(b(), kStationB, 0x00);
  StartStation(a(), kStationA, 0x00);
  EXPECT_EQ(Transmit(a(), MakeFrame(kStationB, kStationA, 100)), 0x50);
  EXPECT_EQ(a().In8(port::kIsr) & 0x0A, 0x08) << "TXE";
  Listen(b());
  EXPECT_EQ(Curr(b()), 0x47);
}

TEST_F(TwoStations, WireDropsEveryNthFrame) {
  Build(R"("faults": {"wire": {"drop_every": 2}})");
  StartStation(b(), kStationB, 0x00);
  StartStation(a(), kStationA, 0x00);
  int received = 0;
  for (int i = 0; i < 6; ++i) {
    const uint8_t before = Curr(b());
    EXPECT_EQ(Transmit(a(), MakeFrame(kStationB, kStationA, 64)), 0x01) << "sender cannot tell";
    Listen(b());
    const bool arrived = Curr(b()) != before;
    EXPECT_EQ(arrived, i % 2 == 0) << "frame " << i + 1;
    received += arrived;
    b().Out8(port::kBnry, static_cast<uint8_t>(Curr(b()) - 1));
  }
  EXPECT_EQ(received, 3);
}

TEST_F(TwoStations, WireDamagesOneEvenOffsetDataByteOfEveryNthFrame) {
  Build(R"("faults": {"wire": {"damage_every": 3}})");
  StartStation(b(), kStationB, 0x00);
  StartStation(a(), kStationA, 0x00);
  uint8_t page = 0x47;
  for (int i = 1; i <= 6; ++i) {
    const std::vector<uint8_t> frame = MakeFrame(kStationB, kStationA, 1040);
    Transmit(a(), frame);
    Listen(b());
    const RingEntry e = ReadRingEntry(b(), page);
    page = e.next;
    EXPECT_EQ(e.status, 0x01) << "received intact: the damage is inside the check sequence";
    ASSERT_EQ(e.bytes.size(), frame.size() + 4);
    int evenDiffs = 0;
    int otherDiffs = 0;
    for (size_t k = 0; k < frame.size(); ++k) {
      if (e.bytes[k] == frame[k]) continue;
      (k % 2 == 0 && k >= 16) ? ++evenDiffs : ++otherDiffs;
    }
    EXPECT_EQ(evenDiffs, i % 3 == 0 ? 1 : 0) << "frame " << i;
    EXPECT_EQ(otherDiffs, 0);
  }
}

// A station on a virtual segment may send a frame shorter than the 60
// bytes a cable carries at least: the receiver pads it with zeros, so it
// arrives as a frame of 64 bytes with its check sequence, not as a runt.
TEST_F(TwoStations, AShortFrameFromTheSegmentIsPaddedNotRefused) {
  StartStation(b(), kStationB, 0x00);
  StartStation(a(), kStationA, 0x00);
  const std::vector<uint8_t> frame = MakeFrame(kStationB, kStationA, 20);
  Transmit(a(), frame);
  Listen(b());
  ASSERT_EQ(Curr(b()), 0x48);
  const RingEntry e = ReadRingEntry(b(), 0x47);
  EXPECT_EQ(e.status, 0x01);
  EXPECT_EQ(e.count, 64);
  ASSERT_EQ(e.bytes.size(), 64u);
  EXPECT_TRUE(std::equal(frame.begin(), frame.end(), e.bytes.begin()));
  EXPECT_TRUE(std::all_of(e.bytes.begin() + 20, e.bytes.begin() + 60, [](uint8_t b) { return b == 0; }));
}

// A segment busy with collisions now and then: the frame is aborted after
// sixteen attempts (TSR ABT and COL, TXE) and never reaches the segment;
// the frames between are sent as usual.
TEST_F(TwoStations, TransmitFaultAbortsEveryNthTransmission) {
  Build(R"("faults": {"transmit": {"fail_every": 3}})");
  StartStation(b(), kStationB, 0x00);
  StartStation(a(), kStationA, 0x00);
  for (int i = 1; i <= 6; ++i) {
    const bool fails = i % 3 == 0;
    const uint8_t before = Curr(b());
    a().Out8(port::kIsr, 0x0A);
    EXPECT_EQ(Transmit(a(), MakeFrame(kStationB, kStationA, 64)), fails ? 0x0C : 0x01)
        << "frame " << i;
    EXPECT_EQ(a().In8(port::kIsr) & 0x0A, fails ? 0x08 : 0x02) << "frame " << i;
    Listen(b());
    EXPECT_EQ(Curr(b()) != before, !fails) << "frame " << i;
    b().Out8(port::kBnry, static_cast<uint8_t>(Curr(b()) - 1));
  }
}

// A transmitter that hangs in the middle of a run: the Nth transmission
// keeps TXP set with no PTX or TXE, the frame does not go out, and only a
// reset ends it.
TEST_F(TwoStations, TransmitFaultStallsTheNthTransmissionUntilAReset) {
  Build(R"("faults": {"transmit": {"stall_at": 2}})");
  StartStation(b(), kStationB, 0x00);
  StartStation(a(), kStationA, 0x00);
  EXPECT_EQ(Transmit(a(), MakeFrame(kStationB, kStationA, 64)), 0x01);
  Listen(b());
  const uint8_t before = Curr(b());
  a().Out8(port::kIsr, 0x0A);
  StartTransmit(a(), MakeFrame(kStationB, kStationA, 64));
  a().Wait(vpc::kSecond);
  EXPECT_EQ(a().In8(port::kCommand) & 0x04, 0x04) << "TXP";
  EXPECT_EQ(a().In8(port::kIsr) & 0x0A, 0x00);
  a().Out8(port::kCommand, 0x21);
  a().Wait(10 * vpc::kMillisecond);
  EXPECT_EQ(a().In8(port::kIsr) & 0x80, 0x00) << "a stop shows RST only once the transmitter is done";
  Listen(b());
  EXPECT_EQ(Curr(b()), before);
  EXPECT_TRUE(ResetAdapter(a()));
  EXPECT_EQ(a().In8(port::kCommand) & 0x04, 0x00);
  // The next transmissions go out again.
  StartStation(a(), kStationA, 0x00);
  EXPECT_EQ(Transmit(a(), MakeFrame(kStationB, kStationA, 64)), 0x01);
  Listen(b());
  EXPECT_NE(Curr(b()), before);
}

}  // namespace
}  // namespace board_test
