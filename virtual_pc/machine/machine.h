// A whole virtual PC built from a machine description: the platform services
// both programs run on, and what tests reach inside it.
#pragma once
#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "virtual_pc/core/clock.h"
#include "virtual_pc/description/description_error.h"
#include "virtual_pc/core/io_bus.h"
#include "virtual_pc/core/irq_lines.h"
#include "virtual_pc/core/pci_bus.h"
#include "virtual_pc/core/snapshot.h"
#include "virtual_pc/core/wire_losses.h"
#include "virtual_pc/machine/pace_record.h"

namespace vpc {

class VirtualDos;

// Thrown by Process::Exit to unwind to the host's main (never caught by
// program code).
struct ProcessExit {
  uint8_t status;
};

// What the program is doing when it reaches the machine without touching a
// port: the moments at which a key may arrive and time may jump.
enum class WaitKind {
  kKeyboardPoll,  // int 16h function 01h
  kKeyboardRead,  // int 16h function 00h or DOS 07h with the buffer empty
  kTickRead,      // int 1Ah function 00h
};

// Plugged in by the host: supplies keys and moves time (virtual or real).
class MachineDriver {
 public:
  virtual ~MachineDriver() = default;
  // Called at every wait point before the machine answers. `idle`: the
  // program has done nothing but such calls since the previous one (no port
  // access between), so it is only waiting.
  virtual void AtWait(WaitKind kind, bool idle) = 0;
  // Called every kPortPacing port accesses, and every kWirePacing while a
  // board is live on a wire, so a real-time run can keep the virtual clock
  // near the host's (and a script can reach a program whose own keyboard
  // handler never waits for keys).
  virtual void AtPortPacing() {}
};

class Machine {
 public:
  static constexpr unsigned kPortPacing = 4096;
  static constexpr unsigned kWirePacing = 64;
  // What one port access costs on the I/O bus.
  static constexpr Nanoseconds kPortAccessTime = kMicrosecond;

  virtual ~Machine() = default;

  // Builds a machine from a description (JSON text; empty: the built-in
  // default machine). `name` is what messages call the description (its
  // file). Relative drive folders count from `baseDirectory`. Persistent
  // state (EEPROM contents, the virtual hard disk of the default machine)
  // lives in `stateDirectory`, reached through `stateFolderFd` when one is
  // given (the folder the program opened and checked once; a copy is
  // kept), else opened here. Throws DescriptionError.
  static std::unique_ptr<Machine> Create(const std::string& descriptionJson,
                                         const std::string& name,
                                         const std::string& baseDirectory,
                                         const std::string& stateDirectory,
                                         int stateFolderFd = -1);

  // The services bound to this machine; Bind() makes them the program's.
  virtual platform::Services Services() = 0;
  void Bind() { platform::Bind(Services()); }

  virtual Clock& GetClock() = 0;
  virtual IoBus& GetIoBus() = 0;
  virtual PciBus& GetPciBus() = 0;
  virtual IrqLines& GetIrqLines() = 0;
  virtual VirtualDos& GetDos() = 0;

  // A key press and release, as the keyboard controller would send it
  // (character 00h for an extended key). The scan codes reach the program
  // through port 60h and IRQ 1 at its next port access or wait.
  virtual void PressKey(uint8_t character, uint8_t scanCode) = 0;
  // The 4000 bytes of the text memory of the current video mode (page 0).
  virtual const uint8_t* Screen() = 0;
  virtual bool Monochrome() = 0;
  virtual platform::CursorState Cursor() = 0;

  // The host side of time and keys (none: time moves only by port accesses).
  virtual void SetDriver(MachineDriver* driver) = 0;
  // The command interpreter service (the host's; none: every call fails).
  virtual void SetCommands(platform::Commands* commands) = 0;

  // No key anywhere on its way: nothing queued in the keyboard controller,
  // the BIOS buffer empty, no scan code held back by DOS function 07h.
  virtual bool KeyboardQuiet() = 0;
  // When the last key left the keyboard path (taken from the BIOS buffer,
  // or its last scan code read from port 60h by a program's own handler).
  virtual Nanoseconds LastKeyTakenAt() = 0;
  // Whether vector 09h is a program's handler rather than the BIOS's.
  virtual bool KeyboardVectorHooked() = 0;
  // The BIOS tick count now, and the time of the next tick.
  virtual uint32_t TickCount() = 0;
  virtual Nanoseconds NextTickTime() = 0;
  // Runs interrupts that are due (after the driver moved time or keys).
  virtual void DeliverInterrupts() = 0;
  // Whether a board is attached to a wire shared with other virtual PCs:
  // their time is the host's, so waiting cannot jump ahead of it.
  virtual bool OnExternalWire() = 0;
  // Whether a board is on its wire right now (see LanBoard::LiveOnWire):
  // while one is, the machine's time must follow the host's.
  virtual bool WireLive() = 0;
  // How long the receive rings of the boards live on a wire hold what a
  // partner sends at the most (the least of them; see Nic::RingRoom): a
  // lag of the host longer than that may have cost frames.
  virtual Nanoseconds WireRoom() = 0;
  // What the boards lost on their wires that the program never saw (ring
  // overflows, frames the segment refused), added up over the boards.
  virtual WireLosses LossesOnWire() = 0;
  // The descriptors that become readable when a frame waits for a board
  // (appended to `descriptors`), and what the driver does on seeing one of
  // them readable: the boards look at their wires at once.
  virtual void WireDescriptors(std::vector<int>& descriptors) = 0;
  virtual void WireReadable() = 0;
  // The driver watches those descriptors from now on: the boards stop
  // looking at their wires every so often on their own.
  virtual void HostWatchesWires() = 0;
  // From then on the boards' frames go to their wires when the host's time
  // (`host`, on the clock's scale) reaches the end of their transmission:
  // the earliest such time (UINT64_MAX: none waits), and sending them.
  virtual Nanoseconds NextFrameOut() = 0;
  virtual void SendFramesDue(Nanoseconds host) = 0;
  // The driver gave a lag of the host up (or skipped host time it spent
  // elsewhere): the host's time on the clock's scale moved back by `back`.
  virtual void HostTimeShifted(Nanoseconds back) = 0;

  // Why a board cannot get on its wire ("boards[0].segment: ..."), one
  // line each: a refused runtime folder, a socket name too long, a switch
  // that is not running. Asked by the program before it starts the DOS
  // program, so that no station waits on no wire.
  virtual std::vector<std::string> WireProblems() = 0;
  // What a board's capture lost (a full disk, a file that could not be
  // made), one line each; empty while nothing was lost.
  virtual std::vector<std::string> LostCaptures() = 0;

  // Kept by the driver, handed to a child program and back with the
  // snapshot.
  virtual PaceRecord& Pace() = 0;

  // Everything the program wrote to standard output, byte for byte.
  virtual const std::string& StandardOutput() = 0;
  // Bell characters sent to the console so far (standard output and DOS
  // console output), so a front end can sound them as they come.
  virtual uint64_t BellsRung() = 0;

  // The power-on state handed to a child program and back.
  virtual Snapshot SaveSnapshot() = 0;
  virtual void RestoreSnapshot(const Snapshot& snapshot) = 0;
};

}  // namespace vpc
