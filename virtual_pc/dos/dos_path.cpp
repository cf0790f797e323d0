/*
 * Splits a DOS path string into drive, root flag and components in one left-to-right pass, without
 * consulting any file system. Names are kept as written, so case, "." and wildcards pass through
 * unchanged. Joining goes the other way for directory lists and adds neither drive nor leading
 * backslash.
 */
#include "virtual_pc/dos/dos_path.h"

#include <cstring>

#include "platform/dos_files.h"

namespace vpc {
namespace {
bool IsSeparator(char c) { return c == '\\' || c == '/'; }
bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
}  // namespace

uint16_t ParseDosPath(const char* path, ParsedPath* out) {
  *out = ParsedPath{};
  if (path == nullptr) return platform::kDosPathNotFound;
  size_t length = std::strlen(path);
  if (length == 0 || length > kMaxDosPathLength) return platform::kDosPathNotFound;

  const char* at = path;
  if (length >= 2 && path[1] == ':') {
    if (!IsLetter(path[0])) return platform::kDosInvalidDrive;
    // Setting bit 0x20 folds the case: 'C' and 'c' both become 'c', which gives drive 2.
    out->drive = (path[0] | 0x20) - 'a';
    at += 2;
  }
  if (IsSeparator(*at)) {
    out->fromRoot = true;
    ++at;
  }
  // Components up to the end; one trailing separator is allowed ("C:\SUB\"),
  // an empty component anywhere else ("\\host", "A\\B") is not a path.
  while (*at != '\0') {
    const char* end = at;
    while (*end != '\0' && !IsSeparator(*end)) ++end;
    if (end == at) return platform::kDosPathNotFound;
    out->components.emplace_back(at, end);
    // Recomputed for each component, so the last one decides: "SUB\" leaves it true, "SUB\A"
    // false.
    out->trailingSeparator = *end != '\0' && end[1] == '\0';
    at = *end == '\0' ? end : end + 1;
  }
  return platform::kDosOk;
}

std::string JoinDirectory(const DosDirectory& directory) {
  std::string joined;
  for (const std::string& component : directory) {
    if (!joined.empty()) joined += '\\';
    joined += component;
  }
  return joined;
}

}  // namespace vpc
