#include "host/time/wire_pace.h"

#include <algorithm>
#include <thread>

#include "host/time/short_slices.h"

namespace host {
namespace {

class SteadyTime : public HostTime {
 public:
  std::chrono::nanoseconds Now() override {
    return std::chrono::steady_clock::now().time_since_epoch();
  }
  void Sleep(std::chrono::nanoseconds span) override { std::this_thread::sleep_for(span); }
};

}  // namespace

HostTime& SteadyHostTime() {
  static SteadyTime time;
  return time;
}

void WirePace::Anchor() {
  origin_ = host_.Now() - std::chrono::nanoseconds(machine_.GetClock().Now());
  lastLook_ = machine_.GetClock().Now();
}

void WirePace::Skip(std::chrono::nanoseconds span) {
  origin_ += span;
  const auto skipped = static_cast<vpc::Nanoseconds>(span.count());
  lastLook_ = lastLook_ > skipped ? lastLook_ - skipped : 0;
}

void WirePace::Start() {
  AskForShortSlices();
  Anchor();
}

vpc::Nanoseconds WirePace::HostNow() {
  const int64_t elapsed = (host_.Now() - origin_).count();
  return elapsed > 0 ? static_cast<vpc::Nanoseconds>(elapsed) : 0;
}

vpc::Nanoseconds WirePace::Keep() {
  const vpc::Nanoseconds now = machine_.GetClock().Now();
  vpc::Nanoseconds host = HostNow();
  if (host > now + kWireLead) {
    // Not pushed ahead either: a jump in the middle of the program's work
    // would let a transmission finish inside a few register writes.
    // What waited in the segment meanwhile: everything since the machine
    // last looked at the host's time, or since its own time if that is
    // earlier (a machine ahead of the host takes in no frame before the
    // host's time; one behind it has taken them up to its own).
    machine_.Pace().GaveUp(host - std::min(now, lastLook_), now, machine_.WireRoom());
    origin_ += std::chrono::nanoseconds(host - now);
    lastLook_ = now;
    return now;
  }
  lastLook_ = host;
  if (now > host + kWireLead) {
    host_.Sleep(std::chrono::nanoseconds(now - host - kWireLead / 2));
    host = HostNow();
  }
  return host;
}

}  // namespace host
