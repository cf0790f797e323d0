// The clock's events as devices use them: each runs at its own time however
// the clock is advanced, in time order, and a cancelled one never runs, also
// where events come and go from inside other events.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/case_names.h"
#include "virtual_pc/core/clock.h"

namespace {

using vpc::Clock;
using vpc::Nanoseconds;

struct EventCase {
  const char* what;
  // Sets events up on the clock; each event appends "name@time" to the log.
  void (*setUp)(Clock&, std::string&);
  Nanoseconds step;  // the clock advances by this much up to 100
  const char* log;
};

void PrintTo(const EventCase& c, std::ostream* out) { *out << c.what; }

void Note(Clock& clock, std::string& log, const char* name) {
  log += (log.empty() ? "" : " ") + std::string(name) + "@" + std::to_string(clock.Now());
}

class ClockEvents : public ::testing::TestWithParam<EventCase> {};

TEST_P(ClockEvents, RunAtTheirTimesInOrder) {
  const EventCase& c = GetParam();
  Clock clock;
  std::string log;
  c.setUp(clock, log);
  while (clock.Now() < 100) clock.Advance(c.step);
  EXPECT_EQ(log, c.log) << c.what;
  EXPECT_EQ(clock.NextEventTime(), UINT64_MAX);
}

void ThreeEvents(Clock& clock, std::string& log) {
  clock.Schedule(30, [&] { Note(clock, log, "b"); });
  clock.Schedule(10, [&] { Note(clock, log, "a"); });
  clock.Schedule(30, [&] { Note(clock, log, "c"); });
}

void EarliestCancelled(Clock& clock, std::string& log) {
  const Clock::EventId first = clock.Schedule(10, [&] { Note(clock, log, "a"); });
  clock.Schedule(20, [&] { Note(clock, log, "b"); });
  clock.Cancel(first);
}

void ChainedEvents(Clock& clock, std::string& log) {
  clock.Schedule(10, [&] {
    Note(clock, log, "a");
    clock.Schedule(5, [&] { Note(clock, log, "b"); });
  });
  clock.Schedule(40, [&] { Note(clock, log, "d"); });
}

void CancelledFromAnEvent(Clock& clock, std::string& log) {
  static Clock::EventId later;
  clock.Schedule(10, [&] {
    Note(clock, log, "a");
    clock.Cancel(later);
    clock.Schedule(50, [&] { Note(clock, log, "c"); });
  });
  later = clock.Schedule(20, [&] { Note(clock, log, "b"); });
}

INSTANTIATE_TEST_SUITE_P(
    Steps, ClockEvents,
    ::testing::Values(EventCase{"one step past them all", ThreeEvents, 100, "a@10 b@30 c@30"},
                      EventCase{"small steps", ThreeEvents, 1, "a@10 b@30 c@30"},
                      EventCase{"the earliest cancelled", EarliestCancelled, 1, "b@20"},
                      EventCase{"one scheduled by another, in one step", ChainedEvents, 100,
                                "a@10 b@15 d@40"},
                      EventCase{"one scheduled by another, in small steps", ChainedEvents, 3,
                                "a@10 b@15 d@40"},
                      EventCase{"cancelled and scheduled from an event", CancelledFromAnEvent, 7,
                                "a@10 c@60"}),
    [](const auto& p) { return testing_support::CaseName(p.param.what); });

}  // namespace
