// A machine whose board is live on a wire shares it with stations in host
// time: it reaches its driver every 64 port accesses (every 4096 otherwise),
// and both drivers keep its clock with the host's there. A clock ahead of
// the host by more than the lead (a millisecond) waits for it; one behind
// it is not pushed ahead in the middle of the program's work.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "host/terminal/interactive_driver.h"
#include "host/scripted/scripted_driver.h"
#include "host/terminal/terminal.h"
#include "platform/platform.h"
#include "tests/support/program_run.h"
#include "virtual_pc/machine/machine.h"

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
    machine_ = vpc::Machine::Create(
        R"({"boards": [{"io_base": "0x6100", "irq": 11, "segment": "ptp://)" + folder_ +
            R"(/wire"}]})",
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

INSTANTIATE_TEST_SUITE_P(Drivers, DriverClock,
                         ::testing::Values(ClockCase{"Scripted", Which::kScripted},
                                           ClockCase{"Interactive", Which::kInteractive}),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
