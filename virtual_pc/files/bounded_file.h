// Reading a file that should be a small regular file (a key script, a
// machine description, a file of the state directory): its type is checked
// before it is opened for reading, so a FIFO never hangs the program and a
// device is never read (the null device aside, which reads as empty), and
// reading stops at a bound fitting what it holds.
#pragma once
#include <cstddef>
#include <optional>
#include <string>

namespace vpc {

struct BoundedFile {
  const char* what;   // what the file should be ("key script")
  size_t limit;       // the most it may hold, in bytes
  bool followLinks;   // false: a symbolic link is refused, not followed
};

// The whole file, or nullopt with a one-line *problem naming the path
// ("keys: is a FIFO, not a key script"). *missing (if given) tells a file
// that is not there from one that was refused.
std::optional<std::string> ReadBoundedFile(const std::string& path, const BoundedFile& kind,
                                           std::string* problem, bool* missing = nullptr);

// The same for `name` within the folder open as `folderFd` (never a link:
// the programs' own files there are never made as links). `shown` is what
// messages call the file.
std::optional<std::string> ReadBoundedFileAt(int folderFd, const std::string& name,
                                             const std::string& shown, const BoundedFile& kind,
                                             std::string* problem, bool* missing = nullptr);

// "1 MiB", "128 bytes": a bound as messages give it.
std::string SizeText(size_t bytes);

}  // namespace vpc
