// The lines a station prints when its run ends, where its counts may blame
// the cable for its host, a hub or a flood: none for a clean run, and each
// with its figures (the largest lag, the overflows with the point of the
// first and the frames lost, the frames refused).
#include <gtest/gtest.h>

#include "host/time/wire_verdict.h"

namespace {

using vpc::kMillisecond;

constexpr vpc::Nanoseconds kEmptyRing = 11 * 8512 * 100;

TEST(WireVerdict, ACleanRunSaysNothing) {
  vpc::PaceRecord pace;
  pace.GaveUp(5 * kMillisecond, vpc::kSecond, kEmptyRing);  // within the ring
  EXPECT_TRUE(host::WireVerdictLines(pace, {}).empty());
}

TEST(WireVerdict, EachLossHasItsLine) {
  vpc::PaceRecord pace;
  pace.GaveUp(12 * kMillisecond, vpc::kSecond, kEmptyRing);
  pace.GaveUp(22400 * vpc::kMicrosecond, 3 * vpc::kSecond, kEmptyRing);
  vpc::WireLosses losses;
  losses.overflows = 2;
  losses.framesMissed = 5;
  losses.firstOverflowAfter = 2750 * kMillisecond;
  losses.refused = 3;
  const std::vector<std::string> lines = host::WireVerdictLines(pace, losses);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "the virtual PC fell 22 ms behind real time on the wire; frames lost in this "
                      "test may be the host's, not the cable's");
  EXPECT_EQ(lines[1], "the board's receive ring overflowed 2 times, the first 2.8 s into the test, "
                      "and 5 frames found it full; an overflow ends the test, and frames lost to it "
                      "are not the cable's");
  EXPECT_EQ(lines[2], "the segment refused 3 frames the board sent (its queue to the other end was "
                      "full); frames lost so are not the cable's");
}

TEST(WireVerdict, OneOverflowAndOneFrameInTheSingular) {
  vpc::WireLosses losses;
  losses.overflows = 1;
  losses.framesMissed = 1;
  losses.firstOverflowAfter = 1500 * kMillisecond;
  losses.refused = 1;
  const std::vector<std::string> lines = host::WireVerdictLines({}, losses);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "the board's receive ring overflowed 1 time, 1.5 s into the test, and 1 frame "
                      "found it full; an overflow ends the test, and frames lost to it are not the "
                      "cable's");
  EXPECT_EQ(lines[1], "the segment refused 1 frame the board sent (its queue to the other end was "
                      "full); frames lost so are not the cable's");
}

// Boards of one machine add up; the first overflow is the earliest of them.
TEST(WireVerdict, TheLossesOfSeveralBoardsAddUp) {
  vpc::WireLosses first;
  first.overflows = 1;
  first.framesMissed = 2;
  first.firstOverflowAfter = 3 * vpc::kSecond;
  vpc::WireLosses second;
  second.overflows = 1;
  second.framesMissed = 1;
  second.firstOverflowAfter = vpc::kSecond;
  second.refused = 4;
  vpc::WireLosses all;
  all += first;
  all += second;
  EXPECT_EQ(all.overflows, 2u);
  EXPECT_EQ(all.framesMissed, 3u);
  EXPECT_EQ(all.firstOverflowAfter, vpc::kSecond);
  EXPECT_EQ(all.refused, 4u);
}

}  // namespace
