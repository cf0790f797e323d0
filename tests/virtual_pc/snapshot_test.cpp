// The power-on state a parent hands to its child: what the child's machine
// shows after restoring it.
#include <gtest/gtest.h>

#include "tests/virtual_pc/test_machine.h"

namespace {

TEST(SnapshotTest, AFreshMachineTakesOverScreenTimeMasksAndTypeAhead) {
  auto parent = vpc_test::MakeMachine(R"("ticks": 100)");
  const platform::Services p = parent->Services();
  p.video->TextMemory(0xB800)[0] = 'P';
  p.video->TextMemory(0xB800)[1] = 0x4F;
  p.video->SetCursorPosition(0, 12, 34);
  p.video->SetCursorShape(0x20, 0x00);
  p.portIo->Out8(0xA1, 0x8E);  // IRQ 15 masked
  parent->GetClock().Advance(5 * vpc::kSecond);
  parent->PressKey('z', 0x2C);
  ASSERT_TRUE(p.keyboard->KeyAvailable(nullptr));

  auto child = vpc_test::MakeMachine(R"("ticks": 100)");
  child->RestoreSnapshot(parent->SaveSnapshot());
  const platform::Services c = child->Services();
  EXPECT_EQ(child->Screen()[0], 'P');
  EXPECT_EQ(child->Screen()[1], 0x4F);
  EXPECT_EQ(child->Cursor().row, 12);
  EXPECT_EQ(child->Cursor().column, 34);
  EXPECT_EQ(child->Cursor().startLine, 0x20);
  EXPECT_EQ(c.portIo->In8(0xA1), 0x8E);
  EXPECT_EQ(c.timer->GetTickCount(), p.timer->GetTickCount());
  EXPECT_EQ(c.keyboard->ReadKey(), 0x2C7A) << "a key typed ahead goes along";
}

// A child that fell behind on the wire hands the record back, and what it
// had not worked off goes on adding up in the parent (against a ring that
// holds 20 ms here).
TEST(SnapshotTest, TheLagRecordGoesToTheChildAndBack) {
  constexpr vpc::Nanoseconds kRoom = 20 * vpc::kMillisecond;
  auto parent = vpc_test::MakeMachine("");
  parent->Pace().GaveUp(8 * vpc::kMillisecond, vpc::kSecond, kRoom);
  auto child = vpc_test::MakeMachine("");
  child->RestoreSnapshot(parent->SaveSnapshot());
  EXPECT_EQ(child->Pace().largestLag, 8 * vpc::kMillisecond);
  EXPECT_FALSE(child->Pace().FellBehind());
  child->Pace().GaveUp(15 * vpc::kMillisecond, vpc::kSecond + 10 * vpc::kMillisecond, kRoom);
  parent->RestoreSnapshot(child->SaveSnapshot());
  EXPECT_EQ(parent->Pace().largestLag, 21 * vpc::kMillisecond);
  EXPECT_EQ(parent->Pace().givenUp, 23 * vpc::kMillisecond);
  EXPECT_TRUE(parent->Pace().FellBehind());
}

}  // namespace
