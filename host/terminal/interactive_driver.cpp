#include "host/terminal/interactive_driver.h"

#include <algorithm>
#include <stdexcept>

namespace host {
namespace {

constexpr auto kFrame = std::chrono::milliseconds(16);      // about 60 a second
constexpr auto kInputCheck = std::chrono::milliseconds(2);  // while the program is busy
constexpr int kLongestSleepMs = 250;
constexpr int kScreenCells = 80 * 25;
constexpr auto kNoteShown = std::chrono::seconds(4);  // where a picture went

}  // namespace

InteractiveDriver::InteractiveDriver(vpc::Machine& machine, Terminal& terminal,
                                     KeyRecorder* recorder)
    : machine_(machine), terminal_(terminal), recorder_(recorder),
      pace_(machine, SteadyHostTime()), bellsSounded_(machine.BellsRung()) {
  Resync();
}

void InteractiveDriver::Resync() {
  pace_.Anchor();
  lastPresent_ = HostClock::time_point{};
  terminal_.Invalidate();
}

void InteractiveDriver::FollowHostClock(bool waiting) {
  vpc::Clock& clock = machine_.GetClock();
  if (machine_.WireLive()) {
    // On a shared wire the other stations live in host time (see
    // WirePace); a waiting program catches up the lead at most. What the
    // clock lagged before the board went live was no lag on the wire.
    if (!paced_) {
      paced_ = true;
      pace_.Start();
    }
    const vpc::Nanoseconds host = pace_.Keep();
    if (waiting && host > clock.Now()) clock.AdvanceTo(host);
    return;
  }
  paced_ = false;
  const vpc::Nanoseconds host = pace_.HostNow();
  const vpc::Nanoseconds now = clock.Now();
  if (host > now) {
    clock.AdvanceTo(host);
  } else if (now > host) {
    // Port accesses (a microsecond each) ran faster than a real bus would:
    // the program is not held back for that; virtual time simply went a
    // little faster while it worked, and follows the host from here on.
    pace_.Anchor();
  }
}

void InteractiveDriver::TakeTerminal() {
  if (terminal_.IsOpen()) return;
  if (!terminal_.Open()) throw std::runtime_error("the terminal cannot be taken over");
  terminal_.Invalidate();
}

void InteractiveDriver::TakeKeys(int timeoutMs) {
  TakeTerminal();
  PcKey keys[32];
  bool powerOff = false;
  const HostClock::time_point before = HostClock::now();
  const int count = terminal_.ReadKeys(timeoutMs, keys, 32, &powerOff);
  lastInput_ = HostClock::now();
  if (count > 0 && paced_ && machine_.WireLive()) {
    // The key arrives now; the time the terminal waited beyond the asked
    // timeout for the rest of a possible key sequence (about 25 ms after a
    // lone Esc) is the front end's, not a host that fell behind.
    const auto waited = lastInput_ - before - std::chrono::milliseconds(timeoutMs);
    if (waited > std::chrono::milliseconds(1)) pace_.Skip(waited);
  }
  // The keys arrive now, not when the wait for them began.
  if (count > 0 || powerOff) FollowHostClock(timeoutMs > 0);
  for (int i = 0; i < count; ++i) {
    if (keys[i] == kPictureKey && shots_ != nullptr) {
      TakePicture();
      continue;
    }
    if (recorder_ != nullptr) recorder_->Key(keys[i], ReadyFor());
    machine_.PressKey(keys[i].character, keys[i].scanCode);
  }
  if (powerOff) {
    if (recorder_ != nullptr) recorder_->PowerOff(ReadyFor());
    throw PoweredOff{};
  }
}

void InteractiveDriver::TakePictures(const ScreenShots* shots, const std::string& prefix) {
  shots_ = shots;
  picturePrefix_ = prefix;
}

void InteractiveDriver::TakePicture() {
  const std::string name = shots_->FreeName(picturePrefix_);
  std::string problem;
  if (shots_->Write(name, machine_.Screen(), machine_.Monochrome(), &problem)) {
    terminal_.Note("Picture " + shots_->PathOf(name));
  } else {
    terminal_.Note(problem);
    terminal_.Bell();
  }
  noteUntil_ = HostClock::now() + kNoteShown;
  Present();
}

vpc::Nanoseconds InteractiveDriver::ReadyFor() {
  // A replay hands a key over once the one before it was taken, and a wait
  // counts from then: a key typed ahead had no pause of its own.
  if (!machine_.KeyboardQuiet()) return 0;
  const vpc::Nanoseconds now = machine_.GetClock().Now();
  const vpc::Nanoseconds taken = machine_.LastKeyTakenAt();
  return now > taken ? now - taken : 0;
}

void InteractiveDriver::Present() {
  TakeTerminal();
  terminal_.Present(machine_.Screen(), machine_.Monochrome(), machine_.Cursor());
  // A DOS console sounds a bell the moment it is written; standard output
  // itself is kept for the shell until the terminal is given back.
  const uint64_t bells = machine_.BellsRung();
  if (bells != bellsSounded_) {
    bellsSounded_ = bells;
    terminal_.Bell();
  }
  lastPresent_ = HostClock::now();
}

void InteractiveDriver::PresentIfDue(bool force) {
  if (noteUntil_ != HostClock::time_point{} && HostClock::now() >= noteUntil_) {
    // The note has been read: the host keys' hint again.
    terminal_.Note("");
    noteUntil_ = {};
    force = true;
  }
  if (force || HostClock::now() - lastPresent_ >= kFrame) Present();
}

void InteractiveDriver::AtWait(vpc::WaitKind, bool idle) {
  FollowHostClock(idle);
  if (!idle) {
    // Busy between waits: look at the terminal now and then, draw at most
    // once a frame, and go straight back to the program.
    if (HostClock::now() - lastInput_ >= kInputCheck) TakeKeys(0);
    PresentIfDue(false);
    return;
  }
  vpc::Clock& clock = machine_.GetClock();
  const vpc::Nanoseconds next = std::min(clock.NextEventTime(), machine_.NextTickTime());
  const vpc::Nanoseconds host = pace_.HostNow();
  if (machine_.WireLive()) {
    // Time passes in steps of at most the lead here, finer than poll()'s
    // milliseconds: a sleep that overshot would be a lag given up.
    PresentIfDue(false);
    if (next > host) pace_.Sleep(std::min(next - host, kWireLead));
    if (HostClock::now() - lastInput_ >= kInputCheck) TakeKeys(0);
    FollowHostClock(true);
    return;
  }
  // Sleep until the next thing the program could see change (a tick, a
  // device event), or a key, whichever comes first.
  int timeoutMs = 0;
  if (next > host) {
    timeoutMs = static_cast<int>(std::min<vpc::Nanoseconds>(
        (next - host + vpc::kMillisecond - 1) / vpc::kMillisecond, kLongestSleepMs));
  }
  // About to sleep: the screen must show what the program has drawn.
  PresentIfDue(timeoutMs > 0);
  TakeKeys(timeoutMs);
  FollowHostClock(true);
}

bool InteractiveDriver::ScreenTouched() const {
  const uint8_t* cells = machine_.Screen();
  for (int i = 0; i < kScreenCells; ++i) {
    if (cells[2 * i] != ' ' || cells[2 * i + 1] != 0x07) return true;
  }
  return false;
}

void InteractiveDriver::AtPortPacing() {
  FollowHostClock(false);
  // Work before anything was drawn (the usage text, the test log's port
  // map) needs no terminal yet.
  if (!terminal_.IsOpen() && !ScreenTouched()) return;
  if (HostClock::now() - lastInput_ >= kInputCheck) TakeKeys(0);
  PresentIfDue(false);
}

}  // namespace host
