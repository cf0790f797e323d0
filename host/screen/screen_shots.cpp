#include "host/screen/screen_shots.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <climits>
#include <filesystem>

#include "host/screen/png_file.h"
#include "host/screen/screen_picture.h"

namespace host {

namespace {

std::string CannotMake(const std::string& folder) {
  return folder + ": cannot make the folder for the pictures (PARVO_SHOTS)";
}

}  // namespace

bool ScreenShots::Open(const std::string& folder, std::string* problem) {
  // The nearest part of the path that is there must be a folder.
  std::error_code error;
  std::filesystem::path there = std::filesystem::absolute(folder, error).lexically_normal();
  while (!std::filesystem::exists(std::filesystem::symlink_status(there, error)) &&
         there.has_parent_path() && there.parent_path() != there) {
    there = there.parent_path();
  }
  if (!std::filesystem::is_directory(there, error)) {
    *problem = CannotMake(folder);
    return false;
  }
  folder_ = folder;
  made_ = false;
  // Held from now on when it is there already: a picture goes into this
  // folder even when its name is swapped for a link meanwhile.
  std::string ignored;
  if (std::filesystem::is_directory(folder, error)) made_ = held_.Open(folder, true, &ignored);
  return true;
}

bool ScreenShots::MakeFolder(std::string* problem) const {
  if (made_) return true;
  std::error_code error;
  std::filesystem::create_directories(folder_, error);
  if (!std::filesystem::is_directory(folder_, error)) {
    *problem = CannotMake(folder_);
    return false;
  }
  if (!held_.Open(folder_, true, problem)) return false;
  made_ = true;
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
  return MakeFolder(problem) &&
         WritePng(held_, name + ".png", DrawScreen(cells, monochrome, BuiltInFont()), problem);
}

}  // namespace host
