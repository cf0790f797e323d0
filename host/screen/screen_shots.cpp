#include "host/screen/screen_shots.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <climits>
#include <filesystem>

#include "host/screen/png_file.h"
#include "host/screen/screen_picture.h"

namespace host {

bool ScreenShots::Open(const std::string& folder, std::string* problem) {
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (!std::filesystem::is_directory(folder, error)) {
    *problem = folder + ": cannot make the folder for the pictures (PARVO_SHOTS)";
    return false;
  }
  // Held from now on: a picture goes into this folder even when its name is
  // swapped for a link meanwhile.
  if (!held_.Open(folder, true, problem)) return false;
  folder_ = folder;
  return true;
}

bool ScreenShots::UsableName(const std::string& name) {
  // A file name of its own within the longest a folder entry may be, with
  // ".png.new", the name the picture is written under before it is renamed.
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
         name.size() + 8 <= NAME_MAX;
}

std::string ScreenShots::PathOf(const std::string& name) const {
  return folder_ + "/" + name + ".png";
}

std::string ScreenShots::FreeName(const std::string& prefix) const {
  for (int n = 1;; ++n) {
    const std::string name = prefix + "-" + std::to_string(n);
    struct stat there {};
    if (fstatat(held_.Descriptor(), (name + ".png").c_str(), &there, AT_SYMLINK_NOFOLLOW) != 0) {
      return name;
    }
  }
}

bool ScreenShots::Write(const std::string& name, const uint8_t* cells, bool monochrome,
                        std::string* problem) const {
  return WritePng(held_, name + ".png", DrawScreen(cells, monochrome, BuiltInFont()), problem);
}

}  // namespace host
