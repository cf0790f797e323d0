// Reading a file of outside input that is expected to be small (a key
// script, a machine description): never more than a limit, and only a
// regular file (vpc::ReadBoundedFile).
#pragma once
#include <cstddef>
#include <string>

namespace host {

// Both files are text a person writes; a megabyte is far more than either
// ever needs, and reading stops there (PARVO_KEYS=/dev/zero ends at once).
constexpr size_t kSmallFileLimit = 1 << 20;

// The whole file into *text. False with a one-line *problem naming the file
// ("keys: is a FIFO, not a key script") when it cannot be read, is not a
// regular file, or holds more than `limit` bytes; `what` names what the file
// should have been.
bool ReadSmallFile(const std::string& path, const char* what, size_t limit, std::string* text,
                   std::string* problem);

}  // namespace host
