/*
 * Stores each key's bytes in a file of its own within one directory. Saving writes a temporary
 * file, syncs it and renames it over the old one, so a reader finds either the old contents or the
 * new, not a mixture. CrashPoint is called with a name after the main steps of a save.
 */
#include "virtual_pc/core/file_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "virtual_pc/core/crash_point.h"

namespace vpc {
namespace {

// One write may take only part of the data, so the loop goes on from where it stopped, and a call
// interrupted by a signal is repeated.
bool WriteAll(int fd, const uint8_t* data, size_t size) {
  while (size > 0) {
    const ssize_t done = write(fd, data, size);
    if (done < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += done;
    size -= static_cast<size_t>(done);
  }
  return true;
}

std::string SafeName(const std::string& key) {
  // Keys are chosen by the machine's parts; anything but plain characters is
  // written in hexadecimal so that no key can name a path.
  std::string name;
  // The unsigned type keeps c >> 4 within 0 to 15 for bytes above 7Fh. A slash becomes %2f, so
  // "a/b" is stored as "a%2fb".
  for (unsigned char c : key) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
        c == '_' || c == '-') {
      name += static_cast<char>(c);
    } else {
      static const char* hex = "0123456789abcdef";
      name += '%';
      name += hex[c >> 4];
      name += hex[c & 15];
    }
  }
  if (name.empty() || name[0] == '.') name = "%" + name;
  return name;
}

}  // namespace

FileStore::FileStore(std::string directory) : directory_(std::move(directory)) {}

std::string FileStore::PathFor(const std::string& key) const {
  return directory_ + "/" + SafeName(key) + ".bin";
}

// A file that cannot be opened or read gives nullopt, while an empty file gives an empty vector.
std::optional<std::vector<uint8_t>> FileStore::Load(const std::string& key) {
  const int fd = open(PathFor(key).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::vector<uint8_t> data;
  uint8_t buffer[8192];
  for (;;) {
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      close(fd);
      if (got < 0) return std::nullopt;
      return data;
    }
    data.insert(data.end(), buffer, buffer + got);
  }
}

void FileStore::Save(const std::string& key, const std::vector<uint8_t>& data) {
  const std::string path = PathFor(key);
  const std::string temporary = path + ".new";
  const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    throw std::runtime_error(temporary + ": " + std::strerror(errno));
  }
  CrashPoint("store.opened");
  const size_t half = data.size() / 2;
  bool ok = WriteAll(fd, data.data(), half);
  if (ok && midwayHook) midwayHook();
  CrashPoint("store.half");
  ok = ok && WriteAll(fd, data.data() + half, data.size() - half);
  CrashPoint("store.written");
  // The data must reach the disk before the rename makes it current.
  ok = ok && fsync(fd) == 0;
  // Kept now because close may overwrite errno.
  const int savedErrno = errno;
  // The close comes first in the expression so that the descriptor is released even after a failed
  // write.
  ok = (close(fd) == 0) && ok;
  if (ok) CrashPoint("store.synced");
  if (!ok || rename(temporary.c_str(), path.c_str()) != 0) {
    const std::string reason = std::strerror(ok ? errno : savedErrno);
    unlink(temporary.c_str());
    throw std::runtime_error(path + ": " + reason);
  }
  CrashPoint("store.renamed");
  // Syncing the directory makes the rename itself durable; a failure here is not reported, as the
  // new file is already in place.
  const int dir = open(directory_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    fsync(dir);
    close(dir);
  }
}

}  // namespace vpc
