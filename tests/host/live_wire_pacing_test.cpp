// A machine whose board is live on a wire shares it with stations in host
// time: it reaches its driver every 64 port accesses (every 4096 otherwise),
// and both drivers keep its clock with the host's there. A clock ahead of
// the host by more than the lead (a millisecond) waits for it; one behind
// it is not pushed ahead in the middle of the program's work. A program
// that only waits sleeps once until the next thing due, not in steps.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "host/terminal/interactive_driver.h"
#include "host/scripted/scripted_driver.h"
#include "host/terminal/terminal.h"
#include "platform/helpers.h"
#include "platform/platform.h"
#include "tests/support/program_run.h"
#include "tests/support/short_folders.h"
#include "virtual_pc/lan_board/wire.h"
#include "virtual_pc/machine/machine.h"
#include "virtual_pc/network/vde_wire.h"

namespace {

constexpr uint16_t kIoBase = 0x6100;

class CountingDriver : public vpc::MachineDriver {
 public:
  void AtWait(vpc::WaitKind, bool) override {}
  void AtPortPacing() override { ++pacingPoints; }
  int pacingPoints = 0;
};

class LiveWire : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = testing_support::MakeTempDir("wire");
    segment_ = "ptp://" + testing_support::MakeShortFolder("wire") + "/wire";
    machine_ = vpc::Machine::Create(
        R"({"boards": [{"io_base": "0x6100", "irq": 11, "segment": ")" + segment_ + R"("}]})",
        "m.json", folder_, folder_);
    machine_->Bind();
  }
  void TearDown() override {
    if (machine_) machine_->SetDriver(nullptr);
  }
  // The controller started in normal operation: its cable is in the path.
  void GoLive() {
    Out8(0x0E, 0x49);  // DCR: normal operation
    Out8(0x0D, 0x00);  // TCR: no loopback
    Out8(0x00, 0x22);  // started
    ASSERT_TRUE(machine_->WireLive());
  }
  void Out8(uint16_t offset, uint8_t value) {
    platform::GetPortIo().Out8(static_cast<uint16_t>(kIoBase + offset), value);
  }
  // Port accesses the way a busy program makes them (port 61h reads).
  void Work(int accesses) {
    for (int i = 0; i < accesses; ++i) (void)platform::GetPortIo().In8(0x61);
  }

  std::string folder_;
  std::string segment_;
  std::unique_ptr<vpc::Machine> machine_;
};

struct PacingCase {
  const char* name;
  bool live;
  int expected;  // pacing points in 8192 port accesses
};

class PacingPoints : public LiveWire, public ::testing::WithParamInterface<PacingCase> {};

