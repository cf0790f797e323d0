#include "host/session/machine_selection.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include <nlohmann/json.hpp>

#include "host/session/install_layout.h"
#include "host/session/small_file.h"

#include "virtual_pc/files/fresh_file.h"
#include "virtual_pc/files/own_files.h"
#include "virtual_pc/machine/default_machine.h"

namespace host {
namespace {

namespace fs = std::filesystem;

// Copies the folder `source` (its plain files and folders; links are not
// followed) into the folder open as `into`, making each file afresh.
void CopyFolderInto(const fs::path& source, int into, const std::string& shown, int depth) {
  if (depth > 8) return;
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(source, error)) {
    const std::string name = entry.path().filename().string();
    const fs::file_status status = entry.symlink_status(error);
    if (fs::is_directory(status)) {
      if (mkdirat(into, name.c_str(), 0755) != 0) {
        throw vpc::DescriptionError("driver disk: " + shown + "/" + name + ": " + std::strerror(errno));
      }
      const int folder = openat(into, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      if (folder < 0) {
        throw vpc::DescriptionError("driver disk: " + shown + "/" + name + ": " + std::strerror(errno));
      }
      try {
        CopyFolderInto(entry.path(), folder, shown + "/" + name, depth + 1);
      } catch (...) {
        close(folder);
        throw;
      }
      close(folder);
    } else if (fs::is_regular_file(status)) {
      std::string text;
      std::string problem;
      if (!ReadSmallFile(entry.path().string(), "file of the driver disk", 8 << 20, &text,
                         &problem)) {
        throw vpc::DescriptionError("driver disk: " + problem);
      }
      try {
        vpc::WriteNewFileAt(into, name, shown + "/" + name, text, false);
      } catch (const std::runtime_error& e) {
        throw vpc::DescriptionError(std::string("driver disk: ") + e.what());
      }
    }
  }
  if (error) throw vpc::DescriptionError("driver disk: " + source.string() + ": " + error.message());
}

// The installed (or source tree's) driver disk, copied afresh into the state
// directory at each start, so that nothing a run does changes the original;
// made through the state directory's descriptor, never through a link.
std::string FreshDriverDisk(const std::string& stateDirectory, int stateFolderFd) {
  const fs::path source = fs::path(SharedDataFolder()) / "driver_disk";
  std::error_code error;
  if (!fs::is_directory(source, error)) {
    throw vpc::DescriptionError("driver disk: \"" + source.string() + "\" is not a folder");
  }
  const std::string copy = stateDirectory + "/drive_a";
  vpc::HeldFolder opened;
  int state = stateFolderFd;
  if (state < 0) {
    std::string problem;
    if (!opened.Open(stateDirectory, false, &problem)) throw vpc::DescriptionError(problem);
    state = opened.Descriptor();
  }
  vpc::RemoveTreeAt(state, "drive_a");
  if (mkdirat(state, "drive_a", 0755) != 0) {
    throw vpc::DescriptionError("driver disk: " + copy + ": " + std::strerror(errno));
  }
  const int folder = openat(state, "drive_a", O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (folder < 0) throw vpc::DescriptionError("driver disk: " + copy + ": " + std::strerror(errno));
  try {
    CopyFolderInto(source, folder, copy, 0);
  } catch (...) {
    close(folder);
    throw;
  }
  close(folder);
  return copy;
}

// PARVO_MACHINE names a file; a bare name that is no file here is one of
// the example descriptions that come with the programs ("two-boards" or
// "two-boards.json").
std::string DescriptionPath(const std::string& value) {
  std::error_code error;
  if (value.find('/') != std::string::npos || fs::exists(value, error)) return value;
  const fs::path examples = fs::path(SharedDataFolder()) / "examples";
  for (const std::string& name : {value, value + ".json"}) {
    if (fs::is_regular_file(examples / name, error)) return (examples / name).string();
  }
  return value;
}

}  // namespace

MachineSource SelectMachine(const char* programName, const std::string& chosen,
                            const std::string& stateDirectory, int stateFolderFd) {
  if (!chosen.empty()) {
    const std::string resolved = DescriptionPath(chosen);
    const char* path = resolved.c_str();
    std::string text;
    std::string problem;
    if (!ReadSmallFile(path, "machine description", kSmallFileLimit, &text, &problem)) {
      throw vpc::DescriptionError(problem);
    }
    if (text.empty()) throw vpc::DescriptionError(std::string(path) + ": the file is empty");
    return {text, path, fs::absolute(fs::path(path)).parent_path().string()};
  }
  if (programName != nullptr && std::strcmp(programName, "PARVOSET") == 0) {
    // The installer starts like a PC booted from the hard disk with the
    // driver disk in drive A, A: current.
    nlohmann::ordered_json description =
        nlohmann::ordered_json::parse(vpc::DefaultMachineDescription());
    description["drives"] = {{"A", FreshDriverDisk(stateDirectory, stateFolderFd)},
                             {"C", vpc::PrepareHardDisk(stateDirectory, stateFolderFd)}};
    description["cwd"] = "A:\\";
    return {description.dump(), kBuiltInMachineName, stateDirectory};
  }
  return {"", kBuiltInMachineName, stateDirectory};
}

std::unique_ptr<vpc::Machine> CreateMachine(const MachineSource& source,
                                            const std::string& stateDirectory,
                                            int stateFolderFd) {
  return vpc::Machine::Create(source.json, source.name, source.baseDirectory, stateDirectory,
                              stateFolderFd);
}

}  // namespace host
