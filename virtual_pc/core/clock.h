// The virtual PC's one clock, in nanoseconds, and the events devices schedule
// on it. Events run when the machine advances the clock past their time
// (after port accesses and inside waits), in time order.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <utility>

namespace vpc {

using Nanoseconds = uint64_t;
constexpr Nanoseconds kMicrosecond = 1000;
constexpr Nanoseconds kMillisecond = 1000 * kMicrosecond;
constexpr Nanoseconds kSecond = 1000 * kMillisecond;

class Clock {
 public:
  using EventId = uint64_t;

  Nanoseconds Now() const { return now_; }
  // Runs `action` once the clock reaches Now() + delay.
  EventId Schedule(Nanoseconds delay, std::function<void()> action);
  void Cancel(EventId id);
  bool Pending(EventId id) const;
  // Time of the earliest pending event, or UINT64_MAX.
  Nanoseconds NextEventTime() const;
  // Moves the clock to `time` (never backwards), running every event due on
  // the way at its own time. Every port access comes here, and nearly
  // always nothing is due.
  void AdvanceTo(Nanoseconds time) {
    if (time >= nextEvent_) {
      RunEventsTo(time);
    } else if (time > now_) {
      now_ = time;
    }
  }
  void Advance(Nanoseconds delta) {
    const Nanoseconds time = now_ + delta;
    if (time < nextEvent_) {
      now_ = time;
    } else {
      RunEventsTo(time);
    }
  }
  // Sets the time without running events (restoring a machine snapshot).
  void Reset(Nanoseconds time) { now_ = time; }

 private:
  void RunEventsTo(Nanoseconds time);
  void NoteNextEvent();

  Nanoseconds now_ = 0;
  // The time of the earliest event, kept as events come and go.
  Nanoseconds nextEvent_ = UINT64_MAX;
  EventId nextId_ = 1;
  // (time, id) orders events due at the same time by scheduling order.
  std::map<std::pair<Nanoseconds, EventId>, std::function<void()>> events_;
};

}  // namespace vpc
