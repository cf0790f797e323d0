#include "virtual_pc/machine/default_machine.h"

#include <filesystem>
#include <stdexcept>

#include "virtual_pc/files/crash_point.h"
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

std::string PrepareHardDisk(const std::string& stateDirectory) {
  const fs::path folder = fs::path(stateDirectory) / "drive_c";
  std::error_code error;
  if (fs::exists(fs::symlink_status(folder, error))) {
    // The disk is written through: it must be the user's own.
    if (const std::string problem = OwnFolderProblem(folder.string()); !problem.empty()) {
      throw std::runtime_error(problem);
    }
    return folder.string();
  }
  // Filled under another name first, so that a run killed meanwhile does not
  // leave a disk without its start-up files; a disk that could not be
  // filled whole (a full disk) is not kept.
  const fs::path fresh = fs::path(stateDirectory) / "drive_c.new";
  fs::remove_all(fresh, error);
  if (!fs::create_directory(fresh, error) || error) {
    throw std::runtime_error(fresh.string() + ": " + error.message());
  }
  try {
    WriteNewFile(fresh / "AUTOEXEC.BAT", kAutoexec);
    WriteNewFile(fresh / "CONFIG.SYS", kConfig);
    WriteNewFile(fresh / "COMMAND.COM", kInterpreter);
  } catch (const std::runtime_error&) {
    fs::remove_all(fresh, error);
    throw;
  }
  CrashPoint("disk.filled");
  fs::rename(fresh, folder, error);
  if (error) {
    const std::string problem = folder.string() + ": " + error.message();
    fs::remove_all(fresh, error);
    throw std::runtime_error(problem);
  }
  return folder.string();
}

}  // namespace vpc
