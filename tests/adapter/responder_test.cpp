// The Responder's side of the on-network test against Initiators the test
// plays on the segment: Reply and Echoes, the table of served Initiators,
// the wait for the first Data frame, and frames from stations it does not
// serve.
#include <functional>

#include <gtest/gtest.h>

#include "setup_diag/adapter/adapter_layer_state.h"
#include "setup_diag/adapter/network_diagnostic.h"
#include "tests/adapter/net_station.h"

namespace adapter_test {
namespace {

constexpr uint8_t kIrq = 11;

Address InitiatorNumber(int n) { return {0x02, 0x00, 0x4C, 0x50, 0x10, static_cast<uint8_t>(n)}; }

class ResponderTest : public StationFixture {
 protected:
  void SetUp() override { BootStation(); }
  // The table lines as the window shows them before the test.
  uint8_t Run() {
    for (int row = 12; row < 18; ++row) {
      PutScreenText(row, 9, ". -- -- -- -- -- --          0          0          0          0");
    }
    const uint8_t result = RunNetworkTest(kIoBase, kIrq, kRoleResponder);
    Flush();
    return result;
  }
  std::string Line(int line) { return ScreenText(12 + line, 6, 66); }
  long CountOnLine(int line, int column) { return std::stol(ScreenText(12 + line, column - 9, 10)); }
  // Initiators one after another, each starting once the one before has
  // sent its End frames; Esc after the last.
  std::vector<Peer*> Initiators(int count, size_t dataFrames = 5) {
    std::vector<Peer*> all;
    for (int n = 1; n <= count; ++n) {
      Peer& p = AddPeer(Peer::Role::kInitiator, InitiatorNumber(n));
      p.dataFrames = dataFrames;
      p.startAt = UINT64_MAX;
      all.push_back(&p);
    }
    all.front()->startAt = 0;
    driver_->watch = [this, all, pressed = false]() mutable {
      const vpc::Nanoseconds now = machine_->GetClock().Now();
      for (size_t i = 0; i + 1 < all.size(); ++i) {
        if (all[i]->finished && all[i + 1]->startAt == UINT64_MAX) all[i + 1]->startAt = now;
      }
      if (!pressed && all.back()->finished && now > all.back()->finishedAt + 50 * vpc::kMillisecond) {
        pressed = true;
        machine_->PressKey(0x1B, 0x01);
      }
    };
    return all;
  }
};

TEST_F(ResponderTest, ServesAnInitiatorAndShowsItOnTheFirstLine) {
  std::vector<Peer*> initiator = Initiators(1, 12);
  EXPECT_EQ(Run(), kResponderDone);
  EXPECT_EQ(initiator[0]->partner, kStationAddress);
  EXPECT_EQ(initiator[0]->echoes, 12u);
  EXPECT_EQ(Line(0).substr(0, 22), "  1. 02 00 4C 50 10 01");
  EXPECT_EQ(CountOnLine(0, 38), 12);  // Tx OK: the Echoes
  EXPECT_EQ(CountOnLine(0, 49), 0);
  EXPECT_EQ(CountOnLine(0, 60), 12);  // Rx OK: the Data frames
  EXPECT_EQ(CountOnLine(0, 71), 0);
  EXPECT_EQ(ScreenText(13, 9, 19), ". -- -- -- -- -- --");
  EXPECT_EQ(ScreenText(6, 32, 9), "RESPONDER");
  EXPECT_EQ(ScreenText(7, 32, 28), "Waiting for Initiator.......");
  EXPECT_EQ(ScreenAttr(7, 32), 0xCF);
}

// The station falls behind the host just as its Reply leaves: the Reply's
// PTX and the first Data frame wait for the handler together (it takes the
// frame first). The Reply is not counted as the first Echo.
TEST_F(ResponderTest, TheReplysOutcomeIsNotCountedWithTheFirstDataFrame) {
  std::vector<Peer*> initiator = Initiators(1, 12);
  const std::function<void()> escAfterLast = driver_->watch;
  bool caughtUp = false;
  driver_->watch = [&] {
    if (!caughtUp && initiator[0]->answered) {
      caughtUp = true;
      machine_->GetClock().Advance(vpc::kMillisecond);
    }
    escAfterLast();
  };
  EXPECT_EQ(Run(), kResponderDone);
  EXPECT_EQ(initiator[0]->echoes, 12u);
  EXPECT_EQ(CountOnLine(0, 38), 12);
  EXPECT_EQ(CountOnLine(0, 60), 12);
  EXPECT_EQ(adapterLayer.netCounters.txTotal, 12u);
}

// Data frames that arrive in a burst are answered one Echo each, and each
// Echo's outcome is counted once: the handler hands the next Echo to the
// board while the one before is still flagged.
TEST_F(ResponderTest, ABurstOfDataFramesIsEchoedAndCountedFrameByFrame) {
  Peer& initiator = AddPeer(Peer::Role::kSilent);
  constexpr int kBurst = 8;
  int stage = 0;
  driver_->watch = [&] {
    const vpc::Nanoseconds now = machine_->GetClock().Now();
    if (stage == 0 && now > 10 * vpc::kMillisecond) {
      ++stage;
      peers_->SendNow(TestFrameTo(kBroadcastAddress, kPeerAddress, kSearch));
    } else if (stage == 1 && initiator.Count(kReply) == 1) {
      ++stage;
      for (int i = 0; i < kBurst; ++i) {
        peers_->SendNow(TestFrameTo(kStationAddress, kPeerAddress, kData));
      }
    } else if (stage == 2 && initiator.Count(kEcho) == kBurst) {
      ++stage;
      for (int i = 0; i < 5; ++i) peers_->SendNow(TestFrameTo(kStationAddress, kPeerAddress, kEnd));
    } else if (stage == 3 && ScreenText(7, 32, 7) == "Waiting") {
      ++stage;
      machine_->PressKey(0x1B, 0x01);
    }
  };
  EXPECT_EQ(Run(), kResponderDone);
  EXPECT_EQ(initiator.Count(kEcho), static_cast<size_t>(kBurst));
  EXPECT_EQ(CountOnLine(0, 38), kBurst);
  EXPECT_EQ(CountOnLine(0, 49), 0);
  EXPECT_EQ(CountOnLine(0, 60), kBurst);
}

// The running status blinks on green, the waiting one on red.
TEST_F(ResponderTest, TheStatusWhileServingIsPerformingOnGreen) {
  std::vector<Peer*> initiator = Initiators(1, 40);
  std::string during;
  uint8_t attribute = 0;
  const std::function<void()> escAfterLast = driver_->watch;
  driver_->watch = [&] {
    if (during.empty() && initiator[0]->dataSent >= 10) {
      during = ScreenText(7, 32, 28);
      attribute = ScreenAttr(7, 32);
    }
    escAfterLast();
  };
  EXPECT_EQ(Run(), kResponderDone);
  EXPECT_EQ(during, "Performing Tx/Rx test.......");
  EXPECT_EQ(attribute, 0xAF);
}

TEST_F(ResponderTest, DamagedDataCountsAsReceiveError) {
  std::vector<Peer*> initiator = Initiators(1, 9);
  initiator[0]->damageDataEvery = 3;
  initiator[0]->damageOffset = 16 + 2 * 7;
  EXPECT_EQ(Run(), kResponderDone);
  EXPECT_EQ(CountOnLine(0, 60), 6);
  EXPECT_EQ(CountOnLine(0, 71), 3);
}

// The seventh reuses line 1 with number 7, and none of the first one's
// counts stay on it.
TEST_F(ResponderTest, SevenInitiatorsFillTheTableAndTheSeventhReusesLineOne) {
  std::vector<Peer*> initiators = Initiators(7, 4);
  initiators[0]->damageDataEvery = 2;
  EXPECT_EQ(Run(), kResponderDone);
  for (int line = 1; line < 6; ++line) {
    EXPECT_EQ(std::stol(ScreenText(12 + line, 6, 3)), line + 1);
    EXPECT_EQ(ScreenText(12 + line, 26, 2), "0" + std::to_string(line + 1));
  }
  EXPECT_EQ(Line(0).substr(0, 22), "  7. 02 00 4C 50 10 07");
  EXPECT_EQ(CountOnLine(0, 60), 4);
  EXPECT_EQ(CountOnLine(0, 71), 0);
}

TEST_F(ResponderTest, TheHundredthInitiatorIsNumberOne) {
  Initiators(100, 1);
  EXPECT_EQ(Run(), kResponderDone);
  // 100 = 16 x 6 + 4: the hundredth is on line 4 (index 3), the 99th on 3.
  EXPECT_EQ(ScreenText(15, 6, 3), "  1");
  EXPECT_EQ(ScreenText(14, 6, 3), " 99");
}

// While the first is served, broadcasts are not received: the second
// Initiator's Searches go unanswered until the first has ended.
TEST_F(ResponderTest, ASecondInitiatorIsAnsweredOnlyAfterTheFirstEnded) {
  Peer& first = AddPeer(Peer::Role::kInitiator, InitiatorNumber(1));
  first.dataFrames = 100;
  Peer& second = AddPeer(Peer::Role::kInitiator, InitiatorNumber(2));
  second.startAt = 20 * vpc::kMillisecond;
  second.searchInterval = 10 * vpc::kMillisecond;
  second.dataFrames = 3;
  EscWhen([&] { return second.finished; });
  EXPECT_EQ(Run(), kResponderDone);
  ASSERT_TRUE(first.answered && second.answered);
  EXPECT_GT(second.answeredAt, first.finishedAt);
  EXPECT_EQ(Line(1).substr(0, 22), "  2. 02 00 4C 50 10 02");
}

// An Initiator that never sends Data is given up after about a second; the
// next one is served on the same line with the same number.
TEST_F(ResponderTest, AnInitiatorThatSendsNoDataIsGivenUp) {
  Peer& vanishing = AddPeer(Peer::Role::kInitiator, InitiatorNumber(1));
  vanishing.dataFrames = 0;
  vanishing.sendsEnd = false;
  Peer& next = AddPeer(Peer::Role::kInitiator, InitiatorNumber(2));
  next.startAt = 100 * vpc::kMillisecond;
  next.searchInterval = 100 * vpc::kMillisecond;
  next.dataFrames = 3;
  EscWhen([&] { return next.finished; });
  EXPECT_EQ(Run(), kResponderDone);
  ASSERT_TRUE(next.answered);
  EXPECT_GT(next.answeredAt, vanishing.answeredAt + 900 * vpc::kMillisecond);
  EXPECT_LT(next.answeredAt, vanishing.answeredAt + 1500 * vpc::kMillisecond);
  EXPECT_EQ(Line(0).substr(0, 22), "  1. 02 00 4C 50 10 02");
}

// End and Data frames count only from the Initiator being served.
TEST_F(ResponderTest, AnotherStationCannotEndOrFeedTheTest) {
  Peer& served = AddPeer(Peer::Role::kInitiator, InitiatorNumber(1));
  served.dataFrames = 40;
  Peer& stranger = AddPeer(Peer::Role::kSilent, InitiatorNumber(9));
  bool sent = false;
  driver_->watch = [&] {
    if (!sent && served.dataSent == 10) {
      sent = true;
      for (uint8_t kind : {kEnd, kData, kEnd}) {
        peers_->SendNow(TestFrameTo(kStationAddress, stranger.address(), kind));
      }
    }
    if (served.finished) machine_->PressKey(0x1B, 0x01);
  };
  EXPECT_EQ(Run(), kResponderDone);
  EXPECT_EQ(served.echoes, 40u);
  EXPECT_EQ(stranger.Count(kEcho), 0u);
  EXPECT_EQ(CountOnLine(0, 60), 40);
  EXPECT_EQ(ScreenText(13, 6, 6), "   . -");
}

}  // namespace
}  // namespace adapter_test
