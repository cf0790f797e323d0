// Drives a machine in real time from the terminal: the virtual clock follows
// the host's monotonic clock, keys typed arrive as scan codes, the screen is
// shown at most about 60 times a second and whenever the program waits, and
// a program that only waits sleeps in poll() until a key or its next event.
// The terminal is taken over when the program first draws or waits, so that
// a run that only prints (parvolin /? > file) leaves it alone.
#pragma once
#include <chrono>

#include "host/terminal/key_recorder.h"
#include "host/screen/screen_shots.h"
#include "host/scripted/powered_off.h"
#include "host/terminal/terminal.h"
#include "host/time/wire_pace.h"
#include "virtual_pc/machine/machine.h"

namespace host {

class InteractiveDriver : public vpc::MachineDriver {
 public:
  // `recorder`, when given, is told every key the program gets (and the
  // emergency key).
  InteractiveDriver(vpc::Machine& machine, Terminal& terminal, KeyRecorder* recorder = nullptr);

  void AtWait(vpc::WaitKind kind, bool idle) override;
  void AtPortPacing() override;

  // F12 writes a picture of the screen there, as NAME-1.png, NAME-2.png ...
  // (NAME: `prefix`), and says so beside the screen.
  void TakePictures(const ScreenShots* shots, const std::string& prefix);

  // Shows the screen now.
  void Present();
  // After the terminal was lent to another program: the host clock went on
  // meanwhile, the screen must be drawn whole.
  void Resync();
  // Before another program takes the machine, or the run ends: the frames
  // that have left the board go to the wire at their end (WirePace).
  void SendWaitingFrames() { pace_.SendWaitingFrames(); }

 private:
  using HostClock = std::chrono::steady_clock;

  // `waiting`: the program only waits, so the clock may jump to the host.
  void FollowHostClock(bool waiting);
  // Opens the terminal the first time it is needed.
  void TakeTerminal();
  // Whether the screen differs from the blank one of power-on.
  bool ScreenTouched() const;
  void TakeKeys(int timeoutMs);
  // How long the program has been ready for the next key.
  vpc::Nanoseconds ReadyFor();
  void PresentIfDue(bool force);
  void TakePicture();

  vpc::Machine& machine_;
  Terminal& terminal_;
  KeyRecorder* recorder_;
  WirePace pace_;  // virtual time against the host's
  bool paced_ = false;  // the wire was live at the last look
  HostClock::time_point lastPresent_{};
  uint64_t bellsSounded_ = 0;
  HostClock::time_point lastInput_{};
  const ScreenShots* shots_ = nullptr;
  std::string picturePrefix_;
  HostClock::time_point noteUntil_{};  // the note beside the screen goes then
};

}  // namespace host
