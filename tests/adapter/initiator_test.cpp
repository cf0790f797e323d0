// The Initiator's side of the on-network test against Responders the test
// plays on the segment: the search, the exchange, the End frames, the
// result byte and the cells it writes.
#include <algorithm>
#include <cstdio>
#include <vector>

#include <gtest/gtest.h>

#include "setup_diag/adapter/adapter_layer_state.h"
#include "setup_diag/adapter/network_diagnostic.h"
#include "tests/adapter/net_station.h"

namespace adapter_test {
namespace {

constexpr uint8_t kIrq = 11;

class InitiatorTest : public StationFixture {
 protected:
  // The test in a window whose count fields show 0, as the screen's does.
  uint8_t Run() {
    for (int row : {12, 13, 15, 16}) PutScreenText(row, 57, "         0");
    PutScreenText(9, 32, "-- -- -- -- -- --");
    const uint8_t result = RunNetworkTest(kIoBase, kIrq, kRoleInitiator);
    Flush();
    return result;
  }
  const NetCounters& Counts() { return adapterLayer.netCounters; }
  long Cell(int row) {
    const std::string text = ScreenText(row, 57, 10);
    return std::stol(text);
  }
};

struct ExchangeCase {
  const char* name;
  std::string boardKeys;
  void (*setUp)(Peer& responder);
  uint8_t result;
};

void Plain(Peer&) {}
void LateEcho(Peer& r) { r.echoDelay = 3 * vpc::kMillisecond; }
// Later than the five End frames take to leave (about 5 ms), well within
// the wait for Echoes at Esc (more than 2 ticks, 110 ms at least).
void EchoAfterTheEndFrames(Peer& r) { r.echoDelay = 30 * vpc::kMillisecond; }
// Later than that wait can be (3 ticks, 165 ms): the last Echo is missing.
void EchoTooLate(Peer& r) { r.echoDelay = 400 * vpc::kMillisecond; }
void LosesEchoes(Peer& r) { r.dropEchoEvery = 4; }
void DamagesEvenByte(Peer& r) {
  r.damageEchoEvery = 3;
  r.damageOffset = 16 + 2 * 100;
}
void DamagesOddByte(Peer& r) {
  r.damageEchoEvery = 3;
  r.damageOffset = 17 + 2 * 100;
}

class Exchange : public InitiatorTest, public ::testing::WithParamInterface<ExchangeCase> {};

// Esc as soon as the Responder has seen its 20th Data frame: that frame has
// left the board, and its Echo may still be on the way.
TEST_P(Exchange, ResultFollowsFromWhatTheSegmentDid) {
  const ExchangeCase& c = GetParam();
  BootStation(c.boardKeys);
  Peer& responder = AddPeer(Peer::Role::kResponder);
  c.setUp(responder);
  EscWhen([&] { return responder.Count(kData) >= 20; });

  EXPECT_EQ(Run(), c.result);
  const NetCounters& n = Counts();
  EXPECT_EQ(n.txTotal, n.txOk + n.txFail);
  EXPECT_EQ(n.rxTotal, n.rxOk + n.rxFail);
  if (c.boardKeys.empty()) {
    EXPECT_EQ(n.txOk, responder.Count(kData));
    EXPECT_EQ(responder.Count(kEnd), 5u);
  }
  EXPECT_EQ(Cell(12), static_cast<long>(n.txOk));
  EXPECT_EQ(Cell(13), static_cast<long>(n.txFail));
  EXPECT_EQ(Cell(15), static_cast<long>(n.rxOk));
  EXPECT_EQ(Cell(16), static_cast<long>(n.rxFail));
  EXPECT_EQ(ScreenText(9, 32, 17), "02 00 4C 50 00 77");
  EXPECT_EQ(ScreenText(7, 32, 28), "Tx/Rx test OK...............");
  EXPECT_EQ(ScreenAttr(7, 32), 0xAF);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Exchange,
    ::testing::Values(
        ExchangeCase{"Clean", "", Plain, 0x80},
        ExchangeCase{"EchoStillOnItsWayAtEsc", "", LateEcho, 0x80},
        ExchangeCase{"EchoLaterThanTheEndFrames", "", EchoAfterTheEndFrames, 0x80},
        ExchangeCase{"EchoLaterThanTheWaitForIt", "", EchoTooLate, 0x84},
        ExchangeCase{"LostEchoes", "", LosesEchoes, 0x84},
        ExchangeCase{"DamagedEvenOffset", "", DamagesEvenByte, 0x81},
        ExchangeCase{"DamagedOddOffsetIsGood", "", DamagesOddByte, 0x80},
        ExchangeCase{"BoardLosesDataFrames", R"("faults": {"wire": {"drop_every": 5}})",
                     Plain, 0x84}),
    [](const auto& p) { return std::string(p.param.name); });

struct ReplyTimingCase {
  const char* name;
  int earlierTests;  // tests of the same run before the one looked at
  bool replyWithOutcome;
};

class ReplyTiming : public InitiatorTest, public ::testing::WithParamInterface<ReplyTimingCase> {};

// However the Reply meets the outcome of a Search, the Search is never
// counted as a Data frame: a clean run is 80h, TxOk equals the Data frames
// the Responder saw, and no Search shows in the TxOk cell while the status
// still says the Initiator searches. "With the outcome": the station falls
// behind the host just as the Search leaves, so the Search's PTX and the
// Reply wait for the handler together (it takes the Reply first). "While
// the next Search leaves": the Reply to one Search comes while the next is
// on the cable, so that Search's PTX comes after the Reply.
TEST_P(ReplyTiming, NeverCountsASearchAsData) {
  const ReplyTimingCase& c = GetParam();
  BootStation();
  Peer& responder = AddPeer(Peer::Role::kResponder);
  for (int i = 0; i < c.earlierTests; ++i) {
    EscWhen([&] { return responder.Count(kData) >= 5; });
    ASSERT_EQ(Run(), 0x80) << "earlier test " << i;
    responder.seen.clear();
  }
  responder.replies = c.replyWithOutcome;
  size_t searchesSeen = 0;
  bool replied = false;
  bool pressed = false;
  long searchingTxOk = 0;
  driver_->watch = [&] {
    if (ScreenText(7, 32, 9) == "Searching") searchingTxOk = std::max(searchingTxOk, Cell(12));
    if (c.replyWithOutcome && responder.Count(kSearch) != searchesSeen) {
      searchesSeen = responder.Count(kSearch);
      // The Reply is on the wire; the board takes it before the handler runs.
      machine_->GetClock().Advance(vpc::kMillisecond);
    }
    if (!c.replyWithOutcome && !replied && responder.Count(kSearch) >= 1 &&
        (machine_->GetIoBus().Read(kIoBase, 1) & 0x04) != 0) {  // CR: TXP
      replied = true;
      peers_->SendNow(TestFrameTo(kStationAddress, kPeerAddress, kReply));
    }
    if (!pressed && responder.Count(kData) >= 20) {
      pressed = true;
      machine_->PressKey(0x1B, 0x01);
    }
  };

  EXPECT_EQ(Run(), 0x80);
  EXPECT_EQ(Counts().txOk, responder.Count(kData));
  EXPECT_EQ(Counts().rxOk, responder.Count(kData));
  EXPECT_EQ(Cell(12), static_cast<long>(responder.Count(kData)));
  EXPECT_EQ(searchingTxOk, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReplyTiming,
    ::testing::Values(ReplyTimingCase{"FirstTestReplyWithTheOutcome", 0, true},
                      ReplyTimingCase{"SecondTestReplyWithTheOutcome", 1, true},
                      ReplyTimingCase{"ThirdTestReplyWithTheOutcome", 2, true},
                      ReplyTimingCase{"FirstTestReplyWhileTheNextSearchLeaves", 0, false},
                      ReplyTimingCase{"SecondTestReplyWhileTheNextSearchLeaves", 1, false}),
    [](const auto& p) { return std::string(p.param.name); });

struct TransmitFaultCase {
  const char* name;
  std::string boardKeys;
};

class TransmitFault : public InitiatorTest, public ::testing::WithParamInterface<TransmitFaultCase> {};

// Transmissions that fail (aborted) or stall (TXP never clears; every frame
// after it is not sent) in the middle of the test: they count in TxFail,
// which the window shows, and the result has the transmit flag. The frames
// not sent have no Echo, so the counts differ too: 86h. A stalled frame
// itself never reports an outcome and is not counted.
TEST_P(TransmitFault, CountsInTxFailAndSetsTheTransmitFlag) {
  BootStation(GetParam().boardKeys);
  Peer& responder = AddPeer(Peer::Role::kResponder);
  EscAt(vpc::kSecond);
  EXPECT_EQ(Run(), 0x86);
  const NetCounters& n = Counts();
  EXPECT_GT(n.txFail, 0u);
  EXPECT_EQ(n.txOk, responder.Count(kData));
  EXPECT_EQ(n.rxOk, n.txOk);
  EXPECT_EQ(n.rxFail, 0u);
  EXPECT_EQ(Cell(12), static_cast<long>(n.txOk));
  EXPECT_EQ(Cell(13), static_cast<long>(n.txFail));
}

INSTANTIATE_TEST_SUITE_P(
    Faults, TransmitFault,
    ::testing::Values(
        TransmitFaultCase{"EverySeventhAborted", R"("faults": {"transmit": {"fail_every": 7}})"},
        TransmitFaultCase{"StallsAtTheFiftieth", R"("faults": {"transmit": {"stall_at": 50}})"}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(InitiatorTest, NoResponderGivesUpAfterTheSixteenthSearch) {
  BootStation();
  Peer& listener = AddPeer(Peer::Role::kSilent);
  const uint16_t start = static_cast<uint16_t>(machine_->TickCount());

  EXPECT_EQ(Run(), kNoResponder);
  EXPECT_EQ(listener.Count(kSearch), 16u);
  EXPECT_EQ(Counts().txTotal, 16u);
  // Five End frames to broadcast: no Responder was ever found.
  ASSERT_EQ(listener.Count(kEnd), 5u);
  EXPECT_EQ(listener.seen.back().destination, kBroadcastAddress);
  // One Search per pause of more than three ticks: a search of 3-4 s.
  const uint16_t ticks = static_cast<uint16_t>(machine_->TickCount() - start);
  EXPECT_GE(ticks, 16 * 4);
  EXPECT_LE(ticks, 16 * 5);
  EXPECT_EQ(ScreenText(9, 32, 17), "-- -- -- -- -- --");
}

TEST_F(InitiatorTest, EscWhileSearchingEndsWithoutAResponder) {
  BootStation();
  Peer& listener = AddPeer(Peer::Role::kSilent);
  EscAt(vpc::kSecond);
  EXPECT_EQ(Run(), kNoResponder);
  EXPECT_LT(listener.Count(kSearch), 16u);
  EXPECT_GE(listener.Count(kSearch), 4u);
  EXPECT_EQ(listener.Count(kEnd), 5u);
}

TEST_F(InitiatorTest, WithoutCableEverySearchIsATransmitError) {
  BootStation(R"("cable": "none")");
  Peer& listener = AddPeer(Peer::Role::kSilent);
  EXPECT_EQ(Run(), kNoResponder);
  EXPECT_EQ(Counts().txFail, 16u);
  EXPECT_EQ(listener.seen.size(), 0u);
}

// The first Responder to answer is the partner; another's Reply and Echoes
// change nothing.
TEST_F(InitiatorTest, OnlyTheFirstResponderTakesPart) {
  BootStation();
  Peer& first = AddPeer(Peer::Role::kResponder);
  Peer& second = AddPeer(Peer::Role::kResponder, kOtherPeerAddress);
  EscWhen([&] { return first.Count(kData) >= 10; });
  EXPECT_EQ(Run(), 0x80);
  EXPECT_EQ(second.Count(kData), 0u);
  EXPECT_EQ(Counts().rxOk, Counts().txOk);
}

// Echoes from a station that is not the partner change no count.
TEST_F(InitiatorTest, EchoesFromAnotherStationAreNotCounted) {
  BootStation();
  Peer& responder = AddPeer(Peer::Role::kResponder);
  size_t answered = 0;
  bool pressed = false;
  driver_->watch = [&] {
    while (answered < responder.Count(kData)) {
      ++answered;
      peers_->SendNow(TestFrameTo(kStationAddress, kOtherPeerAddress, kEcho));
    }
    if (!pressed && answered >= 20) {
      pressed = true;
      machine_->PressKey(0x1B, 0x01);
    }
  };
  EXPECT_EQ(Run(), 0x80);
  EXPECT_EQ(Counts().rxOk, Counts().txOk);
  EXPECT_EQ(Counts().txOk, responder.Count(kData));
}

// Data frames leave one per pause: about 566 a second in virtual time (the
// 600 port-61h reads of the pause, the 530 accesses that hand a frame to
// the board, the handler's Echo and PTX in between; docs/testing.md), and
// never closer than a frame's time on the cable.
TEST_F(InitiatorTest, DataFramesArePacedByThePause) {
  BootStation();
  Peer& responder = AddPeer(Peer::Role::kResponder);
  EscAt(2 * vpc::kSecond);
  ASSERT_EQ(Run(), 0x80);
  std::vector<vpc::Nanoseconds> at;
  for (const SeenFrame& f : responder.seen) {
    if (f.kind == kData) at.push_back(f.at);
  }
  ASSERT_GT(at.size(), 100u);
  vpc::Nanoseconds closest = UINT64_MAX;
  for (size_t i = 1; i < at.size(); ++i) closest = std::min(closest, at[i] - at[i - 1]);
  const double perSecond = static_cast<double>(at.size() - 1) * vpc::kSecond / (at.back() - at.front());
  std::printf("%zu Data frames, %.0f a second, closest %llu us apart\n", at.size(), perSecond,
              static_cast<unsigned long long>(closest / vpc::kMicrosecond));
  EXPECT_GT(perSecond, 500);
  EXPECT_LT(perSecond, 620);
  // 1040 bytes and the check sequence, preamble and gap at 10 Mbit/s.
  EXPECT_GE(closest, (64 + 8 * 1044 + 96) * 100u);
}

// The running status blinks on green, the waiting one on red.
TEST_F(InitiatorTest, TheStatusWhileTestingIsPerformingOnGreen) {
  BootStation();
  Peer& responder = AddPeer(Peer::Role::kResponder);
  std::string during;
  uint8_t attribute = 0;
  bool pressed = false;
  driver_->watch = [&] {
    if (!pressed && responder.Count(kData) >= 10) {
      pressed = true;
      during = ScreenText(7, 32, 28);
      attribute = ScreenAttr(7, 32);
      machine_->PressKey(0x1B, 0x01);
    }
  };
  EXPECT_EQ(Run(), 0x80);
  EXPECT_EQ(during, "Performing Tx/Rx test.......");
  EXPECT_EQ(attribute, 0xAF);
  EXPECT_EQ(ScreenAttr(7, 59), 0xAF);
}

TEST_F(InitiatorTest, EndFramesOfAFailedSearchGoToTheLastResponder) {
  BootStation();
  Peer& responder = AddPeer(Peer::Role::kResponder);
  EscWhen([&] { return responder.Count(kData) >= 3; });
  ASSERT_EQ(Run(), 0x80);
  responder.replies = false;
  responder.seen.clear();
  EXPECT_EQ(Run(), kNoResponder);
  EXPECT_EQ(responder.Count(kEnd), 5u);
  EXPECT_EQ(responder.seen.back().destination, responder.address());
}

}  // namespace
}  // namespace adapter_test
