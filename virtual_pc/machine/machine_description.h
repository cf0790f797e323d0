// The machine description (the JSON file PARVO_MACHINE names) as a record,
// checked key by key.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "virtual_pc/lan_board/lan_board.h"

namespace vpc {

struct PortRange {
  uint16_t base = 0;
  uint32_t size = 0;
  // What the ports read, repeated over the range; empty: the machine's own
  // rule (PortRangeDevice::DefaultValue).
  std::vector<uint8_t> values;
};

struct MachineDescription {
  uint8_t videoMode = 3;
  bool pciBiosPresent = true;
  uint8_t pciMechanism = 0x01;
  std::vector<std::shared_ptr<const lan_board::BoardDescription>> boards;
  std::vector<PortRange> ioDevices;
  // Upper-case letter -> absolute folder. Empty: drive C is the state
  // directory's virtual hard disk.
  std::map<char, std::string> drives;
  std::string cwd = "C:\\";
  // "NAME=value", in order.
  std::vector<std::string> environment{"COMSPEC=C:\\COMMAND.COM", "PATH=C:\\"};
  uint32_t ticks = 0;
};

// Highest BIOS tick count: the count wraps to 0 at midnight.
constexpr uint32_t kTicksPerDay = 0x1800B0;

// Parses and checks a description. `name` is what messages call it (its
// file); relative drive folders and capture files count from
// `baseDirectory`. Throws
// DescriptionError with one line "NAME: KEY: PROBLEM".
MachineDescription ParseMachineDescription(const std::string& json, const std::string& name,
                                           const std::string& baseDirectory);

}  // namespace vpc
