/*
 * Builds, tests and compares DOS path texts. For a comparison, both paths are reduced to a drive
 * and a list of upper-case components, with the drive's current directory walked first when the
 * path is relative. Nothing is kept between calls.
 */
#include "installer/dos/dos_path.h"

#include <cctype>
#include <vector>

#include "platform/platform.h"

namespace parvoset {
namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// Appends the components of a path text to a directory being walked.
void Walk(const char* text, std::vector<std::string>* components) {
  std::string part;
  for (const char* c = text;; ++c) {
    if (*c != '\0' && !IsSeparator(*c)) {
      part += static_cast<char>(std::toupper(static_cast<unsigned char>(*c)));
      continue;
    }
    // ".." at the root stays at the root. Empty parts, from doubled or leading separators, and "."
    // add nothing.
    if (part == "..") {
      if (!components->empty()) components->pop_back();
    } else if (!part.empty() && part != ".") {
      components->push_back(part);
    }
    part.clear();
    if (*c == '\0') return;
  }
}

// The path with its drive and every directory from the root, or empty when
// the drive's current directory cannot be had.
std::string WholeDosPath(const char* path) {
  platform::DosFiles& dos = platform::GetDosFiles();
  uint8_t drive = dos.GetCurrentDrive();
  if (path[0] != '\0' && path[1] == ':') {
    drive = static_cast<uint8_t>(std::toupper(static_cast<unsigned char>(path[0])) - 'A');
    path += 2;
  }
  std::vector<std::string> components;
  // Without a leading separator the path starts from the drive's current directory: with
  // C:\DOS\NET current, "..\a.txt" becomes "C:\DOS\A.TXT".
  if (!IsSeparator(path[0])) {
    char current[64] = {};
    // drive counts from 0 for A: here, while this call counts from 1 and takes 0 as the current
    // drive.
    if (dos.GetCurrentDirectory(static_cast<uint8_t>(drive + 1), current) != platform::kDosOk) {
      return std::string();
    }
    Walk(current, &components);
  }
  Walk(path, &components);
  std::string whole(1, static_cast<char>('A' + drive));
  whole += ':';
  for (const std::string& component : components) whole += "\\" + component;
  return whole;
}

}  // namespace

std::string JoinDosPath(const char* dir, const char* name) {
  std::string path = dir;
  // A bare "C:" gets no backslash, since "C:\name" would mean the root rather than the drive's
  // current directory.
  if (path.empty() || (path.back() != '\\' && path.back() != ':')) path += '\\';
  path += name;
  return path;
}

bool FileExists(const char* path) {
  // The directory attribute is left out, so a directory of that name does not count as a file.
  constexpr uint8_t kAnyFileAttributes = platform::kAttrReadOnly | platform::kAttrHidden |
                                         platform::kAttrSystem | platform::kAttrArchive;
  platform::FindData found{};
  return platform::GetDosFiles().FindFirst(path, kAnyFileAttributes, &found) ==
         platform::kDosOk;
}

bool SameDosFile(const char* first, const char* second) {
  const std::string a = WholeDosPath(first);
  // Two paths that both fail come back empty and would compare equal without the first test.
  return !a.empty() && a == WholeDosPath(second);
}

}  // namespace parvoset
