// The machine description (PARVO_MACHINE) as a user might get it from
// anywhere: any text is either a description or one clean line
// "NAME: ..." naming the problem, never another exception or a crash.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <string>

#include "fuzz/fuzz_support.h"
#include "virtual_pc/description/description_error.h"
#include "virtual_pc/machine/machine_description.h"

namespace {

// Relative drive folders count from here; the folder exists and is empty.
const std::string& BaseFolder() {
  static const std::string folder = [] {
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / "parvo-fuzz-description";
    std::filesystem::create_directories(path / "disk");
    return path.string();
  }();
  return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string json(reinterpret_cast<const char*>(data), size);
  try {
    const vpc::MachineDescription d = vpc::ParseMachineDescription(json, "m.json", BaseFolder());
    fuzz::Expect(d.videoMode <= 0x13, "video mode out of range accepted");
    fuzz::Expect(d.ticks < vpc::kTicksPerDay, "ticks out of range accepted");
    for (const vpc::PortRange& r : d.ioDevices) {
      fuzz::Expect(r.base >= 0x100 && r.size >= 1 && r.base + r.size <= 0x10000,
                   "an I/O range off the bus accepted");
    }
    for (const auto& [letter, folder] : d.drives) {
      fuzz::Expect(letter >= 'A' && letter <= 'Z', "a drive that is not a letter accepted");
      fuzz::Expect(!folder.empty() && folder[0] == '/', "a drive folder that is not absolute");
    }
  } catch (const vpc::DescriptionError& e) {
    const std::string message = e.what();
    fuzz::Expect(message.rfind("m.json: ", 0) == 0, "message without the file: " + message);
    fuzz::Expect(fuzz::IsOneCleanLine(message), "message not one clean line");
  } catch (const std::exception& e) {
    fuzz::Finding(std::string("an exception other than DescriptionError: ") + e.what());
  }
  return 0;
}
