// The clock's events as devices use them: each runs at its own time however
// the clock is advanced, in time order, and a cancelled one never runs, also
// where events come and go from inside other events. A waiting machine
// advances its clock to exactly the next event's time and nothing further,
// so an event due at that very time must run in that call.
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

// Advancing to exactly an event's time, by either call, runs it then.
struct ExactCase {
  const char* what;
  void (*setUp)(Clock&, std::string&);
  bool byDelta;        // Advance(target - now) instead of AdvanceTo(target)
  Nanoseconds target;
  const char* log;     // what ran in that one call
  Nanoseconds next;    // the next event's time afterwards
};

void PrintTo(const ExactCase& c, std::ostream* out) { *out << c.what; }

class ClockAdvancedToAnEvent : public ::testing::TestWithParam<ExactCase> {};

TEST_P(ClockAdvancedToAnEvent, RunsTheEventDueThen) {
  const ExactCase& c = GetParam();
  Clock clock;
  std::string log;
  c.setUp(clock, log);
  if (c.byDelta) {
    clock.Advance(c.target - clock.Now());
  } else {
    clock.AdvanceTo(c.target);
  }
  EXPECT_EQ(log, c.log) << c.what;
  EXPECT_EQ(clock.Now(), c.target) << c.what;
  EXPECT_EQ(clock.NextEventTime(), c.next) << c.what;
}

void OneAt20(Clock& clock, std::string& log) {
  clock.Schedule(20, [&] { Note(clock, log, "a"); });
}

void OneAt20AfterOneCancelledBeforeIt(Clock& clock, std::string& log) {
  const Clock::EventId early = clock.Schedule(10, [&] { Note(clock, log, "x"); });
  clock.Schedule(20, [&] { Note(clock, log, "a"); });
  clock.Cancel(early);
}

void OneAt20SchedulingOneAtOnce(Clock& clock, std::string& log) {
  clock.Schedule(20, [&] {
    Note(clock, log, "a");
    clock.Schedule(0, [&] { Note(clock, log, "b"); });
  });
}

void OneAt20SchedulingOneJustAfter(Clock& clock, std::string& log) {
  clock.Schedule(20, [&] {
    Note(clock, log, "a");
    clock.Schedule(1, [&] { Note(clock, log, "b"); });
  });
}

void OneAt20ScheduledAfterAStep(Clock& clock, std::string& log) {
  clock.AdvanceTo(5);
  clock.Schedule(15, [&] { Note(clock, log, "a"); });
}

void TwoAt20AndOneLater(Clock& clock, std::string& log) {
  clock.Schedule(30, [&] { Note(clock, log, "c"); });
  clock.Schedule(20, [&] { Note(clock, log, "a"); });
  clock.Schedule(20, [&] { Note(clock, log, "b"); });
}

INSTANTIATE_TEST_SUITE_P(
    Exactly, ClockAdvancedToAnEvent,
    ::testing::Values(
        ExactCase{"to its time", OneAt20, false, 20, "a@20", UINT64_MAX},
        ExactCase{"by the delay to its time", OneAt20, true, 20, "a@20", UINT64_MAX},
        ExactCase{"to its time after an earlier one was cancelled",
                  OneAt20AfterOneCancelledBeforeIt, false, 20, "a@20", UINT64_MAX},
        ExactCase{"to its time, where it schedules one due at once", OneAt20SchedulingOneAtOnce,
                  false, 20, "a@20 b@20", UINT64_MAX},
        ExactCase{"by the delay, where it schedules one due at once", OneAt20SchedulingOneAtOnce,
                  true, 20, "a@20 b@20", UINT64_MAX},
        ExactCase{"to its time, where it schedules one a nanosecond later",
                  OneAt20SchedulingOneJustAfter, false, 20, "a@20", 21},
        ExactCase{"to its time, scheduled after the clock had moved",
                  OneAt20ScheduledAfterAStep, false, 20, "a@20", UINT64_MAX},
        ExactCase{"to the time two share, not the later one", TwoAt20AndOneLater, false, 20,
                  "a@20 b@20", 30},
        ExactCase{"a nanosecond short of it", OneAt20, false, 19, "", 20}),
    [](const auto& p) { return testing_support::CaseName(p.param.what); });

}  // namespace
