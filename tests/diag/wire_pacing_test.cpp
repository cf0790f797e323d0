// An Initiator whose host stalls in the middle of the Data exchange: the
// scripted driver gives the lag up instead of repaying it, so no two Data
// frames leave closer together than a frame takes on the cable, and the
// machine keeps how far it fell behind. The host's clock here is the
// test's own; it moves only when the driver sleeps (and once, by the
// stall), so a station never falls behind except by the stall.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "host/scripted/key_script.h"
#include "host/scripted/scripted_driver.h"
#include "setup_diag/adapter/adapter_layer_state.h"
#include "setup_diag/adapter/network_diagnostic.h"
#include "setup_diag/adapter/test_frame.h"
#include "tests/support/program_run.h"
#include "virtual_pc/lan_board/nic.h"
#include "virtual_pc/lan_board/wire.h"
#include "virtual_pc/machine/machine.h"

namespace {

constexpr size_t kKindOffset = 14;

// The test's host clock, and the Responder on the other end of the cable:
// each time the driver looks at the clock, the Responder takes what came
// and answers it (a Reply to a Search, an Echo to a Data frame), noting
// when each Data frame arrived by this clock.
class StallingHost : public host::HostTime {
 public:
  StallingHost(lan_board::Wire& wire, size_t stallAfter, std::chrono::nanoseconds stall)
      : wire_(wire), stallAfter_(stallAfter), stall_(stall) {}

  std::chrono::nanoseconds Now() override {
    Serve();
    return now_;
  }
  void Sleep(std::chrono::nanoseconds span) override { now_ += span; }

  std::vector<std::chrono::nanoseconds> dataArrivals;
  size_t echoes = 0;

 private:
  void Serve() {
    std::vector<uint8_t> frame;
    while (wire_.Receive(frame)) {
      if (frame.size() <= kKindOffset) continue;
      const uint8_t kind = frame[kKindOffset];
      if (kind != kSearchFrame && kind != kDataFrame) continue;
      if (kind == kDataFrame) {
        dataArrivals.push_back(now_);
        ++echoes;
        // The host goes away for a while, once.
        if (dataArrivals.size() == stallAfter_) now_ += stall_;
      }
      std::vector<uint8_t> answer = frame;
      std::copy(frame.begin() + 6, frame.begin() + 12, answer.begin());
      std::copy(kResponder, kResponder + 6, answer.begin() + 6);
      answer[kKindOffset] = kind == kSearchFrame ? kReplyFrame : kEchoFrame;
      wire_.Send(answer);
    }
  }

  static constexpr uint8_t kResponder[6] = {0x02, 0x00, 0x4C, 0x50, 0x02, 0x01};
  lan_board::Wire& wire_;
  size_t stallAfter_;
  std::chrono::nanoseconds stall_;
  std::chrono::nanoseconds now_{std::chrono::seconds(1)};
};

TEST(WirePacing, AStalledHostCostsFramesAndNeverSendsThemInABurst) {
  const std::string folder = testing_support::MakeTempDir("pacing");
  const std::string segment = "ptp://" + folder + "/wire";
  auto machine = vpc::Machine::Create(
      R"({"boards": [{"io_base": "0x6100", "irq": 11, "node_id": "02:00:4C:50:01:01", "segment": ")" +
          segment + R"("}]})",
      "pacing machine", folder, folder);
  std::unique_ptr<lan_board::Wire> responderWire = lan_board::OpenVdeWire(segment, "responder");
  StallingHost hostTime(*responderWire, 20, std::chrono::milliseconds(50));
  host::ScreenDumpFile dumps("");
  host::ScriptedDriver driver(*machine, host::ParseKeyScript("wait:0.7 Esc wait:1", "k"), {}, dumps,
                              hostTime);
  machine->SetDriver(&driver);
  machine->Bind();

  const uint8_t result = RunNetworkTest(0x6100, 11, kRoleInitiator);
  machine->SetDriver(nullptr);
  platform::Bind(platform::Services{});

  const NetCounters& c = adapterLayer.netCounters;
  const vpc::PaceRecord& pace = machine->Pace();
  std::printf("Initiator: Tx OK %u, Rx OK %u, largest lag %.1f ms, %.1f ms given up\n", c.txOk,
              c.rxOk, pace.largestLag / 1e6, pace.givenUp / 1e6);
  std::printf("Responder: %zu Data frames, %zu Echoes\n", hostTime.dataArrivals.size(),
              hostTime.echoes);

  // The station fell behind by the stall (less the lead it had), and only
  // by it.
  EXPECT_GT(pace.largestLag, 50 * vpc::kMillisecond - host::kWireLead);
  EXPECT_LE(pace.largestLag, 50 * vpc::kMillisecond);
  EXPECT_EQ(pace.givenUp, pace.largestLag);
  EXPECT_TRUE(pace.FellBehind());
  ASSERT_GT(hostTime.dataArrivals.size(), 40u) << "the exchange went on after the stall";
  const auto cableTime = std::chrono::nanoseconds(lan_board::Nic::CableTime(sizeof(TestFrame) + 4));
  for (size_t i = 1; i < hostTime.dataArrivals.size(); ++i) {
    const auto gap = hostTime.dataArrivals[i] - hostTime.dataArrivals[i - 1];
    EXPECT_GE(gap, cableTime) << "Data frames " << i << " and " << i + 1 << " "
                              << gap.count() / 1000 << " us apart";
  }
  // Nothing the Responder answered was lost on the way back.
  EXPECT_EQ(result, kNetTestRan);
  EXPECT_EQ(c.txOk, hostTime.dataArrivals.size());
  EXPECT_EQ(c.rxOk, hostTime.echoes);
}

}  // namespace
