#include "virtual_pc/files/bounded_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

namespace vpc {
namespace {

// What a file that is not a regular one is, as the refusal names it.
const char* KindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "a directory";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISSOCK(mode)) return "a socket";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  if (S_ISLNK(mode)) return "a symbolic link";
  return nullptr;
}

}  // namespace

std::string SizeText(size_t bytes) {
  if (bytes >= (1 << 20) && bytes % (1 << 20) == 0) return std::to_string(bytes >> 20) + " MiB";
  if (bytes >= 1024 && bytes % 1024 == 0) return std::to_string(bytes >> 10) + " KiB";
  return std::to_string(bytes) + " bytes";
}

namespace {

std::optional<std::string> ReadBounded(int folderFd, const std::string& path,
                                       const std::string& shown, const BoundedFile& kind,
                                       std::string* problem, bool* missing) {
  if (missing != nullptr) *missing = false;
  auto cannot = [&](int error) {
    if (missing != nullptr) *missing = error == ENOENT;
    *problem = shown + ": cannot be read: " + std::strerror(error);
    return std::nullopt;
  };
  auto refuse = [&](const struct stat& status) -> std::optional<std::string> {
    const char* kindOf = KindOf(status.st_mode);
    *problem = shown + ": is " + (kindOf != nullptr ? kindOf : "not a regular file") + ", not a " +
               kind.what;
    return std::nullopt;
  };
  auto tooLarge = [&]() -> std::optional<std::string> {
    *problem = shown + ": larger than " + SizeText(kind.limit) + ", too large for a " + kind.what;
    return std::nullopt;
  };
  // Looked at before it is opened: opening a FIFO waits for a writer, and
  // opening a device may do something.
  struct stat before {};
  if (fstatat(folderFd, path.c_str(), &before, kind.followLinks ? 0 : AT_SYMLINK_NOFOLLOW) != 0) {
    return cannot(errno);
  }
  // The null device is the one device taken: it reads as an empty file
  // (PARVO_KEYS=/dev/null, a script of no keys).
  if (S_ISCHR(before.st_mode) && before.st_rdev == makedev(1, 3)) return std::string();
  if (!S_ISREG(before.st_mode)) return refuse(before);
  if (static_cast<uintmax_t>(before.st_size) > kind.limit) return tooLarge();
  // Non-blocking and checked again, in case the name was changed in between.
  const int fd = openat(folderFd, path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY |
                                        (kind.followLinks ? 0 : O_NOFOLLOW));
  if (fd < 0) return cannot(errno);
  struct stat opened {};
  if (fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
    close(fd);
    return refuse(opened);
  }
  std::string text;
  char buffer[16384];
  for (;;) {
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      const int error = errno;
      close(fd);
      return cannot(error);
    }
    if (got == 0) break;
    // A file that grows while it is read is held to the same bound.
    if (static_cast<size_t>(got) > kind.limit - text.size()) {
      close(fd);
      return tooLarge();
    }
    text.append(buffer, static_cast<size_t>(got));
  }
  close(fd);
  return text;
}

}  // namespace

std::optional<std::string> ReadBoundedFile(const std::string& path, const BoundedFile& kind,
                                           std::string* problem, bool* missing) {
  return ReadBounded(AT_FDCWD, path, path, kind, problem, missing);
}

std::optional<std::string> ReadBoundedFileAt(int folderFd, const std::string& name,
                                             const std::string& shown, const BoundedFile& kind,
                                             std::string* problem, bool* missing) {
  BoundedFile noLinks = kind;
  noLinks.followLinks = false;
  return ReadBounded(folderFd, name, shown, noLinks, problem, missing);
}

}  // namespace vpc
