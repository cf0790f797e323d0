// The built-in machine a new user gets, and the virtual hard disk it boots
// from.
#pragma once
#include <string>

namespace vpc {

// The description of the built-in machine: video mode 3, a PCI BIOS with
// mechanism 1, one healthy LAN board where a PCI BIOS would have put it,
// drive C as the state directory's virtual hard disk.
std::string DefaultMachineDescription();

// The folder of the virtual hard disk in a state directory, created with a
// small autoexec.bat, config.sys and the interpreter's placeholder the first
// time, everything reached through the state directory's descriptor
// (`stateFolderFd`, or opened here when -1). Throws std::runtime_error when
// it cannot be made, or when the one there is a link or not the user's
// alone.
std::string PrepareHardDisk(const std::string& stateDirectory, int stateFolderFd = -1);

}  // namespace vpc
