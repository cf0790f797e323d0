#include "installer/dos_path.h"

#include "platform/platform.h"

namespace parvoset {

std::string JoinDosPath(const char* dir, const char* name) {
  std::string path = dir;
  if (path.empty() || (path.back() != '\\' && path.back() != ':')) path += '\\';
  path += name;
  return path;
}

bool FileReadable(const char* path) {
  platform::DosFiles& dos = platform::GetDosFiles();
  platform::DosHandle handle = 0;
  if (dos.Open(path, platform::kOpenRead, &handle) != platform::kDosOk) {
    return false;
  }
  dos.Close(handle);
  return true;
}

}  // namespace parvoset
