// Real time on a shared wire. While a board is live, the other stations'
// frames come in host time, so the machine's clock is kept level with the
// host's: a machine ahead of it by more than the lead sleeps until the host
// has caught up; one behind it by more than the lead (descheduled, or on a
// host too slow for it) gives the lag up and goes on from the host's time
// now. Repaying the lag instead would run the program at host speed and
// send frames closer together than any partner can answer them.
#pragma once
#include <poll.h>

#include <chrono>
#include <vector>

#include "virtual_pc/machine/machine.h"

namespace host {

// The host's monotonic clock and its sleeps, as the drivers see them (a
// test puts a clock of its own in their place).
class HostTime {
 public:
  virtual ~HostTime() = default;
  virtual std::chrono::nanoseconds Now() = 0;
  virtual void Sleep(std::chrono::nanoseconds span) = 0;
  // Sleeps for `span` at most, waking as soon as one of the descriptors is
  // readable (a span of 0 only looks); sets their revents. One that cannot
  // watch descriptors sleeps the span and says each may be readable, so
  // that the caller looks at all of them.
  virtual void Watch(std::chrono::nanoseconds span, pollfd* descriptors, size_t count) {
    Sleep(span);
    for (size_t i = 0; i < count; ++i) descriptors[i].revents = POLLIN;
  }
};

// std::chrono::steady_clock, and ppoll(2) for sleeping and watching.
HostTime& SteadyHostTime();

// How far a live machine may run ahead of the host, or fall behind it, and
// so the most a waiting machine's clock moves at once.
constexpr vpc::Nanoseconds kWireLead = vpc::kMillisecond;
// The longest a frame that has left the board is waited for (a frame's
// cable time is at most 1.23 ms).
constexpr vpc::Nanoseconds kFrameOutWait = 2 * kWireLead;
// How long a working station goes at most without looking at its wires.
constexpr auto kWireGlance = std::chrono::microseconds(250);

// Where virtual time stands against the host's.
class WirePace {
 public:
  WirePace(vpc::Machine& machine, HostTime& host) : machine_(machine), host_(host) {}

  // From here on virtual time now is host time now.
  void Anchor();
  // The wire has come alive: Anchor, and the process asks the scheduler to
  // let it in soon after its sleeps (see AskForShortSlices); the pace
  // keeping watches the machine's wires from here on (SleepWatching).
  void Start();
  // The host's time on the machine's scale.
  vpc::Nanoseconds HostNow();
  vpc::Nanoseconds OnMachineScale(std::chrono::nanoseconds host) const;
  // For a machine live on a wire: a lag of more than the lead is given up
  // (and kept in the machine's pace record, measured in full: see
  // lastSeen_), a lead of more than the lead waited out. Gives the host's
  // time afterwards.
  vpc::Nanoseconds Keep();
  void Sleep(vpc::Nanoseconds span) { host_.Sleep(std::chrono::nanoseconds(span)); }
  // Sleeps up to `span`, waking early when a frame comes for one of the
  // machine's boards (TakeWaitingFrames then has them take it) or, with
  // `other` (-1: none), when that descriptor is readable; true in that
  // case. A station waits here, never in a loop of looks.
  bool SleepWatching(vpc::Nanoseconds span, int other = -1);
  // The boards take the frames a sleep saw waiting, once the caller has
  // moved the clock to the host's time: a frame taken at the time the
  // sleep began would be answered before it could have arrived.
  void TakeWaitingFrames();
  // While the program works and does not sleep: a look at the wires, at
  // most once every kWireGlance of host time (`host`, the host's time
  // now), so that a frame is heard without a look at every pacing point.
  void Glance(std::chrono::nanoseconds host);
  // Every frame that has left the board goes to the wire at the end of its
  // transmission, waited for here: before another program takes the
  // machine, or the run ends, the frames must not wait out that program's
  // whole run, nor all go at once when the board goes away. A frame's end
  // is waited for kFrameOutWait at most (a clock that no longer follows
  // the host's must not hold the run).
  void SendWaitingFrames();
  // Host time the driver itself spent on something else (the terminal
  // telling a lone Esc from the start of a key sequence): given up without
  // counting as a lag of the host.
  void Skip(std::chrono::nanoseconds span);

 private:
  vpc::Machine& machine_;
  HostTime& host_;
  std::chrono::nanoseconds origin_{0};  // host time of virtual time 0
  // The host's time (on the machine's scale) when Keep last found the
  // machine running, before any sleep, or when a sleep that saw no frame
  // was due to end (a frame would have ended it sooner). A lag is measured
  // from there: a stall that came during a sleep a frame ended, or while
  // the machine was ahead, kept the segment's frames waiting all that time,
  // not only for the lag given up.
  vpc::Nanoseconds lastSeen_ = 0;
  std::chrono::nanoseconds lastGlance_{0};  // host time the wires were last watched
  bool looked_ = false;  // they were watched since lastGlance_ was taken
  bool readable_ = false;  // a sleep saw a frame waiting
  std::vector<pollfd> watched_;
};

}  // namespace host
