// The BIOS tick count: 18.2 ticks a second from a settable start, the
// 16-bit wrap the programs' tick limits live with, and midnight.
#include <gtest/gtest.h>

#include "platform/helpers.h"
#include "tests/virtual_pc/test_machine.h"
#include "virtual_pc/machine/machine_description.h"

namespace {

TEST(TimerTest, TicksRunAtEighteenPointTwoASecondFromTheStartValue) {
  auto machine = vpc_test::MakeMachine(R"("ticks": 1000)");
  const platform::Services s = machine->Services();
  EXPECT_EQ(s.timer->GetTickCount(), 1000u);
  machine->GetClock().Advance(10 * vpc::kSecond);
  (void)s.portIo->In8(0x61);  // not only waiting: the next read does not jump ahead
  EXPECT_EQ(s.timer->GetTickCount(), 1000u + 182u);
}

TEST(TimerTest, WaitTicksCrossesTheSixteenBitWrap) {
  auto machine = vpc_test::MakeMachine(R"("ticks": "0xFFF8")");
  machine->Bind();
  const vpc::Nanoseconds before = machine->GetClock().Now();
  platform::WaitTicks(12);
  const vpc::Nanoseconds waited = machine->GetClock().Now() - before;
  EXPECT_EQ(machine->TickCount(), 0xFFF8u + 13u) << "waits until the difference exceeds 12";
  EXPECT_EQ(machine->TickCount() & 0xFFFF, 0x0005u);
  // 13 ticks of 54.9 ms; the clock jumped from tick to tick.
  EXPECT_EQ(waited, 13 * 54925493ull);
}

// The count read at each of these clock times in turn, forwards across tick
// edges and back again (a restored machine sets its clock back).
TEST(TimerTest, TheCountFollowsTheClockBothWays) {
  constexpr vpc::Nanoseconds kTick = 54925493;
  struct Reading {
    vpc::Nanoseconds at;
    uint32_t count;
  };
  const Reading readings[] = {{0, 7},        {kTick - 1, 7},     {kTick, 8},
                              {kTick + 1, 8}, {3 * kTick, 10},    {kTick - 1, 7},
                              {kTick, 8},     {2 * kTick - 1, 8}, {0, 7}};
  auto machine = vpc_test::MakeMachine(R"("ticks": 7)");
  for (const Reading& r : readings) {
    machine->GetClock().Reset(r.at);
    EXPECT_EQ(machine->TickCount(), r.count) << "at " << r.at << " ns";
  }
}

TEST(TimerTest, TheCountStartsAgainAtMidnight) {
  auto machine = vpc_test::MakeMachine(R"("ticks": "0x1800AF")");
  EXPECT_EQ(machine->TickCount(), vpc::kTicksPerDay - 1);
  machine->GetClock().Advance(60 * vpc::kMillisecond);
  EXPECT_EQ(machine->TickCount(), 0u);
}

TEST(TimerTest, Port61hToggleLetsIoDelayPassTime) {
  auto machine = vpc_test::MakeMachine();
  machine->Bind();
  const vpc::Nanoseconds before = machine->GetClock().Now();
  platform::IoDelay(1000);
  EXPECT_EQ(machine->GetClock().Now() - before, 1000 * vpc::Machine::kPortAccessTime);
  // The refresh bit flips as the clock runs: both values show up.
  bool seen[2] = {false, false};
  for (int i = 0; i < 64; ++i) seen[(machine->Services().portIo->In8(0x61) >> 4) & 1] = true;
  EXPECT_TRUE(seen[0] && seen[1]);
}

}  // namespace

namespace {

// A loop that waits a few ticks and then asks once whether a key is waiting
// (the intro screen does) keeps its pace of 13 ticks per 12-tick wait: the
// single keyboard check and the next wait's first tick read are work, not
// waiting. Waits that keep alternating without a port access still let time
// run on, or such a loop would never end.
TEST(TimerTest, OnlyARepeatedWaitLetsTimeJump) {
  auto machine = vpc_test::MakeMachine();
  machine->Bind();
  const platform::Services s = machine->Services();
  const vpc::Nanoseconds start = machine->GetClock().Now();
  for (int frame = 0; frame < 3; ++frame) {
    platform::WaitTicks(12);
    (void)s.keyboard->KeyAvailable(nullptr);
  }
  EXPECT_EQ(machine->TickCount(), 3u * 13u);
  EXPECT_LT(machine->GetClock().Now() - start, 3 * 13 * 54925493ull + vpc::kMillisecond);

  const uint32_t before = machine->TickCount();
  for (int i = 0; i < 40; ++i) {
    (void)s.keyboard->KeyAvailable(nullptr);
    (void)s.timer->GetTickCount();
  }
  EXPECT_GT(machine->TickCount(), before) << "alternating waits still pass time";
}

}  // namespace
