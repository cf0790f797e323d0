#include "host/scripted_driver.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

#include "host/interactive_driver.h"

namespace host {
namespace {
constexpr vpc::Nanoseconds kWireStep = 2 * vpc::kMillisecond;
}

ScriptedDriver::ScriptedDriver(vpc::Machine& machine, std::vector<ScriptItem> items,
                               Position start, ScreenDumpFile& dumps)
    : machine_(machine), items_(std::move(items)), position_(start), dumps_(dumps) {}

bool ScriptedDriver::Advance(bool keyboardWait) {
  vpc::Clock& clock = machine_.GetClock();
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
      // the wait just before it).
      const vpc::Nanoseconds base = position_.afterWait ? position_.due : machine_.LastKeyTakenAt();
      position_.due = base + static_cast<vpc::Nanoseconds>(std::llround(item.seconds * 1e9));
      position_.afterWait = true;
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
    if (item.kind == ScriptItem::Kind::kSnap) {
      if (!keyboardWait) return false;
      dumps_.Write(item.name, machine_.Screen(), machine_.Monochrome());
      position_.afterWait = false;
      ++position_.next;
      continue;
    }
    machine_.PressKey(item.character, item.scanCode);
    position_.afterWait = false;
    ++position_.next;
    return true;
  }
  return false;
}

void ScriptedDriver::AtWait(vpc::WaitKind kind, bool idle) {
  // A program whose own handler has the keyboard vector never asks the BIOS
  // for keys: its waits on the tick count stand for its keyboard waits.
  const bool keyboardWait =
      kind != vpc::WaitKind::kTickRead || machine_.KeyboardVectorHooked();
  const bool handedKey = Advance(keyboardWait);
  if (!idle || handedKey) return;
  vpc::Clock& clock = machine_.GetClock();
  vpc::Nanoseconds next = std::min(clock.NextEventTime(), machine_.NextTickTime());
  if (position_.due > clock.Now()) next = std::min(next, position_.due);
  if (machine_.OnExternalWire()) {
    // Another station on the wire lives in host time: waiting passes in
    // real time, in small steps, so that its frames can arrive meanwhile.
    const vpc::Nanoseconds step = std::min<vpc::Nanoseconds>(next - clock.Now(), kWireStep);
    std::this_thread::sleep_for(std::chrono::nanoseconds(step));
    next = clock.Now() + step;
  }
  clock.AdvanceTo(next);
}

}  // namespace host
