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
