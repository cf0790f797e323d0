// A board whose wire the host watches (a run in real time): its receiver
// looks at the segment only when the host saw the socket readable, and a
// frame that came sooner than the one before it finished arriving waits
// for that in the socket, without waking the host; its frames go
// to the segment when the host's time reaches the end of their
// transmission, no closer together than their cable time, and keep the
// board on the wire until they have gone. The peer on the other end of the
// point-to-point segment is a bare wire.
#include <poll.h>

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/lan_board/wire_rig.h"
#include "virtual_pc/lan_board/nic.h"
#include "virtual_pc/lan_board/wire.h"
#include "virtual_pc/network/vde_wire.h"

namespace {

using board_test::BoardRig;
using board_test::kStationA;
using board_test::kStationB;
using board_test::MakeFrame;
using board_test::StartStation;
using board_test::StationEntry;
using lan_board::Nic;
namespace port = board_test::port;

constexpr size_t kFrameBytes = 1036;  // a test frame, without its check sequence

bool Readable(int fd) {
  pollfd p{fd, POLLIN, 0};
  return poll(&p, 1, 0) == 1 && (p.revents & POLLIN);
}

class WatchedWire : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string segment = board_test::FreshSegment();
    station_ = std::make_unique<BoardRig>(StationEntry(segment, "02:00:4C:50:00:B2"));
    peer_ = lan_board::OpenVdeWire(segment, "peer");
    StartStation(*station_, kStationB, 0x00);
    station_->board().HostWatchesWire();
    // The peer's first send connects it; the station's socket is there.
    std::vector<uint8_t> none;
    peer_->Receive(none);
  }
  uint8_t Curr() {
    station_->Out8(port::kCommand, 0x62);
    const uint8_t curr = station_->In8(port::kCurr);
    station_->Out8(port::kCommand, 0x22);
    return curr;
  }
  size_t PeerFrames() {
    size_t count = 0;
    std::vector<uint8_t> frame;
    while (peer_->Receive(frame)) ++count;
    return count;
  }

  std::unique_ptr<BoardRig> station_;
  std::unique_ptr<lan_board::Wire> peer_;
};

TEST_F(WatchedWire, TakesAFrameOnlyWhenTheHostSaysOneWaits) {
  lan_board::LanBoard& board = station_->board();
  // Whatever the receiver's own looks before the host watched, it looks no
  // more once they are done.
  station_->Wait(Nic::CableTime(1518) + Nic::kWirePollInterval);
  const uint8_t before = Curr();
  peer_->Send(MakeFrame(kStationB, kStationA, kFrameBytes));
  station_->Wait(10 * vpc::kMillisecond);
  EXPECT_EQ(Curr(), before) << "the receiver looked at the wire on its own";

  const int fd = board.WireDescriptor();
  ASSERT_GE(fd, 0);
  ASSERT_TRUE(Readable(fd));
  board.WireReadable();
  EXPECT_NE(Curr(), before) << "the frame the host saw waiting was not taken";
}

TEST_F(WatchedWire, AFrameThatComesSoonerWaitsForTheOneBeforeToFinishArriving) {
  lan_board::LanBoard& board = station_->board();
  station_->Wait(Nic::CableTime(1518) + Nic::kWirePollInterval);
  peer_->Send(MakeFrame(kStationB, kStationA, kFrameBytes));
  board.WireReadable();
  const uint8_t afterFirst = Curr();
  // Nothing waits now: the host watches the socket at once, the first
  // frame still arriving or not.
  const int fd = board.WireDescriptor();
  ASSERT_GE(fd, 0);
  EXPECT_FALSE(Readable(fd));
  peer_->Send(MakeFrame(kStationB, kStationA, kFrameBytes));
  ASSERT_TRUE(Readable(fd));
  board.WireReadable();
  EXPECT_EQ(Curr(), afterFirst) << "a second frame came in while the first still arrived";
  // The look is due once the first has arrived: the waiting frame must not
  // wake the host meanwhile.
  EXPECT_EQ(board.WireDescriptor(), -1);
  station_->Wait(Nic::CableTime(kFrameBytes + 4));
  EXPECT_NE(Curr(), afterFirst);
}

