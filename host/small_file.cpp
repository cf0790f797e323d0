/*
 * Reads a file into a string chunk by chunk, counting the bytes as they arrive instead of relying
 * on a reported size, and words each failure as a message that starts with the path.
 */
#include "host/small_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace host {
namespace {

std::string SizeText(size_t bytes) {
  // Only exact multiples get a larger unit, so the limit is never rounded: 1048576 gives "1 MiB",
  // 1536 gives "1536 bytes".
  if (bytes >= (1 << 20) && bytes % (1 << 20) == 0) return std::to_string(bytes >> 20) + " MiB";
  if (bytes >= 1024 && bytes % 1024 == 0) return std::to_string(bytes >> 10) + " KiB";
  return std::to_string(bytes) + " bytes";
}

}  // namespace

bool ReadSmallFile(const std::string& path, const char* what, size_t limit, std::string* text,
                   std::string* problem) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    *problem = path + ": cannot be read: " + std::strerror(errno);
    return false;
  }
  struct stat status {};
  if (fstat(fd, &status) == 0 && S_ISDIR(status.st_mode)) {
    close(fd);
    *problem = path + ": is a directory, not a " + what;
    return false;
  }
  text->clear();
  char buffer[16384];
  for (;;) {
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      // Saved first, because close() may change errno.
      const int error = errno;
      close(fd);
      *problem = path + ": cannot be read: " + std::strerror(error);
      return false;
    }
    if (got == 0) break;
    // Tested before the append, so *text never outgrows the limit; exactly `limit` bytes still
    // pass.
    if (text->size() + static_cast<size_t>(got) > limit) {
      close(fd);
      *problem = path + ": larger than " + SizeText(limit) + ", too large for a " + what;
      return false;
    }
    text->append(buffer, static_cast<size_t>(got));
  }
  close(fd);
  return true;
}

}  // namespace host
