// What a board loses on its wire that the program on it never sees, and
// what the check sequence on the wire makes of damage on the segment:
// - every overflow of the receive ring is kept (how often, how many frames
//   found it full, and how far into the test the first came), and so is
//   every frame the segment refused because its queue to the other end was
//   full;
// - with "fcs_on_wire" a frame damaged anywhere on the segment is a CRC
//   error where it arrives; without it the receiver forms a fresh check
//   sequence over whatever came, and only the content check can see damage.
// The ring's exact rules are in reception_test.cpp; here only what is kept.
#include <algorithm>
#include <memory>

#include <gtest/gtest.h>

#include "tests/lan_board/wire_rig.h"
#include "virtual_pc/lan_board/crc32.h"
#include "virtual_pc/lan_board/wire.h"
#include "virtual_pc/network/vde_wire.h"

namespace board_test {
namespace {

class WireLosses : public ::testing::Test {
 protected:
  void Build(const std::string& aMore = "", const std::string& bMore = "") {
    segment_ = FreshSegment();
    b_ = std::make_unique<BoardRig>(StationEntry(segment_, "02:00:4C:50:00:B2", bMore));
    a_ = std::make_unique<BoardRig>(StationEntry(segment_, "02:00:4C:50:00:A1", aMore));
  }
  void SetUp() override { Build(); }
  BoardRig& a() { return *a_; }
  BoardRig& b() { return *b_; }
  const vpc::WireLosses& LossesOf(BoardRig& rig) { return rig.board().Losses(); }

