/*
 * Writes whole buffers and new files, and tells whether a folder is fit to hold state. Both
 * OwnFolderProblem forms end in StatusProblem, where an empty string means no objection.
 */
#include "virtual_pc/files/own_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <stdexcept>

namespace vpc {

// One write may take only part: if 6 of 10 bytes go, the next starts 6 further on with 4 left. On
// false, errno still tells why.
bool WriteAll(int fd, const void* data, size_t size) {
  const auto* bytes = static_cast<const uint8_t*>(data);
  while (size > 0) {
    const ssize_t done = write(fd, bytes, size);
    if (done < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes += done;
    size -= static_cast<size_t>(done);
  }
  return true;
}

namespace {

std::string StatusProblem(const std::string& path, const struct stat& status) {
  if (!S_ISDIR(status.st_mode)) return path + ": is not a folder";
  if (status.st_uid != geteuid()) {
    return path + ": belongs to another user (uid " + std::to_string(status.st_uid) +
           "); the virtual PC's state must be in a folder of your own";
  }
  // Mode 0755 passes; 0775 is refused for its group write bit.
  if ((status.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
    return path + ": others can write to it; the virtual PC's state must be in a folder only "
                  "you can write to (chmod go-w)";
  }
  return "";
}

}  // namespace

std::string OwnFolderProblem(const std::string& path) {
  struct stat status {};
  if (stat(path.c_str(), &status) != 0) return path + ": " + std::strerror(errno);
  return StatusProblem(path, status);
}

std::string OwnFolderProblem(const std::string& path, int folderFd) {
  struct stat status {};
  // Examines the folder actually held open; the path serves only the message.
  if (fstat(folderFd, &status) != 0) return path + ": " + std::strerror(errno);
  return StatusProblem(path, status);
}

void WriteNewFile(const std::string& path, const std::string& bytes) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) throw std::runtime_error(path + ": cannot be made: " + std::strerror(errno));
  bool ok = WriteAll(fd, bytes.data(), bytes.size()) && fsync(fd) == 0;
  // Kept before close can change errno, so the first failure is the one reported.
  int error = errno;
  if (close(fd) != 0 && ok) {
    ok = false;
    error = errno;
  }
  if (!ok) {
    unlink(path.c_str());
    throw std::runtime_error(path + ": cannot be written: " + std::strerror(error));
  }
}

}  // namespace vpc
