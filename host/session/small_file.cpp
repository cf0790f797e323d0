/*
 * Passes the bounded read on to vpc::ReadBoundedFile and turns its optional result into a bool.
 */
#include "host/session/small_file.h"

#include <optional>

#include "virtual_pc/files/bounded_file.h"

namespace host {

bool ReadSmallFile(const std::string& path, const char* what, size_t limit, std::string* text,
                   std::string* problem) {
  std::optional<std::string> read =
      vpc::ReadBoundedFile(path, vpc::BoundedFile{what, limit, true}, problem);
  // Returns before *text is touched, so it keeps its old content.
  if (!read) return false;
  *text = std::move(*read);
  return true;
}

}  // namespace host
