#include "virtual_pc/files/file_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "virtual_pc/files/bounded_file.h"
#include "virtual_pc/files/crash_point.h"
#include "virtual_pc/files/own_files.h"

namespace vpc {
namespace {

std::string SafeName(const std::string& key) {
  // Keys are chosen by the machine's parts; anything but plain characters is
  // written in hexadecimal so that no key can name a path.
  std::string name;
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

FileStore::FileStore(std::string directory, int folderFd) : directory_(std::move(directory)) {
  folder_ = folderFd >= 0 ? fcntl(folderFd, F_DUPFD_CLOEXEC, 0)
                          : open(directory_.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (folder_ < 0) openError_ = errno;
}

FileStore::~FileStore() {
  if (folder_ >= 0) close(folder_);
}

std::string FileStore::PathFor(const std::string& key) const {
  return directory_ + "/" + SafeName(key) + ".bin";
}

std::optional<std::vector<uint8_t>> FileStore::Load(const std::string& key, size_t limit) {
  // The programs make these files themselves and never as links: one found
  // there was planted, and is not followed.
  if (folder_ < 0) {
    // No state directory yet: nothing was saved in it.
    if (openError_ == ENOENT) return std::nullopt;
    throw std::runtime_error(directory_ + ": " + std::strerror(openError_));
  }
  std::string problem;
  bool missing = false;
  const std::optional<std::string> bytes =
      ReadBoundedFileAt(folder_, SafeName(key) + ".bin", PathFor(key),
                        BoundedFile{"file of the machine's state", limit, false}, &problem, &missing);
  if (!bytes) {
    if (missing) return std::nullopt;
    throw std::runtime_error(problem);
  }
  return std::vector<uint8_t>(bytes->begin(), bytes->end());
}

void FileStore::Save(const std::string& key, const std::vector<uint8_t>& data) {
  const std::string name = SafeName(key) + ".bin";
  const std::string temporary = name + ".new";
  const std::string path = directory_ + "/" + name;
  // Everything by name within the folder, never through a link: a file
  // left over from a killed save (or planted there) is removed, not
  // written through, and the new one is made afresh.
  if (folder_ < 0) throw std::runtime_error(directory_ + ": " + std::strerror(openError_));
  const int dir = folder_;
  auto fail = [&](const std::string& what, int error) {
    throw std::runtime_error(what + ": " + std::strerror(error));
  };
  unlinkat(dir, temporary.c_str(), 0);
  const int fd = openat(dir, temporary.c_str(),
                        O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) fail(directory_ + "/" + temporary, errno);
  CrashPoint("store.opened");
  const size_t half = data.size() / 2;
  bool ok = WriteAll(fd, data.data(), half);
  if (ok && midwayHook) midwayHook();
  CrashPoint("store.half");
  ok = ok && WriteAll(fd, data.data() + half, data.size() - half);
  CrashPoint("store.written");
  ok = ok && fsync(fd) == 0;
  const int savedErrno = errno;
  ok = (close(fd) == 0) && ok;
  if (ok) CrashPoint("store.synced");
  if (!ok || renameat(dir, temporary.c_str(), dir, name.c_str()) != 0) {
    const int error = ok ? errno : savedErrno;
    unlinkat(dir, temporary.c_str(), 0);
    fail(path, error);
  }
  CrashPoint("store.renamed");
  fsync(dir);
}

}  // namespace vpc
