#include "host/time/wire_pace.h"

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
    machine_.Pace().GaveUp(host - now, now);
    origin_ += std::chrono::nanoseconds(host - now);
    return now;
  }
  if (now > host + kWireLead) {
    Sleep(now - host - kWireLead / 2);
    host = HostNow();
  }
  return host;
}

}  // namespace host
