// The PCI LAN board model: a DP8390-style controller with a 93C46 serial
// EEPROM behind a PCI function, and its cable.
//
// The board occupies 32 I/O ports at its base address register: registers
// 00h-0Fh of the page CR selects, the remote-DMA data port at 10h (8, 16
// and 32 bits) and the reset port at 1Fh. Its EEPROM contents are kept in
// the persistent store under "board<index>.eeprom"; its power-on state goes
// into a snapshot under "board<index>.pci", ".nic", ".eeprom_chip",
// ".memory", ".losses" and, with a capture file, ".capture".
#pragma once
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "virtual_pc/core/device_context.h"
#include "virtual_pc/core/snapshot.h"
#include "virtual_pc/core/wire_losses.h"
#include "virtual_pc/lan_board/board_description.h"
#include "virtual_pc/lan_board/capture.h"
#include "virtual_pc/lan_board/wire.h"

namespace lan_board {

// Parses one entry of the machine description's "boards" list. `where` names
// it in messages (e.g. "machine.json: boards[1]"); a bad entry throws
// vpc::DescriptionError naming the key and the problem. A relative capture
// file counts from `baseDirectory` (the description's folder; empty: the
// working directory). The segment and capture keys are judged by `checks`.
std::shared_ptr<const BoardDescription> ParseBoardDescription(
    const nlohmann::json& entry, const std::string& where, const std::string& baseDirectory = "",
    const BoardHostChecks& checks = {});

// What the machine holds of a board: it lives on its buses and clock and
// answers through them; the machine only hands its state on to a child.
class LanBoard : public vpc::SnapshotPart {
 public:
  ~LanBoard() override = default;
  // Whether the board is on its segment now: the controller runs with its
  // cable in the path and the cable goes to a segment. Other stations'
  // frames then arrive in host time.
  virtual bool LiveOnWire() const = 0;
  // How long its ring holds a partner's frames sent at the most (Nic::RingRoom).
  virtual vpc::Nanoseconds RingRoom() const = 0;
  // What it lost on the wire unseen by the program (kept in its snapshot).
  virtual const vpc::WireLosses& Losses() const = 0;
  // The descriptor the host sleeps on to hear of the board's next frame
  // from the wire (-1: none to wait on now), and what it does when it sees
  // it readable.
  virtual int WireDescriptor() const = 0;
  virtual void WireReadable() = 0;
  // The host watches the descriptor from now on (Nic::HostWatchesWire).
  virtual void HostWatchesWire() = 0;
  // Frames that wait for the host's time to reach their end
  // (Nic::NextFrameOut, Nic::SendFramesDue).
  virtual vpc::Nanoseconds NextFrameOut() const = 0;
  virtual void SendFramesDue(vpc::Nanoseconds host) = 0;
  // The host's time on the clock's scale moved back (Nic::HostTimeShifted).
  virtual void HostTimeShifted(vpc::Nanoseconds back) = 0;
  // Empty while the board's capture (if any) holds every frame so far; else
  // one line saying what it lost.
  virtual std::string CaptureProblem() const = 0;
};

// Builds board number `index` (0 first) of the machine, attached to the PCI
// bus, the I/O bus and its interrupt line; its EEPROM contents come from the
// persistent store when saved there before. Its cable goes on `wire` and
// its frames into `capture`, both the caller's to open (the machine opens
// the description's segment and capture file through the network back
// ends; a rig hands in a wire of its own); null: no segment, no capture.
std::unique_ptr<LanBoard> CreateLanBoard(const BoardDescription& description, int index,
                                         vpc::DeviceContext& context, std::unique_ptr<Wire> wire,
                                         std::unique_ptr<Capture> capture);

}  // namespace lan_board
