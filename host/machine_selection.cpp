#include "host/machine_selection.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>

#include <nlohmann/json.hpp>

#include "host/small_file.h"

#include "virtual_pc/machine/default_machine.h"

#ifndef PARVO_SOURCE_DIR
#define PARVO_SOURCE_DIR "."
#endif

namespace host {
namespace {

namespace fs = std::filesystem;

// The driver disk of the source tree, copied afresh into the state
// directory at each start, so that nothing a run does changes the original.
std::string FreshDriverDisk(const std::string& stateDirectory) {
  const fs::path source = fs::path(PARVO_SOURCE_DIR) / "driver_disk";
  const fs::path copy = fs::path(stateDirectory) / "drive_a";
  std::error_code error;
  fs::remove_all(copy, error);
  fs::create_directories(copy, error);
  if (fs::is_directory(source, error)) {
    fs::copy(source, copy, fs::copy_options::recursive | fs::copy_options::overwrite_existing,
             error);
  }
  if (error) throw vpc::DescriptionError("driver disk: " + error.message());
  return copy.string();
}

}  // namespace

MachineSource SelectMachine(const char* programName, const std::string& stateDirectory) {
  const char* path = std::getenv("PARVO_MACHINE");
  if (path != nullptr && *path != '\0') {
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
    return {description.dump(), "built-in machine", stateDirectory};
  }
  return {"", "built-in machine", stateDirectory};
}

std::unique_ptr<vpc::Machine> CreateMachine(const MachineSource& source,
                                            const std::string& stateDirectory) {
  return vpc::Machine::Create(source.json, source.name, source.baseDirectory, stateDirectory);
}

}  // namespace host
