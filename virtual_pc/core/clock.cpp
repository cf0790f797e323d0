/*
 * Keeps pending events in a map sorted by time and then id, and runs those due as time moves on;
 * nextEvent_ must be refreshed after each change to the map, because the inline advance functions
 * test only that.
 */
#include "virtual_pc/core/clock.h"

#include <limits>

namespace vpc {

Clock::EventId Clock::Schedule(Nanoseconds delay, std::function<void()> action) {
  const EventId id = nextId_++;
  events_.emplace(std::make_pair(now_ + delay, id), std::move(action));
  NoteNextEvent();
  return id;
}

void Clock::Cancel(EventId id) {
  for (auto it = events_.begin(); it != events_.end(); ++it) {
    if (it->first.second == id) {
      events_.erase(it);
      NoteNextEvent();
      return;
    }
  }
}

bool Clock::Pending(EventId id) const {
  for (const auto& entry : events_) {
    if (entry.first.second == id) return true;
  }
  return false;
}

Nanoseconds Clock::NextEventTime() const {
  return events_.empty() ? std::numeric_limits<Nanoseconds>::max()
                         : events_.begin()->first.first;
}

void Clock::RunEventsTo(Nanoseconds time) {
  // An event may schedule further events; those due before `time` run too.
  while (!events_.empty() && events_.begin()->first.first <= time) {
    // Taken out before it runs, so the action may schedule or cancel events without upsetting this
    // loop.
    auto node = events_.extract(events_.begin());
    NoteNextEvent();
    // An overdue event runs at the current time.
    if (node.key().first > now_) now_ = node.key().first;
    node.mapped()();
  }
  if (time > now_) now_ = time;
}

void Clock::NoteNextEvent() { nextEvent_ = NextEventTime(); }

}  // namespace vpc
