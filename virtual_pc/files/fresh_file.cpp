/*
 * Makes files under a temporary name and renames them into place. HeldFolder owns the descriptor
 * that FreshFile works relative to: Create makes the temporary, the caller writes through
 * Descriptor or Release, then Commit renames it or Abandon removes it. FreshFile keeps only the
 * number of the folder's descriptor, so the HeldFolder must stay open until one of those two has
 * run. MakeFileInPlace runs the whole sequence at once, and OpenPlainFileToAppend falls back on it
 * when the file is absent.
 */
#include "virtual_pc/files/fresh_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace vpc {
namespace {

// What stands in a file's place when it is not one, as messages name it.
const char* NotAFile(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISSOCK(mode)) return "a socket";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  if (S_ISLNK(mode)) return "a symbolic link";
  return nullptr;
}

}  // namespace

HeldFolder::~HeldFolder() {
  if (fd_ >= 0) close(fd_);
}

HeldFolder::HeldFolder(HeldFolder&& other) noexcept : fd_(other.fd_), path_(std::move(other.path_)) {
  // The descriptor has one owner: without this the moved-from object's destructor would close it
  // under the new one.
  other.fd_ = -1;
}

HeldFolder& HeldFolder::operator=(HeldFolder&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) close(fd_);
    fd_ = other.fd_;
    path_ = std::move(other.path_);
    other.fd_ = -1;
  }
  return *this;
}

bool HeldFolder::Open(const std::string& path, bool followLink, std::string* problem) {
  const int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | (followLink ? 0 : O_NOFOLLOW));
  if (fd < 0) {
    // With O_DIRECTORY a link that is not followed reads as "not a folder".
    const int error = errno;
    struct stat status {};
    const bool link = error == ELOOP || (error == ENOTDIR && !followLink &&
                                         lstat(path.c_str(), &status) == 0 && S_ISLNK(status.st_mode));
    // lstat may have changed errno, and both the message below and MakeFileInPlace read it.
    errno = error;
    *problem = path + ": " +
               (link ? std::string("is a symbolic link, not a folder")
                : errno == ENOTDIR ? std::string("is not a folder")
                                   : std::string("cannot be opened: ") + std::strerror(errno));
    return false;
  }
  // The folder held so far is let go only once the new one is open, so a failed Open leaves the
  // object as it was.
  if (fd_ >= 0) close(fd_);
  fd_ = fd;
  path_ = path;
  return true;
}

// "a.txt" shows as "a.txt" in ".", as "/a.txt" in "/" and as "dumps/a.txt" in "dumps".
std::string HeldFolder::Shown(const std::string& name) const {
  if (path_.empty() || path_ == ".") return name;
  return path_ + (path_.back() == '/' ? "" : "/") + name;
}

// "/keys" gives "/" and "keys"; "dumps/" gives "dumps" and an empty name, which Create refuses.
void SplitPath(const std::string& path, std::string* folder, std::string* name) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) {
    *folder = ".";
    *name = path;
    return;
  }
  *folder = slash == 0 ? "/" : path.substr(0, slash);
  *name = path.substr(slash + 1);
}

FreshFile::~FreshFile() { Abandon(); }

bool FreshFile::Create(const HeldFolder& folder, const std::string& name, std::string* problem) {
  // An object can be used again: a file still pending from an earlier Create is dropped first.
  Abandon();
  shown_ = folder.Shown(name);
  if (!folder.IsOpen() || name.empty() || name == "." || name == ".." ||
      name.find('/') != std::string::npos) {
    *problem = shown_ + ": is not a file name";
    return false;
  }
  struct stat there {};
  if (fstatat(folder.Descriptor(), name.c_str(), &there, AT_SYMLINK_NOFOLLOW) == 0 &&
      !S_ISREG(there.st_mode) && !S_ISLNK(there.st_mode)) {
    *problem = shown_ + ": is " + NotAFile(there.st_mode) + ", not a file; it is not replaced";
    return false;
  }
  const std::string temporary = name + ".new";
  // A leftover of a killed run, or something planted: removed, never
  // opened. One that cannot be removed (another's, in a sticky folder)
  // makes the create below fail, and the file is not written.
  unlinkat(folder.Descriptor(), temporary.c_str(), 0);
  fd_ = openat(folder.Descriptor(), temporary.c_str(),
               O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0644);
  if (fd_ < 0) {
    *problem = folder.Shown(temporary) + ": cannot be made: " + std::strerror(errno);
    return false;
  }
  // Recorded only once the temporary exists, so after a failed Create, Abandon has nothing to
  // remove and Commit refuses.
  folder_ = folder.Descriptor();
  name_ = name;
  pending_ = true;
  return true;
}

int FreshFile::Release() {
  const int fd = fd_;
  fd_ = -1;
  return fd;
}

bool FreshFile::Commit(std::string* problem) {
  if (!pending_) {
    *problem = shown_ + ": cannot be written";
    return false;
  }
  if (fd_ >= 0) {
    // Closed before the rename because close can report a failed write; the old file then stays in
    // place. A released descriptor is the caller's to close.
    const bool closed = close(fd_) == 0;
    fd_ = -1;
    if (!closed) {
      *problem = shown_ + ": cannot be written: " + std::strerror(errno);
      Abandon();
      return false;
    }
  }
  const std::string temporary = name_ + ".new";
  if (renameat(folder_, temporary.c_str(), folder_, name_.c_str()) != 0) {
    *problem = shown_ + ": cannot be written: " + std::strerror(errno);
    Abandon();
    return false;
  }
  pending_ = false;
  return true;
}

// Does nothing when called twice or after a successful Commit, which clears pending_; the
// destructor relies on that.
void FreshFile::Abandon() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  if (pending_) unlinkat(folder_, (name_ + ".new").c_str(), 0);
  pending_ = false;
}

int MakeFileInPlace(const std::string& path, std::string* problem) {
  std::string folderPath;
  std::string name;
  SplitPath(path, &folderPath, &name);
  // Declared before the FreshFile so that it is destroyed after it: the file's destructor may
  // still unlink through this folder's descriptor.
  HeldFolder folder;
  FreshFile file;
  if (!folder.Open(folderPath, true, problem)) {
    *problem = path + ": cannot be written: " + std::strerror(errno);
    return -1;
  }
  if (!file.Create(folder, name, problem)) return -1;
  // Taken out before Commit, which would otherwise close it. The descriptor stays with the file
  // through the rename.
  const int fd = file.Release();
  if (!file.Commit(problem)) {
    close(fd);
    return -1;
  }
  fcntl(fd, F_SETFL, O_APPEND);
  return fd;
}

int OpenPlainFileToAppend(const std::string& path, std::string* problem) {
  // O_NONBLOCK keeps the open from waiting on a FIFO without a reader: it fails at once, and a
  // FIFO that has one is turned away by the fstat check.
  const int fd =
      open(path.c_str(), O_WRONLY | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0 && errno == ENOENT) return MakeFileInPlace(path, problem);
  if (fd < 0) {
    *problem = path + ": " +
               (errno == ELOOP ? std::string("is a symbolic link; it is not written through")
                               : std::string("cannot be written: ") + std::strerror(errno));
    return -1;
  }
  struct stat status {};
  if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    const char* what = NotAFile(status.st_mode);
    *problem = path + ": is " + (what != nullptr ? what : "not a plain file") +
               ", not a file; it is not written";
    close(fd);
    return -1;
  }
  // Written as it goes from here on: the descriptor blocks again.
  fcntl(fd, F_SETFL, O_APPEND);
  return fd;
}

}  // namespace vpc
