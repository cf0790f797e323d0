#include "host/scripted/scripted_driver.h"

#include <algorithm>
#include <cmath>

#include "host/terminal/interactive_driver.h"

namespace host {
namespace {
// How long the items after a key that a program's own handler took wait at
// most for the program to give the keyboard back.
constexpr vpc::Nanoseconds kHookedKeyHold = vpc::kSecond;
}  // namespace

ScriptedDriver::ScriptedDriver(vpc::Machine& machine, std::vector<ScriptItem> items,
                               Position start, ScreenDumpFile& dumps, HostTime& hostTime)
    : machine_(machine), items_(std::move(items)), position_(start), dumps_(dumps),
      pace_(machine, hostTime) {}

bool ScriptedDriver::Advance(bool keyboardWait) {
  vpc::Clock& clock = machine_.GetClock();
  const bool hooked = machine_.KeyboardVectorHooked();
  if (!hooked) heldAfterHookedKey_ = false;
  while (machine_.KeyboardQuiet()) {
    if (position_.next >= items_.size()) {
      // A wait at the end keeps the program running until it is over.
      if (!keyboardWait || clock.Now() < position_.due) return false;
      dumps_.Write("end", machine_.Screen(), machine_.Monochrome());
      throw ScriptUsedUp{};
    }
    const ScriptItem& item = items_[position_.next];
    if (item.kind == ScriptItem::Kind::kWait) {
      // Counted from when the key before it was taken (or from the end of
      // the wait before it, snaps between them or not).
      const vpc::Nanoseconds base = position_.afterWait ? position_.due : machine_.LastKeyTakenAt();
      position_.due = base + static_cast<vpc::Nanoseconds>(std::llround(item.seconds * 1e9));
      position_.afterWait = true;
      heldAfterHookedKey_ = false;
      ++position_.next;
      continue;
    }
    if (clock.Now() < position_.due) return false;
    if (item.kind == ScriptItem::Kind::kPowerOff) {
      // As the emergency key in the terminal: the PC goes off at once,
      // whatever the program is doing; the dump shows what it last showed.
      ++position_.next;
      dumps_.Write("end", machine_.Screen(), machine_.Monochrome());
      throw PoweredOff{};
    }
    if (hooked && heldAfterHookedKey_ && clock.Now() < heldSince_ + kHookedKeyHold) return false;
    if (item.kind == ScriptItem::Kind::kSnap) {
      if (!keyboardWait) return false;
      dumps_.Write(item.name, machine_.Screen(), machine_.Monochrome());
      // A snap takes no time: a wait after it goes on from the wait before.
      ++position_.next;
      continue;
    }
    machine_.PressKey(item.character, item.scanCode);
    heldAfterHookedKey_ = hooked;
    heldSince_ = clock.Now();
    position_.afterWait = false;
    ++position_.next;
    return true;
  }
  return false;
}

vpc::Nanoseconds ScriptedDriver::KeepPace() {
  if (!paced_) {
    // The wire has just come alive: from here on virtual time follows the
    // host's, starting where it stands.
    paced_ = true;
    pace_.Start();
  }
  return pace_.Keep();
}

void ScriptedDriver::AtPortPacing() {
  if (machine_.WireLive()) {
    KeepPace();
  } else {
    paced_ = false;
  }
  // A program whose own handler has the keyboard vector may never wait at
  // all (it pauses on port 61h between frames): keys reach it here.
  if (machine_.KeyboardVectorHooked()) Advance(true);
}

void ScriptedDriver::AtWait(vpc::WaitKind kind, bool idle) {
  // A program whose own handler has the keyboard vector never asks the BIOS
  // for keys: its waits on the tick count stand for its keyboard waits.
  const bool keyboardWait =
      kind != vpc::WaitKind::kTickRead || machine_.KeyboardVectorHooked();
  const bool handedKey = Advance(keyboardWait);
  const bool wireLive = machine_.WireLive();
  if (!wireLive) paced_ = false;
  if (!idle || handedKey) {
    if (wireLive) KeepPace();
    return;
  }
  vpc::Clock& clock = machine_.GetClock();
  vpc::Nanoseconds next = std::min(clock.NextEventTime(), machine_.NextTickTime());
  if (position_.due > clock.Now()) next = std::min(next, position_.due);
  if (wireLive) {
    // Waiting passes in real time, in steps of at most the lead, so that
    // the other stations' frames arrive meanwhile; the board's own events
    // run on the way at their times. A clock behind the host by the lead
    // or less catches up a step at a time.
    const vpc::Nanoseconds host = KeepPace();
    vpc::Nanoseconds stop = machine_.NextTickTime();
    if (position_.due > clock.Now()) stop = std::min(stop, position_.due);
    const vpc::Nanoseconds until = std::min(clock.Now() + kWireLead, stop);
    if (until > host) pace_.Sleep(until - host);
    clock.AdvanceTo(until);
    return;
  }
  clock.AdvanceTo(next);
}

}  // namespace host
