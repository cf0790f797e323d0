// One board's entry in the machine description: where the system put it,
// what its EEPROM holds when new, its cable and wire, and the faults built
// into it for the fault lab.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace lan_board {

enum class CableState { kOk, kNone, kCollisions };

enum class EepromFault { kNone, kAbsent, kDataOutLow, kNoWrite };

struct RegisterBitFault {
  uint8_t page;    // 0-3
  uint8_t offset;  // 00h-0Fh
  uint8_t mask;    // these bits always read 0
};

struct RamBitFault {
  uint16_t address;  // buffer address 0000h-7FFFh
  uint8_t mask;      // these bits always read 0
};

struct WireFault {
  uint32_t dropEvery = 0;    // every Nth frame sent is lost (0: none)
  uint32_t damageEvery = 0;  // every Nth frame sent has a data byte changed
  bool damageOdd = false;    // that byte at an odd offset (else even) from 16
};

// Transmissions that go wrong on the cable (counted from power-on, every
// transmission with the cable in the path).
struct TransmitFault {
  uint32_t failEvery = 0;  // every Nth is aborted after 16 collisions (0: none)
  uint32_t stallAt = 0;    // the Nth never ends: TXP stays set (0: none)
};

struct BoardFaults {
  EepromFault eeprom = EepromFault::kNone;
  bool resetNever = false;
  std::optional<RegisterBitFault> stuckBit;
  std::optional<RamBitFault> ramBit;
  bool crcBroken = false;
  bool addressFilterBroken = false;
  WireFault wire;
  TransmitFault transmit;
};

struct BoardDescription {
  uint16_t ioBase = 0;   // base address register 0 as the system assigned it
  uint8_t irq = 0xFF;    // Interrupt Line as assigned; FFh: none
  // Node ID given in the description; a board without one gets one from its
  // index (see DefaultNodeId).
  std::optional<std::array<uint8_t, 6>> nodeId;
  // The first EEPROM words given in the description (up to 64); the rest of
  // a new EEPROM is laid out by NewEepromWords.
  std::vector<uint16_t> eepromWords;
  CableState cable = CableState::kOk;
  std::string segment;  // libvdeplug URL; empty: not attached to a wire
  std::string capture;  // absolute path of the pcap file; empty: no capture
  BoardFaults faults;
};

// How the host judges the two keys that name things outside the board: the
// segment's URL and a capture file already there. They come from the
// network back ends (network/host_checks.h), which the board's library
// does not link; a check left null takes the key as given (rigs whose
// boards have no segment and no capture). Each returns false with a
// one-line *problem.
struct BoardHostChecks {
  bool (*segmentUrl)(const std::string& url, std::string* problem) = nullptr;
  bool (*captureFile)(const std::string& path, std::string* problem) = nullptr;
};

// Throws vpc::DescriptionError naming `where`, the key and the problem. A
// relative capture path counts from `baseDirectory`.
BoardDescription ParseBoardEntry(const nlohmann::json& entry, const std::string& where,
                                 const std::string& baseDirectory,
                                 const BoardHostChecks& checks);

// A locally administered address, distinct per board index, for boards
// whose description gives none.
std::array<uint8_t, 6> DefaultNodeId(int index);

// The words a board's EEPROM holds before anything was ever saved: the words
// the description gives, then (where it gives none) configuration word 0000h,
// the node ID in words 1-3 low byte first, and erased cells (FFFFh).
std::array<uint16_t, 64> NewEepromWords(const BoardDescription& description, int index);

}  // namespace lan_board
