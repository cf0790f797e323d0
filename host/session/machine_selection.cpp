#include "host/session/machine_selection.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>

#include <nlohmann/json.hpp>

#include "host/session/install_layout.h"
#include "host/session/small_file.h"

#include "virtual_pc/machine/default_machine.h"

namespace host {
namespace {

namespace fs = std::filesystem;

// The installed (or source tree's) driver disk, copied afresh into the state
// directory at each start, so that nothing a run does changes the original.
std::string FreshDriverDisk(const std::string& stateDirectory) {
  const fs::path source = fs::path(SharedDataFolder()) / "driver_disk";
  std::error_code error;
  if (!fs::is_directory(source, error)) {
    throw vpc::DescriptionError("driver disk: \"" + source.string() + "\" is not a folder");
  }
  const fs::path copy = fs::path(stateDirectory) / "drive_a";
  fs::remove_all(copy, error);
  fs::create_directories(copy, error);
  if (!error) {
    fs::copy(source, copy, fs::copy_options::recursive | fs::copy_options::overwrite_existing,
             error);
  }
  if (error) throw vpc::DescriptionError("driver disk: " + error.message());
  return copy.string();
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

MachineSource SelectMachine(const char* programName, const std::string& stateDirectory) {
  const char* variable = std::getenv("PARVO_MACHINE");
  if (variable != nullptr && *variable != '\0') {
    const std::string resolved = DescriptionPath(variable);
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
    description["drives"] = {{"A", FreshDriverDisk(stateDirectory)},
                             {"C", vpc::PrepareHardDisk(stateDirectory)}};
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