TEST_P(PacingPoints, ComeEvery64AccessesOnlyWhileLive) {
  if (GetParam().live) GoLive();
  CountingDriver driver;
  machine_->SetDriver(&driver);
  Work(8192);
  EXPECT_EQ(driver.pacingPoints, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Wire, PacingPoints,
                         ::testing::Values(PacingCase{"Live", true, 8192 / 64},
                                           PacingCase{"NotLive", false, 8192 / 4096}),
                         [](const auto& p) { return std::string(p.param.name); });

enum class Which { kScripted, kInteractive };

struct ClockCase {
  const char* name;
  Which driver;
};

class DriverClock : public LiveWire, public ::testing::WithParamInterface<ClockCase> {
 protected:
  void Drive() {
    if (GetParam().driver == Which::kScripted) {
      dumps_ = std::make_unique<host::ScreenDumpFile>(folder_ + "/screens.txt");
      scripted_ = std::make_unique<host::ScriptedDriver>(
          *machine_, host::ParseKeyScript("wait:60", "k"), host::ScriptedDriver::Position{},
          *dumps_);
      machine_->SetDriver(scripted_.get());
    } else {
      // Never opened: a program that has drawn nothing needs no terminal
      // at its pacing points.
      interactive_ = std::make_unique<host::InteractiveDriver>(*machine_, terminal_);
      machine_->SetDriver(interactive_.get());
    }
    // The first pacing point on the live wire ties the clock to the host.
    Work(64);
  }

  std::unique_ptr<host::ScreenDumpFile> dumps_;
  std::unique_ptr<host::ScriptedDriver> scripted_;
  host::Terminal terminal_;
  std::unique_ptr<host::InteractiveDriver> interactive_;
};

using HostClock = std::chrono::steady_clock;

// A clock 300 ms ahead of the host (the program ran faster than real time)
// waits at the next pacing point until it leads by a millisecond at most.
TEST_P(DriverClock, AheadOfTheHostWaitsForIt) {
  GoLive();
  Drive();
  // The host's time of virtual time 0, as the first pacing point took it
  // (to within the few accesses after it).
  const HostClock::time_point start = HostClock::now();
  const vpc::Nanoseconds startVirtual = machine_->GetClock().Now();
  machine_->GetClock().Advance(300 * vpc::kMillisecond);
  Work(64);
  const auto host = std::chrono::duration_cast<std::chrono::microseconds>(HostClock::now() - start);
  const auto virtualTime = (machine_->GetClock().Now() - startVirtual) / vpc::kMicrosecond;
  const long long lead = static_cast<long long>(virtualTime) - host.count();
  std::printf("after the wait: virtual %llu us, host %lld us, lead %lld us\n",
              static_cast<unsigned long long>(virtualTime), static_cast<long long>(host.count()),
              lead);
  EXPECT_LE(lead, 2000);
}

// A clock behind the host (the host was slow) is not pushed ahead in the
// middle of the program's work: only the accesses' own time passes.
TEST_P(DriverClock, BehindTheHostIsNotPushedAheadWhileTheProgramWorks) {
  GoLive();
  Drive();
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  const vpc::Nanoseconds before = machine_->GetClock().Now();
  Work(640);
  const vpc::Nanoseconds moved = machine_->GetClock().Now() - before;
  std::printf("the clock moved %llu us in 640 accesses\n",
              static_cast<unsigned long long>(moved / vpc::kMicrosecond));
  EXPECT_LT(moved, 10 * vpc::kMillisecond);
}

// The host's clock of the test: it moves only by the sleeps, each of which
// it counts, and no frame ever comes. With `late`, a wake-up from a long
// sleep (a waiting program's, until the next tick) comes that long after it
// was due, as on a busy host.
class CountingSleeps : public host::HostTime {
 public:
  explicit CountingSleeps(std::chrono::nanoseconds late = std::chrono::nanoseconds(0)) : late_(late) {}
  std::chrono::nanoseconds Now() override { return now_; }
  void Sleep(std::chrono::nanoseconds span) override {
    now_ += span;
    ++sleeps;
  }
  void Watch(std::chrono::nanoseconds span, pollfd* descriptors, size_t count) override {
    now_ += span + (span > std::chrono::milliseconds(10) ? late_ : std::chrono::nanoseconds(0));
    ++sleeps;
    for (size_t i = 0; i < count; ++i) descriptors[i].revents = 0;
  }
  int sleeps = 0;

 private:
  std::chrono::nanoseconds late_;
  std::chrono::nanoseconds now_{std::chrono::seconds(1)};
};

// A program on the live wire that waits 550 ms on the tick count, driven by
// a key script on the host clock `host`.
void WaitOnTheTicks(vpc::Machine& machine, const std::string& folder, host::HostTime& host) {
  host::ScreenDumpFile dumps(folder + "/screens.txt");
  host::ScriptedDriver driver(machine, host::ParseKeyScript("wait:60", "k"),
                              host::ScriptedDriver::Position{}, dumps, host);
  machine.SetDriver(&driver);
  for (int i = 0; i < 64; ++i) (void)platform::GetPortIo().In8(0x61);
  const vpc::Nanoseconds start = machine.GetClock().Now();
  while (machine.GetClock().Now() < start + 550 * vpc::kMillisecond) (void)platform::TickCount16();
  machine.SetDriver(nullptr);
}

// A program waiting on the tick count with nothing else due sleeps once a
// tick (55 ms), not once every step of a millisecond or a poll interval.
TEST_F(LiveWire, AWaitingProgramSleepsOnceUntilTheNextTick) {
  GoLive();
  CountingSleeps host;
  WaitOnTheTicks(*machine_, folder_, host);
  std::printf("%d sleeps in 550 ms of waiting\n", host.sleeps);
  // About one a tick (ten ticks, and a few where the clock is caught up);
  // steps of the lead would be 550 sleeps.
  EXPECT_LE(host.sleeps, 20);
}

// A waiting program's sleep watches the wire: a frame that came during it
// would have ended it. So a wake-up that comes late is a lag from when the
// sleep should have ended, not from when it began: 7 ms late after a sleep
// of a tick is a lag of 7 ms, which the ring holds, not of 62.
TEST_F(LiveWire, AWakeUpThatComesLateIsALagFromWhenTheWatchedSleepWasToEnd) {
  // The receive ring as the program sets it (46h-7Fh, empty): it holds
  // 9.4 ms of the partner's frames.
  Out8(0x01, 0x46);  // PSTART
  Out8(0x02, 0x80);  // PSTOP
  Out8(0x03, 0x46);  // BNRY
  Out8(0x00, 0x61);  // page 1, stopped
  Out8(0x07, 0x47);  // CURR
  Out8(0x00, 0x21);
  GoLive();
  CountingSleeps host(std::chrono::milliseconds(7));
  WaitOnTheTicks(*machine_, folder_, host);
  const vpc::PaceRecord& pace = machine_->Pace();
  std::printf("largest lag %.1f ms, %.1f ms given up\n", pace.largestLag / 1e6, pace.givenUp / 1e6);
  EXPECT_GT(pace.largestLag, 6 * vpc::kMillisecond);
  EXPECT_LE(pace.largestLag, 8 * vpc::kMillisecond);
  EXPECT_FALSE(pace.FellBehind());
}

// A frame that has left the board when another program takes the machine
// (or the run ends) goes to the wire at the end of its transmission, as
// every frame does: not before, and not only when the machine comes back
// after that program's whole run.
TEST_F(LiveWire, AFrameThatHasLeftTheBoardGoesAtItsEndBeforeTheMachineIsHandedOn) {
  std::unique_ptr<lan_board::Wire> peer = lan_board::OpenVdeWire(segment_, "peer");
  std::vector<uint8_t> frame;
  ASSERT_FALSE(peer->Receive(frame));
  GoLive();
  CountingSleeps host;
  host::ScreenDumpFile dumps(folder_ + "/screens.txt");
  host::ScriptedDriver driver(*machine_, host::ParseKeyScript("wait:60", "k"),
                              host::ScriptedDriver::Position{}, dumps, host);
  machine_->SetDriver(&driver);
  Work(64);  // the wire is watched from here on
  Out8(0x04, 0x40);  // TPSR
  Out8(0x05, 60);    // TBCR0: a short frame, padded
  Out8(0x06, 0);
  Out8(0x00, 0x26);  // transmit
  Work(200);  // the transmission ends (about 70 us); the host's clock has not moved
  const vpc::Nanoseconds end = machine_->NextFrameOut();
  ASSERT_NE(end, UINT64_MAX) << "no frame waits to go out";
  EXPECT_FALSE(peer->Receive(frame)) << "the frame went before its end";
  const auto before = host.Now();
  driver.SendWaitingFrames();
  EXPECT_EQ(machine_->NextFrameOut(), UINT64_MAX);
  EXPECT_TRUE(peer->Receive(frame)) << "the frame did not go";
  EXPECT_EQ(frame.size(), 60u);
  // The host's clock went on to the frame's end, and no further.
  const auto waited = host.Now() - before;
  EXPECT_GT(waited.count(), 0);
  EXPECT_LE(static_cast<vpc::Nanoseconds>(waited.count()), 300 * vpc::kMicrosecond);
  machine_->SetDriver(nullptr);
}

INSTANTIATE_TEST_SUITE_P(Drivers, DriverClock,
                         ::testing::Values(ClockCase{"Scripted", Which::kScripted},
                                           ClockCase{"Interactive", Which::kInteractive}),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
