#include "virtual_pc/machine/default_machine.h"

#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "virtual_pc/core/crash_point.h"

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

void WriteNew(const fs::path& path, const char* text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
  if (!out) throw std::runtime_error(path.string() + ": cannot be written");
}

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
  if (fs::is_directory(folder, error)) return folder.string();
  // Filled under another name first, so that a run killed meanwhile does not
  // leave a disk without its start-up files.
  const fs::path fresh = fs::path(stateDirectory) / "drive_c.new";
  fs::remove_all(fresh, error);
  fs::create_directories(fresh, error);
  if (error) throw std::runtime_error(fresh.string() + ": " + error.message());
  WriteNew(fresh / "AUTOEXEC.BAT", kAutoexec);
  WriteNew(fresh / "CONFIG.SYS", kConfig);
  WriteNew(fresh / "COMMAND.COM", kInterpreter);
  CrashPoint("disk.filled");
  fs::rename(fresh, folder, error);
  if (error) throw std::runtime_error(folder.string() + ": " + error.message());
  return folder.string();
}

}  // namespace vpc