TEST_F(WatchedWire, FramesLeaveAtTheEndOfTheirTransmissionOnTheHostsTimeAndNoCloser) {
  lan_board::LanBoard& board = station_->board();
  const auto frame = MakeFrame(kStationA, kStationB, kFrameBytes);
  const vpc::Nanoseconds cable = Nic::CableTime(kFrameBytes + 4);
  board_test::Transmit(*station_, frame);
  const vpc::Nanoseconds firstEnd = board.NextFrameOut();
  board_test::Transmit(*station_, frame);
  ASSERT_NE(firstEnd, UINT64_MAX);
  EXPECT_LE(firstEnd, station_->clock().Now());

  // The clock ran ahead of the host: nothing has reached the segment yet.
  board.SendFramesDue(firstEnd - 1);
  EXPECT_EQ(PeerFrames(), 0u);
  // The host reaches both ends only later, at once: the first goes, the
  // second a cable time after it.
  const vpc::Nanoseconds late = station_->clock().Now() + 5 * vpc::kMillisecond;
  board.SendFramesDue(late);
  EXPECT_EQ(PeerFrames(), 1u);
  EXPECT_EQ(board.NextFrameOut(), late + cable);
  board.SendFramesDue(late + cable - 1);
  EXPECT_EQ(PeerFrames(), 0u);
  board.SendFramesDue(late + cable);
  EXPECT_EQ(PeerFrames(), 1u);
  EXPECT_EQ(board.NextFrameOut(), UINT64_MAX);
}

// A host stopped for a while: the frame due goes when it runs again, and
// once the lag is given up (the host's time becomes the clock's), the next
// keeps cable pace from there; held back by the whole lag instead, every
// later frame would pile up and then leave in a burst at cable speed.
TEST_F(WatchedWire, AfterALagGivenUpTheNextFrameKeepsCablePaceAndIsNotHeldBack) {
  lan_board::LanBoard& board = station_->board();
  const auto frame = MakeFrame(kStationA, kStationB, kFrameBytes);
  const vpc::Nanoseconds cable = Nic::CableTime(kFrameBytes + 4);
  board_test::Transmit(*station_, frame);
  board_test::Transmit(*station_, frame);
  const vpc::Nanoseconds now = station_->clock().Now();
  const vpc::Nanoseconds late = now + 300 * vpc::kMillisecond;
  board.SendFramesDue(late);
  EXPECT_EQ(PeerFrames(), 1u);
  board.HostTimeShifted(late - now);
  EXPECT_EQ(board.NextFrameOut(), now + cable);
}

TEST_F(WatchedWire, AFrameWaitingForTheHostKeepsTheBoardOnTheWire) {
  lan_board::LanBoard& board = station_->board();
  board_test::Transmit(*station_, MakeFrame(kStationA, kStationB, kFrameBytes));
  station_->Out8(port::kCommand, 0x21);  // stopped
  EXPECT_TRUE(board.LiveOnWire()) << "a frame still waiting for the host would be held for ever";
  board.SendFramesDue(UINT64_MAX - 1);
  EXPECT_EQ(PeerFrames(), 1u);
  EXPECT_FALSE(board.LiveOnWire());
}

TEST(UnwatchedWire, FramesGoAtOnceAndTheReceiverLooksOnItsOwn) {
  const std::string segment = board_test::FreshSegment();
  BoardRig station(StationEntry(segment, "02:00:4C:50:00:B2"));
  std::unique_ptr<lan_board::Wire> peer = lan_board::OpenVdeWire(segment, "peer");
  StartStation(station, kStationB, 0x00);
  std::vector<uint8_t> frame;
  peer->Receive(frame);
  board_test::Transmit(station, MakeFrame(kStationA, kStationB, kFrameBytes));
  EXPECT_EQ(station.board().NextFrameOut(), UINT64_MAX);
  EXPECT_TRUE(peer->Receive(frame)) << "a run in virtual time alone holds no frame back";
}

}  // namespace
