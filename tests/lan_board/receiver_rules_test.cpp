// The receiver's rules at their edges, one case each: the tally counters
// stop at FFh and set CNT from 80h on, runts are refused unless RCR takes
// them, monitor mode stores nothing but counts, and the ring takes the frame
// that just fits its free pages and refuses one byte or one page more.
//
// Expected values follow from the rules alone. A frame of N bytes takes
// N + 4 (check sequence) + 4 (ring header) bytes of 256-byte pages, so
// 1016 bytes are exactly four pages and 1017 bytes need five. Free pages
// run from CURR up to, not into, BNRY: CURR 50h with BNRY 54h leaves 50h-53h;
// CURR 7Eh with BNRY 48h on the ring 46h-7Fh leaves 7Eh, 7Fh, 46h and 47h.
// A runt is shorter than 64 bytes with its check sequence: 59 bytes and the
// CRC are one byte short, 60 and the CRC are not.
#include <gtest/gtest.h>

#include "tests/lan_board/wire_rig.h"

namespace board_test {
namespace {

enum class Path {
  kLoopback,  // internal loopback, byte-wide: the frame ends in the FIFO
  kSegment,   // from another station on the segment into the ring
};

struct ReceiverCase {
  const char* name;
  Path path;
  uint8_t tcr;         // loopback: 02h appends the CRC, 03h sends the frame as it is
  uint8_t rcr;
  size_t frameSize;    // bytes before the check sequence
  int frames;
  uint8_t curr;        // segment: ring positions set before the frames
  uint8_t bnry;
  // What the receiver shows afterwards.
  uint8_t isr;         // PRX, RXE, OVW, CNT and RST (ISR AND B5h)
  uint8_t rsr;
  std::array<uint8_t, 3> tally;  // CNTR0-2
  uint8_t currAfter;   // segment only
};

// Sends `frame` through internal loopback with the given TCR and RCR.
void LoopFrame(BoardRig& rig, const std::vector<uint8_t>& frame, uint8_t tcr, uint8_t rcr) {
  rig.Out8(port::kCommand, 0x21);
  rig.Out8(port::kDcr, 0x40);  // byte-wide, loopback select
  rig.Out8(port::kTcr, tcr);
  rig.Out8(port::kRcr, rcr);
  rig.Out16(port::kRsar0, 0x4000);
  rig.Out16(port::kRbcr0, static_cast<uint16_t>(frame.size()));
  rig.Out8(port::kCommand, 0x12);
  for (uint8_t b : frame) rig.Out8(port::kData, b);
  rig.Out16(port::kTbcr0, static_cast<uint16_t>(frame.size()));
  rig.Out8(port::kTpsr, 0x40);
  rig.Out8(port::kCommand, 0x26);
  while (rig.In8(port::kCommand) & 0x04) rig.Wait(10 * vpc::kMicrosecond);
}

class ReceiverRules : public ::testing::TestWithParam<ReceiverCase> {};

TEST_P(ReceiverRules, HoldAtTheirEdges) {
  const ReceiverCase& c = GetParam();
  testing_support::MemorySegment segment;
  BoardRig b(segment, NodeEntry("02:00:4C:50:00:B2"));
  if (c.path == Path::kLoopback) {
    InitAdapter(b);
    b.Out8(port::kCommand, 0x61);
    for (uint16_t i = 0; i < 6; ++i) b.Out8(static_cast<uint16_t>(1 + i), kStationB[i]);
    b.Out8(port::kCommand, 0x21);
    b.Out8(port::kIsr, 0xFF);
    for (int i = 0; i < c.frames; ++i) {
      LoopFrame(b, MakeFrame(kStationB, kStationA, c.frameSize), c.tcr, c.rcr);
    }
  } else {
    BoardRig a(segment, NodeEntry("02:00:4C:50:00:A1"));
    StartStation(b, kStationB, c.rcr);
    b.Out8(port::kCommand, 0x62);
    b.Out8(port::kCurr, c.curr);
    b.Out8(port::kCommand, 0x22);
    b.Out8(port::kBnry, c.bnry);
    StartStation(a, kStationA, 0x00);
    for (int i = 0; i < c.frames; ++i) {
      Transmit(a, MakeFrame(kStationB, kStationA, c.frameSize));
      Listen(b);
    }
    EXPECT_EQ(Curr(b), c.currAfter) << "CURR";
  }
  EXPECT_EQ(b.In8(port::kIsr) & 0xB5, c.isr) << "ISR";
  EXPECT_EQ(b.In8(port::read::kRsr), c.rsr) << "RSR";
  const std::array<uint8_t, 3> tally = {b.In8(port::read::kCntr0), b.In8(port::read::kCntr1),
                                        b.In8(port::read::kCntr2)};
  EXPECT_EQ(tally, c.tally) << "CNTR0-2";
}

using P = Path;
INSTANTIATE_TEST_SUITE_P(
    Edges, ReceiverRules,
    ::testing::Values(
        // CRC errors (the frame's own last four bytes taken as its check
        // sequence) count in CNTR1: CNT shows from 80h, the count stops at FFh.
        ReceiverCase{"crc_errors_7f", P::kLoopback, 0x03, 0x00, 64, 0x7F, 0, 0,
                     0x04, 0x02, {0, 0x7F, 0}, 0},
        ReceiverCase{"crc_errors_80", P::kLoopback, 0x03, 0x00, 64, 0x80, 0, 0,
                     0x24, 0x02, {0, 0x80, 0}, 0},
        ReceiverCase{"crc_errors_stop_at_ff", P::kLoopback, 0x03, 0x00, 64, 0x110, 0, 0,
                     0x24, 0x02, {0, 0xFF, 0}, 0},
        // Runts: RSR keeps its power-up 00h when the frame is refused.
        ReceiverCase{"runt_refused", P::kLoopback, 0x02, 0x00, 59, 1, 0, 0,
                     0x00, 0x00, {0, 0, 0}, 0},
        ReceiverCase{"shortest_frame_taken", P::kLoopback, 0x02, 0x00, 60, 1, 0, 0,
                     0x00, 0x01, {0, 0, 0}, 0},
        ReceiverCase{"runt_taken_with_rcr_runts", P::kLoopback, 0x02, 0x02, 20, 1, 0, 0,
                     0x00, 0x01, {0, 0, 0}, 0},
        // Monitor mode: checked and counted as missed, nothing stored.
        ReceiverCase{"monitor_counts_missed", P::kSegment, 0, 0x20, 64, 3, 0x47, 0x46,
                     0x00, 0x41, {0, 0, 3}, 0x47},
        ReceiverCase{"missed_count_stops_at_ff", P::kSegment, 0, 0x20, 64, 0x110, 0x47, 0x46,
                     0x20, 0x41, {0, 0, 0xFF}, 0x47},
        // The ring boundary.
        ReceiverCase{"ring_just_fits", P::kSegment, 0, 0x00, 1016, 1, 0x50, 0x54,
                     0x01, 0x01, {0, 0, 0}, 0x54},
        ReceiverCase{"ring_one_byte_too_many", P::kSegment, 0, 0x00, 1017, 1, 0x50, 0x54,
                     0x90, 0x11, {0, 0, 1}, 0x50},
        ReceiverCase{"ring_one_page_too_few", P::kSegment, 0, 0x00, 1016, 1, 0x50, 0x53,
                     0x90, 0x11, {0, 0, 1}, 0x50},
        ReceiverCase{"ring_just_fits_across_pstop", P::kSegment, 0, 0x00, 1016, 1, 0x7E, 0x48,
                     0x01, 0x01, {0, 0, 0}, 0x48},
        ReceiverCase{"ring_full_across_pstop", P::kSegment, 0, 0x00, 1017, 1, 0x7E, 0x48,
                     0x90, 0x11, {0, 0, 1}, 0x7E}),
    [](const ::testing::TestParamInfo<ReceiverCase>& param) {
      return std::string(param.param.name);
    });

}  // namespace
}  // namespace board_test
