// The PCI LAN board model: a DP8390-style controller with a 93C46 serial
// EEPROM behind a PCI function, and its cable.
//
// The board occupies 32 I/O ports at its base address register: registers
// 00h-0Fh of the page CR selects, the remote-DMA data port at 10h (8, 16
// and 32 bits) and the reset port at 1Fh. Its EEPROM contents are kept in
// the persistent store under "board<index>.eeprom"; its power-on state goes
// into a snapshot under "board<index>.pci", ".nic", ".eeprom_chip",
// ".memory" and, with a capture file, ".capture".
#pragma once
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "virtual_pc/core/device_context.h"
#include "virtual_pc/core/snapshot.h"
#include "virtual_pc/lan_board/board_description.h"
#include "virtual_pc/lan_board/wire.h"

namespace lan_board {

// Parses one entry of the machine description's "boards" list. `where` names
// it in messages (e.g. "machine.json: boards[1]"); a bad entry throws
// vpc::DescriptionError naming the key and the problem. A relative capture
// file counts from `baseDirectory` (the description's folder; empty: the
// working directory).
std::shared_ptr<const BoardDescription> ParseBoardDescription(
    const nlohmann::json& entry, const std::string& where, const std::string& baseDirectory = "");

// What the machine holds of a board: it lives on its buses and clock and
// answers through them; the machine only hands its state on to a child.
class LanBoard : public vpc::SnapshotPart {
 public:
  ~LanBoard() override = default;
  // Whether the board is on its segment now: the controller runs with its
  // cable in the path and the cable goes to a segment. Other stations'
  // frames then arrive in host time.
  virtual bool LiveOnWire() const = 0;
  // Empty while the board's capture (if any) holds every frame so far; else
  // one line saying what it lost.
  virtual std::string CaptureProblem() const = 0;
};

// Builds board number `index` (0 first) of the machine, attached to the PCI
// bus, the I/O bus and its interrupt line; its EEPROM contents come from the
// persistent store when saved there before.
std::unique_ptr<LanBoard> CreateLanBoard(const BoardDescription& description,
                                         int index, vpc::DeviceContext& context);

// The same board with its cable on a wire the caller provides in place of
// the description's segment (a wire that feeds it arbitrary frames, for
// the fuzz targets); null: no segment.
std::unique_ptr<LanBoard> CreateLanBoardOnWire(const BoardDescription& description, int index,
                                               vpc::DeviceContext& context,
                                               std::unique_ptr<Wire> wire);

}  // namespace lan_board
