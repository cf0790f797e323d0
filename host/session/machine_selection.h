// Which machine a program runs on: the description PARVO_MACHINE names (a
// file, or one of the installed examples by name), or the built-in one (for
// Parvoset with the driver disk in drive A).
#pragma once
#include <memory>
#include <string>

#include "virtual_pc/machine/machine.h"

namespace host {

// What messages call the machine when PARVO_MACHINE is unset.
inline constexpr const char* kBuiltInMachineName = "built-in machine";

// What a machine was built from, so that a child program can build the same.
struct MachineSource {
  std::string json;  // empty: the built-in machine
  std::string name;  // what messages call it
  std::string baseDirectory;
};

// The description PARVO_MACHINE names, or the built-in machine of the
// program. Throws vpc::DescriptionError with a one-line message.
MachineSource SelectMachine(const char* programName, const std::string& stateDirectory);

// `stateFolderFd`: the state directory as the program opened it (-1: opened
// by the machine).
std::unique_ptr<vpc::Machine> CreateMachine(const MachineSource& source,
                                            const std::string& stateDirectory,
                                            int stateFolderFd = -1);

}  // namespace host
