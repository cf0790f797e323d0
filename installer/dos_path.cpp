/*
 * Joins a directory and a name into one DOS path, and asks DOS's file search whether a file
 * exists.
 */
#include "installer/dos_path.h"

#include "platform/platform.h"

namespace parvoset {

std::string JoinDosPath(const char* dir, const char* name) {
  std::string path = dir;
  // "C:" stays relative to the drive's current directory: "C:" and "A.TXT" give "C:A.TXT".
  if (path.empty() || (path.back() != '\\' && path.back() != ':')) path += '\\';
  path += name;
  return path;
}

bool FileExists(const char* path) {
  constexpr uint8_t kAnyFileAttributes = platform::kAttrReadOnly | platform::kAttrHidden |
                                         platform::kAttrSystem | platform::kAttrArchive;
  platform::FindData found{};
  return platform::GetDosFiles().FindFirst(path, kAnyFileAttributes, &found) ==
         platform::kDosOk;
}

}  // namespace parvoset
