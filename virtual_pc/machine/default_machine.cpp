#include "virtual_pc/machine/default_machine.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#include "virtual_pc/files/crash_point.h"
#include "virtual_pc/files/fresh_file.h"
#include "virtual_pc/files/own_files.h"

namespace vpc {
namespace {

namespace fs = std::filesystem;

constexpr const char* kAutoexec =
    "@ECHO OFF\r\n"
    "PROMPT $P$G\r\n"
    "PATH C:\\\r\n"
    "SET TEMP=C:\\\r\n";

constexpr const char* kConfig =
    "FILES=30\r\n"
    "BUFFERS=20\r\n"
    "LASTDRIVE=E\r\n";

// COMSPEC names C:\COMMAND.COM; the interpreter itself is part of the
// virtual PC, so the file only has to be there.
constexpr const char* kInterpreter =
    "This virtual PC's command interpreter is built into the machine.\r\n"
    "This file only stands where COMSPEC points.\r\n";

}  // namespace

std::string DefaultMachineDescription() {
  return R"({
  "video_mode": 3,
  "pci_bios": {"present": true, "mechanism": 1},
  "boards": [{"io_base": "0x6100", "irq": 11}],
  "cwd": "C:\\",
  "env": {"COMSPEC": "C:\\COMMAND.COM", "PATH": "C:\\"},
  "ticks": 0
})";
}

std::string PrepareHardDisk(const std::string& stateDirectory, int stateFolderFd) {
  // Everything relative to the state directory's descriptor, never through
  // a link.
  HeldFolder opened;
  int state = stateFolderFd;
  if (state < 0) {
    std::string problem;
    if (!opened.Open(stateDirectory, false, &problem)) throw std::runtime_error(problem);
    state = opened.Descriptor();
  }
  const std::string folder = stateDirectory + "/drive_c";
  struct stat there {};
  if (fstatat(state, "drive_c", &there, AT_SYMLINK_NOFOLLOW) == 0) {
    // The disk is written through: it must be the user's own, and a folder
    // of the state directory's, not a link to one elsewhere.
    const int disk = openat(state, "drive_c", O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (disk < 0) {
      throw std::runtime_error(folder + (S_ISLNK(there.st_mode) ? ": is a symbolic link, not a folder"
                                                                : ": is not a folder"));
    }
    const std::string problem = OwnFolderProblem(folder, disk);
    close(disk);
    if (!problem.empty()) throw std::runtime_error(problem);
    return folder;
  }
  // Filled under another name first, so that a run killed meanwhile does not
  // leave a disk without its start-up files; a disk that could not be
  // filled whole (a full disk) is not kept.
  const std::string fresh = stateDirectory + "/drive_c.new";
  RemoveTreeAt(state, "drive_c.new");
  if (mkdirat(state, "drive_c.new", 0755) != 0) {
    throw std::runtime_error(fresh + ": " + std::strerror(errno));
  }
  const int freshFd = openat(state, "drive_c.new", O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (freshFd < 0) throw std::runtime_error(fresh + ": " + std::strerror(errno));
  try {
    WriteNewFileAt(freshFd, "AUTOEXEC.BAT", fresh + "/AUTOEXEC.BAT", kAutoexec);
    WriteNewFileAt(freshFd, "CONFIG.SYS", fresh + "/CONFIG.SYS", kConfig);
    WriteNewFileAt(freshFd, "COMMAND.COM", fresh + "/COMMAND.COM", kInterpreter);
  } catch (const std::runtime_error&) {
    close(freshFd);
    RemoveTreeAt(state, "drive_c.new");
    throw;
  }
  close(freshFd);
  CrashPoint("disk.filled");
  if (renameat(state, "drive_c.new", state, "drive_c") != 0) {
    const std::string problem = folder + ": " + std::strerror(errno);
    RemoveTreeAt(state, "drive_c.new");
    throw std::runtime_error(problem);
  }
  fsync(state);
  return folder;
}

}  // namespace vpc
