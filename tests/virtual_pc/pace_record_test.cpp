// How far a station fell behind real time: lags given up add up while they
// come faster than a Responder works off the frames that waited meanwhile
// (a fifth of the time between them), and the record says so once that
// reaches the time the receive ring holds of the partner's frames (the
// room the board gives at each lag). The line's figure is the largest lag,
// never the sum of lags that were worked off between.
#include <gtest/gtest.h>

#include "virtual_pc/machine/pace_record.h"

namespace {

using vpc::kMicrosecond;
using vpc::kMillisecond;

// What an empty ring holds: eleven test frames back to back on the cable.
constexpr vpc::Nanoseconds kEmptyRing = 11 * 8512 * 100;

struct PaceCase {
  const char* name;
  vpc::Nanoseconds lag;    // each lag given up
  vpc::Nanoseconds every;  // virtual time between them
  int count;
  vpc::Nanoseconds room;   // what the ring holds at each
  vpc::Nanoseconds largest;
  bool fellBehind;
  uint64_t lineMs;         // the figure the line names
};

void PrintTo(const PaceCase& c, std::ostream* os) { *os << c.name; }

class PaceRecordCases : public ::testing::TestWithParam<PaceCase> {};

TEST_P(PaceRecordCases, FlagsTheLagsAfterWhichTheRingCouldHaveOverflowed) {
  const PaceCase& c = GetParam();
  vpc::PaceRecord record;
  for (int i = 0; i < c.count; ++i) record.GaveUp(c.lag, kMillisecond + i * c.every, c.room);
  EXPECT_EQ(record.largestLag, c.largest);
  EXPECT_EQ(record.givenUp, c.count * c.lag);
  EXPECT_EQ(record.FellBehind(), c.fellBehind);
  EXPECT_EQ(record.LargestLagMs(), c.lineMs);
}

INSTANTIATE_TEST_SUITE_P(
    Lags, PaceRecordCases,
    ::testing::Values(
        PaceCase{"OneStop", 300 * kMillisecond, 0, 1, kEmptyRing, 300 * kMillisecond, true, 300},
        // At the threshold: just below it the ring holds everything.
        PaceCase{"JustBelowTheRing", kEmptyRing - kMicrosecond, 0, 1, kEmptyRing,
                 kEmptyRing - kMicrosecond, false, 9},
        PaceCase{"AtTheRing", kEmptyRing, 0, 1, kEmptyRing, kEmptyRing, true, 9},
        PaceCase{"JustAboveTheRing", kEmptyRing + kMicrosecond, 0, 1, kEmptyRing,
                 kEmptyRing + kMicrosecond, true, 9},
        // The same lag against a ring that already holds five frames.
        PaceCase{"AFullerRingHoldsLess", 6 * kMillisecond, 0, 1, 6 * 8512 * 100,
                 6 * kMillisecond, true, 6},
        // A 22.2 ms stop is named as 22 ms, not 21.
        PaceCase{"RoundedToTheNearestMillisecond", 22200 * kMicrosecond, 0, 1, kEmptyRing,
                 22200 * kMicrosecond, true, 22},
        // 6 ms, 1 ms worked off in the 5 ms after, then 6 more: 11 ms at once.
        PaceCase{"TwoLagsCloseTogether", 6 * kMillisecond, 5 * kMillisecond, 2, kEmptyRing,
                 11 * kMillisecond, true, 11},
        // Three lags of 12 ms a second apart: each past the ring; the line
        // names 12 ms, the largest, not their sum of 36.
        PaceCase{"SeveralLagsApartNameTheLargest", 12 * kMillisecond, vpc::kSecond, 3, kEmptyRing,
                 12 * kMillisecond, true, 12},
        PaceCase{"TwoLagsFarApart", 6 * kMillisecond, 200 * kMillisecond, 2, kEmptyRing,
                 6 * kMillisecond, false, 6},
        // 3 ms every 10 ms: one more ms behind each time.
        PaceCase{"SmallLagsTooOften", 3 * kMillisecond, 10 * kMillisecond, 30, kEmptyRing,
                 32 * kMillisecond, true, 32},
        // 3 ms every 15 ms: worked off before the next.
        PaceCase{"SmallLagsWorkedOff", 3 * kMillisecond, 15 * kMillisecond, 30, kEmptyRing,
                 3 * kMillisecond, false, 3}),
    [](const auto& p) { return std::string(p.param.name); });

// Lags of different sizes in one test: the largest is named, wherever it
// came.
TEST(PaceRecord, NamesTheLargestOfSeveralLags) {
  vpc::PaceRecord record;
  record.GaveUp(12 * kMillisecond, vpc::kSecond, kEmptyRing);
  record.GaveUp(31 * kMillisecond, 2 * vpc::kSecond, kEmptyRing);
  record.GaveUp(15 * kMillisecond, 3 * vpc::kSecond, kEmptyRing);
  EXPECT_EQ(record.LargestLagMs(), 31u);
  EXPECT_EQ(record.pastRing, 3u);
  EXPECT_EQ(record.givenUp, 58 * kMillisecond);
}

}  // namespace
