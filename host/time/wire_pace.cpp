#include "host/time/wire_pace.h"

#include <poll.h>
#include <time.h>

#include <algorithm>
#include <cerrno>

#include "host/time/short_slices.h"

namespace host {
namespace {

class SteadyTime : public HostTime {
 public:
  std::chrono::nanoseconds Now() override {
    return std::chrono::steady_clock::now().time_since_epoch();
  }
  void Sleep(std::chrono::nanoseconds span) override { Watch(span, nullptr, 0); }
  void Watch(std::chrono::nanoseconds span, pollfd* descriptors, size_t count) override {
    // The clock is read again only when a signal cut the sleep short.
    std::chrono::nanoseconds left = span;
    std::chrono::nanoseconds deadline{0};
    for (;;) {
      const timespec timeout{static_cast<time_t>(left.count() / 1000000000),
                             static_cast<long>(left.count() % 1000000000)};
      const int ready = ppoll(descriptors, count, &timeout, nullptr);
      if (ready >= 0 || errno != EINTR || span.count() == 0) return;
      if (deadline.count() == 0) deadline = Now() + left;
      left = std::max(deadline - Now(), std::chrono::nanoseconds(0));
    }
  }
};

}  // namespace

HostTime& SteadyHostTime() {
  static SteadyTime time;
  return time;
}

void WirePace::Anchor() {
  origin_ = host_.Now() - std::chrono::nanoseconds(machine_.GetClock().Now());
  lastSeen_ = machine_.GetClock().Now();
}

void WirePace::Skip(std::chrono::nanoseconds span) {
  origin_ += span;
  const auto skipped = static_cast<vpc::Nanoseconds>(span.count());
  lastSeen_ = lastSeen_ > skipped ? lastSeen_ - skipped : 0;
  machine_.HostTimeShifted(skipped);
}

void WirePace::Start() {
  AskForShortSlices();
  machine_.HostWatchesWires();
  Anchor();
}

vpc::Nanoseconds WirePace::HostNow() { return OnMachineScale(host_.Now()); }

vpc::Nanoseconds WirePace::OnMachineScale(std::chrono::nanoseconds host) const {
  const int64_t elapsed = (host - origin_).count();
  return elapsed > 0 ? static_cast<vpc::Nanoseconds>(elapsed) : 0;
}

bool WirePace::SleepWatching(vpc::Nanoseconds span, int other) {
  watched_.clear();
  std::vector<int> fds;
  machine_.WireDescriptors(fds);
  for (const int fd : fds) watched_.push_back(pollfd{fd, POLLIN, 0});
  if (other >= 0) watched_.push_back(pollfd{other, POLLIN, 0});
  const std::chrono::nanoseconds due = host_.Now() + std::chrono::nanoseconds(span);
  host_.Watch(std::chrono::nanoseconds(span), watched_.data(), watched_.size());
  looked_ = true;
  bool frame = false;
  for (size_t i = 0; i < fds.size(); ++i) frame = frame || watched_[i].revents != 0;
  if (!frame) {
    // No frame came while it slept (one would have ended the sleep, and
    // still wait): a stall counts from when the sleep was due to end at the
    // latest, not from before it (a waiting station sleeps a tick at a
    // time). After a frame the stall may have begun at any time in the
    // sleep: the lag still counts from before it.
    lastSeen_ = std::max(lastSeen_, OnMachineScale(std::min(due, host_.Now())));
  }
  readable_ = readable_ || frame;
  return other >= 0 && watched_.back().revents != 0;
}

void WirePace::TakeWaitingFrames() {
  if (!readable_) return;
  readable_ = false;
  machine_.WireReadable();
}

void WirePace::Glance(std::chrono::nanoseconds host) {
  if (looked_) {
    looked_ = false;
    lastGlance_ = host;
  } else if (host - lastGlance_ >= kWireGlance) {
    SleepWatching(0);
    TakeWaitingFrames();
    looked_ = false;
    lastGlance_ = host;
  }
}

void WirePace::SendWaitingFrames() {
  for (vpc::Nanoseconds next = machine_.NextFrameOut(); next != UINT64_MAX;
       next = machine_.NextFrameOut()) {
    const vpc::Nanoseconds host = HostNow();
    if (next > host) Sleep(std::min(next - host, kFrameOutWait));
    machine_.SendFramesDue(next);
  }
}

vpc::Nanoseconds WirePace::Keep() {
  const vpc::Nanoseconds now = machine_.GetClock().Now();
  const std::chrono::nanoseconds hostTime = host_.Now();
  vpc::Nanoseconds host = OnMachineScale(hostTime);
  machine_.SendFramesDue(host);
  if (host > now + kWireLead) {
    // Not pushed ahead either: a jump in the middle of the program's work
    // would let a transmission finish inside a few register writes.
    // What waited in the segment meanwhile: everything since the machine
    // last looked at the host's time, or since its own time if that is
    // earlier (a machine ahead of the host takes in no frame before the
    // host's time; one behind it has taken them up to its own).
    machine_.Pace().GaveUp(host - std::min(now, lastSeen_), now, machine_.WireRoom());
    origin_ += std::chrono::nanoseconds(host - now);
    machine_.HostTimeShifted(host - now);
    lastSeen_ = now;
    return now;
  }
  lastSeen_ = host;
  if (now > host + kWireLead) {
    // Until the host has caught up: the program then has the whole lead
    // to run before it sleeps again.
    SleepWatching(std::min(now, std::max(machine_.NextFrameOut(), host)) - host);
    host = HostNow();
    // The sleep watched the wire: a stall after it counts from its end.
    lastSeen_ = std::min(host, now);
    // The clock is where the host is now, or ahead of it.
    TakeWaitingFrames();
    machine_.SendFramesDue(host);
  } else {
    Glance(hostTime);
  }
  return host;
}

}  // namespace host
