// Real time on a shared wire. While a board is live, the other stations'
// frames come in host time, so the machine's clock is kept level with the
// host's: a machine ahead of it by more than the lead sleeps until the host
// has caught up; one behind it by more than the lead (descheduled, or on a
// host too slow for it) gives the lag up and goes on from the host's time
// now. Repaying the lag instead would run the program at host speed and
// send frames closer together than any partner can answer them.
#pragma once
#include <chrono>

#include "virtual_pc/machine/machine.h"

namespace host {

// The host's monotonic clock and its sleeps, as the drivers see them (a
// test puts a clock of its own in their place).
class HostTime {
 public:
  virtual ~HostTime() = default;
  virtual std::chrono::nanoseconds Now() = 0;
  virtual void Sleep(std::chrono::nanoseconds span) = 0;
};

// std::chrono::steady_clock and std::this_thread::sleep_for.
HostTime& SteadyHostTime();

// How far a live machine may run ahead of the host, or fall behind it, and
// so the most a waiting machine's clock moves at once.
constexpr vpc::Nanoseconds kWireLead = vpc::kMillisecond;

// Where virtual time stands against the host's.
class WirePace {
 public:
  WirePace(vpc::Machine& machine, HostTime& host) : machine_(machine), host_(host) {}

  // From here on virtual time now is host time now.
  void Anchor();
  // The wire has come alive: Anchor, and the process asks the scheduler to
  // let it in soon after its sleeps (see AskForShortSlices).
  void Start();
  // The host's time on the machine's scale.
  vpc::Nanoseconds HostNow();
  // For a machine live on a wire: a lag of more than the lead is given up
  // (and kept in the machine's pace record, measured in full: see
  // lastLook_), a lead of more than the lead waited out. Gives the host's
  // time afterwards.
  vpc::Nanoseconds Keep();
  void Sleep(vpc::Nanoseconds span) { host_.Sleep(std::chrono::nanoseconds(span)); }
  // Host time the driver itself spent on something else (the terminal
  // telling a lone Esc from the start of a key sequence): given up without
  // counting as a lag of the host.
  void Skip(std::chrono::nanoseconds span);

 private:
  vpc::Machine& machine_;
  HostTime& host_;
  std::chrono::nanoseconds origin_{0};  // host time of virtual time 0
  // The host's time (on the machine's scale) when Keep last found the
  // machine running, before any sleep. A lag is measured from there: a
  // stall that came during a sleep or while the machine was ahead kept the
  // segment's frames waiting all that time, not only for the lag given up.
  vpc::Nanoseconds lastLook_ = 0;
};

}  // namespace host
