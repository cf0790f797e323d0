// Drives a machine from a key script in virtual time: hands over the next
// key when the program waits with the keyboard quiet, dumps the screen at
// snap: points, and lets time jump ahead while the program only waits.
//
// While a board of the machine is live on a wire shared with other
// stations, their frames come in host time: the machine's clock then
// follows the host's (see WirePace), and a script's waits pass in real
// time.
#pragma once
#include <cstddef>
#include <vector>

#include "host/scripted/key_script.h"
#include "host/screen/screen_dump_file.h"
#include "host/time/wire_pace.h"
#include "virtual_pc/machine/machine.h"

namespace host {

// Thrown out of the program when the script is used up and the program
// waits for a key. (The script's Ctrl-] throws PoweredOff, as the emergency
// key does in the terminal.)
struct ScriptUsedUp {};

class ScriptedDriver : public vpc::MachineDriver {
 public:
  // Where a script stands, handed from a parent program to its child and
  // back.
  struct Position {
    size_t next = 0;              // index of the next item
    vpc::Nanoseconds due = 0;     // the next key not before this time
    bool afterWait = false;       // a wait came after the last key
  };

  ScriptedDriver(vpc::Machine& machine, std::vector<ScriptItem> items, Position start,
                 ScreenDumpFile& dumps, HostTime& hostTime = SteadyHostTime());

  void AtWait(vpc::WaitKind kind, bool idle) override;
  void AtPortPacing() override;
  Position Where() const { return position_; }
  // Where a child program left the script.
  void MoveTo(Position position) { position_ = position; }
  // Before another program takes the machine, or the run ends: the frames
  // that have left the board go to the wire at their end (WirePace).
  void SendWaitingFrames() { pace_.SendWaitingFrames(); }

 private:
  // Takes script items as far as the keyboard and time allow; true when a
  // key was handed over.
  bool Advance(bool keyboardWait);
  // Keeps the clock of a machine live on a wire with the host's; gives the
  // host's time.
  vpc::Nanoseconds KeepPace();

  vpc::Machine& machine_;
  std::vector<ScriptItem> items_;
  Position position_;
  ScreenDumpFile& dumps_;
  // A key went to the program's own keyboard handler: the keys and snaps
  // after it wait until the handler is gone, a wait: has passed, or a
  // second. Such a program drops what is typed meanwhile, and only it knows
  // when it has done with the key.
  bool heldAfterHookedKey_ = false;
  vpc::Nanoseconds heldSince_ = 0;
  bool paced_ = false;
  WirePace pace_;
};

}  // namespace host
