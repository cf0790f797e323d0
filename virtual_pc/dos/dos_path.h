// The syntax of a DOS path: an optional drive, a leading separator for a path
// from the root, components separated by "\" or "/". Meaning (current
// directory, ".", "..", names) is given by the resolver.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace vpc {

// The components of a directory below a drive's root, each an upper case
// 8.3 name.
using DosDirectory = std::vector<std::string>;

struct ParsedPath {
  int drive = -1;  // 0 = A; -1: none given
  bool fromRoot = false;
  std::vector<std::string> components;  // as written, "." and ".." included
  bool trailingSeparator = false;        // "C:\SUB\": nothing after the last
};

// The longest path DOS accepts, without its terminator.
constexpr size_t kMaxDosPathLength = 127;
// The longest current directory (without drive and leading backslash) that
// fits in the 64-byte buffer of function 47h.
constexpr size_t kMaxDirectoryLength = 63;

// kDosOk, kDosPathNotFound (empty or over-long path, empty component as in
// "\\host\share") or kDosInvalidDrive (a drive that is not a letter).
uint16_t ParseDosPath(const char* path, ParsedPath* out);

// "NETCFG\SUB" for {"NETCFG", "SUB"}.
std::string JoinDirectory(const DosDirectory& directory);

}  // namespace vpc
