// How far a station fell behind real time: lags given up add up while they
// come faster than a Responder works off the frames that waited meanwhile
// (a fifth of the time between them), and the record says so once that
// passes the receive ring's worth.
#include <gtest/gtest.h>

#include "virtual_pc/machine/machine.h"

namespace {

using vpc::kMillisecond;

struct PaceCase {
  const char* name;
  vpc::Nanoseconds lag;    // each lag given up
  vpc::Nanoseconds every;  // virtual time between them
  int count;
  vpc::Nanoseconds largest;
  bool fellBehind;
};

void PrintTo(const PaceCase& c, std::ostream* os) { *os << c.name; }

class PaceRecordCases : public ::testing::TestWithParam<PaceCase> {};

TEST_P(PaceRecordCases, AddsUpLagsThatComeCloseTogether) {
  const PaceCase& c = GetParam();
  vpc::PaceRecord record;
  for (int i = 0; i < c.count; ++i) record.GaveUp(c.lag, kMillisecond + i * c.every);
  EXPECT_EQ(record.largestLag, c.largest);
  EXPECT_EQ(record.givenUp, c.count * c.lag);
  EXPECT_EQ(record.FellBehind(), c.fellBehind);
}

INSTANTIATE_TEST_SUITE_P(
    Lags, PaceRecordCases,
    ::testing::Values(
        PaceCase{"OneStop", 300 * kMillisecond, 0, 1, 300 * kMillisecond, true},
        PaceCase{"OneLagWithinTheRing", 20 * kMillisecond, 0, 1, 20 * kMillisecond, false},
        // 12 ms, 2 ms worked off in the 10 ms after, then 12 more.
        PaceCase{"TwoLagsCloseTogether", 12 * kMillisecond, 10 * kMillisecond, 2,
                 22 * kMillisecond, true},
        PaceCase{"TwoLagsFarApart", 12 * kMillisecond, 200 * kMillisecond, 2,
                 12 * kMillisecond, false},
        // 3 ms every 10 ms: one more ms behind each time.
        PaceCase{"SmallLagsTooOften", 3 * kMillisecond, 10 * kMillisecond, 30,
                 32 * kMillisecond, true},
        // 3 ms every 15 ms: worked off before the next.
        PaceCase{"SmallLagsWorkedOff", 3 * kMillisecond, 15 * kMillisecond, 30,
                 3 * kMillisecond, false}),
    [](const auto& p) { return std::string(p.param.name); });

}  // namespace