  std::string segment_;
  std::unique_ptr<BoardRig> b_;
  std::unique_ptr<BoardRig> a_;
};

TEST_F(WireLosses, EachOverflowOfTheRingIsKeptWithItsFramesAndItsPointInTheTest) {
  StartStation(b(), kStationB, 0x00);
  const vpc::Nanoseconds started = b().clock().Now();
  StartStation(a(), kStationA, 0x00);
  // Eleven frames fill the ring; the twelfth to the fourteenth find it full.
  vpc::Nanoseconds beforeTwelfth = 0;
  for (int i = 0; i < 14; ++i) {
    if (i == 11) beforeTwelfth = b().clock().Now();
    Transmit(a(), MakeFrame(kStationB, kStationA, 1040));
    Listen(b());
    if (i == 11) {
      const vpc::Nanoseconds after = b().clock().Now() - started;
      EXPECT_EQ(LossesOf(b()).overflows, 1u);
      EXPECT_GE(LossesOf(b()).firstOverflowAfter, beforeTwelfth - started);
      EXPECT_LE(LossesOf(b()).firstOverflowAfter, after);
    }
  }
  EXPECT_EQ(LossesOf(b()).overflows, 1u) << "frames finding the ring still full: the same overflow";
  EXPECT_EQ(LossesOf(b()).framesMissed, 3u);
  const vpc::Nanoseconds first = LossesOf(b()).firstOverflowAfter;

  // Everything taken out, then eleven more and one too many: a second
  // overflow, the first one's point kept.
  b().Out8(port::kBnry, static_cast<uint8_t>(Curr(b()) == 0x46 ? 0x7F : Curr(b()) - 1));
  for (int i = 0; i < 12; ++i) {
    Transmit(a(), MakeFrame(kStationB, kStationA, 1040));
    Listen(b());
  }
  EXPECT_EQ(LossesOf(b()).overflows, 2u);
  EXPECT_EQ(LossesOf(b()).framesMissed, 4u);
  EXPECT_EQ(LossesOf(b()).firstOverflowAfter, first);
  EXPECT_EQ(LossesOf(a()).overflows, 0u) << "the sender's ring had room";
  EXPECT_EQ(LossesOf(a()).refused, 0u);
}

// The losses go with the board's state to a program it is handed to, and
// back.
TEST_F(WireLosses, TheLossesGoWithTheBoardsState) {
  StartStation(b(), kStationB, 0x00);
  StartStation(a(), kStationA, 0x00);
  for (int i = 0; i < 13; ++i) {
    Transmit(a(), MakeFrame(kStationB, kStationA, 1040));
    Listen(b());
  }
  vpc::Snapshot saved;
  b().board().SaveTo(saved);
  BoardRig other(StationEntry(FreshSegment(), "02:00:4C:50:00:B2"));
  other.board().RestoreFrom(saved);
  EXPECT_EQ(other.board().Losses().overflows, 1u);
  EXPECT_EQ(other.board().Losses().framesMissed, 2u);
  EXPECT_EQ(other.board().Losses().firstOverflowAfter, LossesOf(b()).firstOverflowAfter);
}

// A partner that stops reading (its host stalled, or a hub between): the
// segment's queue to it fills, and what does not fit is refused and kept.
// The sender's transmissions all succeed, as on a cable that took them.
TEST_F(WireLosses, FramesTheSegmentRefusesAreKept) {
  StartStation(b(), kStationB, 0x00);
  StartStation(a(), kStationA, 0x00);
  Transmit(a(), MakeFrame(kStationB, kStationA, 1040));
  Listen(b());
  EXPECT_EQ(LossesOf(a()).refused, 0u) << "a partner that reads refuses nothing";
  b().Out8(port::kCommand, 0x21);  // b's receiver stops reading the segment
  constexpr int kSent = 40;
  for (int i = 0; i < kSent; ++i) {
    EXPECT_EQ(Transmit(a(), MakeFrame(kStationB, kStationA, 1040)), 0x01);
  }
  EXPECT_GT(LossesOf(a()).refused, 0u);
  EXPECT_LT(LossesOf(a()).refused, static_cast<uint32_t>(kSent)) << "the queue took some";
}

// A frame from the segment, damaged on the way at one byte, as the
// receiving board takes it with and without the check sequence on the
// wire. The sender here is the test itself on the other end of the wire.
struct NoiseCase {
  const char* name;
  size_t offset;        // the byte damaged (1040 and on: the check sequence)
  bool fcsOnWire;
  bool crcError;        // RXE and CNTR1, nothing in the ring
};

void PrintTo(const NoiseCase& c, std::ostream* os) { *os << c.name; }

class Noise : public ::testing::TestWithParam<NoiseCase> {};

TEST_P(Noise, DamageOnTheSegmentIsACrcErrorOnlyWithTheCheckSequenceOnTheWire) {
  const NoiseCase& c = GetParam();
  const std::string segment = FreshSegment();
  BoardRig b(StationEntry(segment, "02:00:4C:50:00:B2",
                          c.fcsOnWire ? R"("fcs_on_wire": true)" : ""));
  StartStation(b, kStationB, 0x00);
  std::unique_ptr<lan_board::Wire> sender = lan_board::OpenVdeWire(segment, "noisy sender");
  std::vector<uint8_t> frame = MakeFrame(kStationB, kStationA, 1040);
  if (c.fcsOnWire) {
    const auto fcs = lan_board::FrameCheckSequence(frame.data(), frame.size(), false);
    frame.insert(frame.end(), fcs.begin(), fcs.end());
  }
  const std::vector<uint8_t> sent = frame;
  ASSERT_LT(c.offset, frame.size());
  frame[c.offset] ^= 0x10;
  ASSERT_TRUE(sender->Send(frame));
  Listen(b);
  const uint8_t isr = b.In8(port::kIsr);
  if (c.crcError) {
    EXPECT_EQ(isr & 0x05, 0x04) << "RXE, no PRX";
    EXPECT_EQ(b.In8(0x0E), 1) << "CNTR1, the CRC errors";
    EXPECT_EQ(Curr(b), 0x47) << "nothing in the ring";
  } else {
    EXPECT_EQ(isr & 0x05, 0x01) << "PRX, no RXE";
    const RingEntry e = ReadRingEntry(b, 0x47);
    EXPECT_EQ(e.status, 0x01) << "received intact";
    EXPECT_FALSE(std::equal(sent.begin(), sent.begin() + 1040, e.bytes.begin()))
        << "the damage went into the ring unseen";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Bytes, Noise,
    ::testing::Values(
        NoiseCase{"KindWithTheCheckSequence", 14, true, true},
        NoiseCase{"EvenDataByteWithTheCheckSequence", 100, true, true},
        NoiseCase{"OddDataByteWithTheCheckSequence", 101, true, true},
        NoiseCase{"TheCheckSequenceItself", 1041, true, true},
        // Without it, the board's fresh check sequence covers the damage.
        NoiseCase{"KindWithout", 14, false, false},
        NoiseCase{"EvenDataByteWithout", 100, false, false},
        NoiseCase{"OddDataByteWithout", 101, false, false}),
    [](const auto& p) { return std::string(p.param.name); });

// Two boards with the check sequence on the wire: the frame goes with its
// four bytes and arrives intact, as it went; the fault lab's damage is
// still formed before the check sequence, so it is seen only in the
// contents, as without it.
TEST_F(WireLosses, TwoBoardsWithTheCheckSequenceOnTheWireExchangeFramesWhole) {
  Build(R"("fcs_on_wire": true, "faults": {"wire": {"damage_every": 2}})", R"("fcs_on_wire": true)");
  StartStation(b(), kStationB, 0x00);
  StartStation(a(), kStationA, 0x00);
  const std::vector<uint8_t> frame = MakeFrame(kStationB, kStationA, 1040);
  Transmit(a(), frame);
  Listen(b());
  RingEntry e = ReadRingEntry(b(), 0x47);
  EXPECT_EQ(e.status, 0x01);
  ASSERT_EQ(e.bytes.size(), 1044u);
  EXPECT_TRUE(std::equal(frame.begin(), frame.end(), e.bytes.begin()));
  EXPECT_TRUE(lan_board::FrameCheckSequenceValid(e.bytes.data(), e.bytes.size(), false));
  Transmit(a(), frame);
  Listen(b());
  e = ReadRingEntry(b(), e.next);
  EXPECT_EQ(e.status, 0x01) << "the fault lab's damage comes before the check sequence";
  EXPECT_FALSE(std::equal(frame.begin(), frame.end(), e.bytes.begin()));
  EXPECT_TRUE(lan_board::FrameCheckSequenceValid(e.bytes.data(), e.bytes.size(), false));
}

// A board that sends with the check sequence to one that does not expect
// it: the extra four bytes are taken as frame bytes (and a fresh check
// sequence formed behind them); the other way round, a frame without them
// fails its check. Both ends of a segment need the same setting.
TEST_F(WireLosses, BothEndsNeedTheSameSetting) {
  Build(R"("fcs_on_wire": true)", "");
  StartStation(b(), kStationB, 0x00);
  StartStation(a(), kStationA, 0x00);
  Transmit(a(), MakeFrame(kStationB, kStationA, 1040));
  Listen(b());
  EXPECT_EQ(ReadRingEntry(b(), 0x47).count, 1048);
  Build("", R"("fcs_on_wire": true)");
  StartStation(b(), kStationB, 0x00);
  StartStation(a(), kStationA, 0x00);
  Transmit(a(), MakeFrame(kStationB, kStationA, 1040));
  Listen(b());
  EXPECT_EQ(b().In8(port::kIsr) & 0x05, 0x04) << "RXE: a CRC error";
}

}  // namespace
}  // namespace board_test
