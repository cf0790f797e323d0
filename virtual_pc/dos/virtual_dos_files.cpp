// Handle-based files, delete and rename.
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "virtual_pc/dos/virtual_dos.h"

namespace vpc {

using namespace platform;

namespace {

// The low three bits of an open mode say which access is wanted; the bits above them are ignored,
// so mode 42h counts as 2.
constexpr uint8_t kAccessMask = 0x07;
// Attributes a host file mode cannot express. They live in extraAttributes_, while read-only is
// carried by the host file's write permission.
constexpr uint8_t kKeptAttributes = kAttrHidden | kAttrSystem;

// Looks only at the owner's write bit, not at whether this process could write, so the answer is
// the same when the emulator runs with privileges that override file modes.
bool IsReadOnly(const struct stat& status) {
  return (status.st_mode & S_IWUSR) == 0;
}

// Every errno not listed becomes access denied, including ELOOP, which O_NOFOLLOW gives when the
// last name is a symbolic link.
uint16_t ErrorForOpen(int error) {
  switch (error) {
    case EMFILE:
    case ENFILE:
      return kDosTooManyOpenFiles;
    case ENOENT:
      return kDosFileNotFound;
    default:
      return kDosAccessDenied;
  }
}

}  // namespace

// A slot is in use exactly when its fd is valid, so a handle out of range and one already closed
// both give null. The pointer leads into files_ itself: changes made through it change the open
// file.
VirtualDos::OpenFile* VirtualDos::FileFor(DosHandle handle) {
  if (handle < kFirstFileHandle || handle >= kFirstFileHandle + kFileHandleCount) {
    return nullptr;
  }
  OpenFile& file = files_[handle - kFirstFileHandle];
  return file.fd.Valid() ? &file : nullptr;
}

// Takes over the descriptor and puts it in the lowest free slot; slot 0 becomes kFirstFileHandle.
// The handle is written only on success.
uint16_t VirtualDos::Adopt(Fd fd, bool readable, bool writable,
                           DosHandle* handle) {
  for (size_t i = 0; i < files_.size(); ++i) {
    if (files_[i].fd.Valid()) continue;
    files_[i] = OpenFile{std::move(fd), readable, writable};
    *handle = DosHandle(kFirstFileHandle + i);
    return kDosOk;
  }
  return kDosTooManyOpenFiles;
}

bool VirtualDos::HandlesFull() const {
  return std::all_of(files_.begin(), files_.end(),
                     [](const OpenFile& file) { return file.fd.Valid(); });
}

uint16_t VirtualDos::Create(const char* path, uint8_t attributes,
                            DosHandle* handle) {
  // Volume labels and directories are not made through this call.
  if (attributes & (kAttrVolume | kAttrDirectory)) return kDosAccessDenied;
  Resolved where;
  uint16_t error = Resolve(path, LastName::kPlain, &where);
  // A missing last name is no error from Resolve, it only leaves `exists` false. A not-found error
  // that does come back is reported as access denied, since the caller asked to make a file, not
  // to find one.
  if (error == kDosFileNotFound) return kDosAccessDenied;
  if (error) return error;
  if (where.isDirectory || where.blocked) return kDosAccessDenied;
  // Asked before the host file is touched: otherwise a full table would be noticed only after the
  // open below had created or emptied the file.
  if (HandlesFull()) return kDosTooManyOpenFiles;
  // The read-only check must come before the open, because O_TRUNC empties the file at once and a
  // privileged process would not be stopped by the mode.
  if (where.exists) {
    struct stat status {};
    if (::fstatat(where.parentFd.Get(), where.hostName.c_str(), &status,
                  AT_SYMLINK_NOFOLLOW) != 0 ||
        IsReadOnly(status)) {
      return kDosAccessDenied;
    }
  }
  Fd fd(::openat(where.parentFd.Get(), where.hostName.c_str(),
                 O_RDWR | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666));
  if (!fd.Valid()) return ErrorForOpen(errno);
  // Examines the file actually opened, not the name again. The mode read here is also the one
  // fchmod strips of its write bits: 0644 & 07555 gives 0444.
  struct stat status {};
  if (::fstat(fd.Get(), &status) != 0 || !S_ISREG(status.st_mode)) {
    return kDosAccessDenied;
  }
  // The handle stays writable even for a file created read-only, as in DOS.
  if (attributes & kAttrReadOnly) {
    ::fchmod(fd.Get(), status.st_mode & 07555);
  }
  // Creating over an existing file replaces its stored attributes, so an old hidden or system mark
  // is erased when the new call does not ask for it.
  std::string key = AttributeKey(where.drive, where.parent, where.dosName);
  if (attributes & kKeptAttributes) {
    extraAttributes_[key] = attributes & kKeptAttributes;
  } else {
    extraAttributes_.erase(key);
  }
  return Adopt(std::move(fd), true, true, handle);
}

uint16_t VirtualDos::Open(const char* path, uint8_t mode, DosHandle* handle) {
  uint8_t access = mode & kAccessMask;
  if (access > kOpenReadWrite) return kDosInvalidAccessCode;
  Resolved where;
  if (uint16_t error = Resolve(path, LastName::kPlain, &where)) return error;
  if (!where.exists) return kDosFileNotFound;
  if (where.isDirectory) return kDosAccessDenied;
  if (HandlesFull()) return kDosTooManyOpenFiles;
  int flags = access == kOpenRead    ? O_RDONLY
              : access == kOpenWrite ? O_WRONLY
                                     : O_RDWR;
  // O_NONBLOCK keeps the open of a pipe from waiting for its other end, and O_NOCTTY keeps a
  // terminal from becoming the controlling one; the fstat below then refuses whatever is not a
  // regular file.
  Fd fd(::openat(where.parentFd.Get(), where.hostName.c_str(),
                 flags | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (!fd.Valid()) return ErrorForOpen(errno);
  struct stat status {};
  if (::fstat(fd.Get(), &status) != 0 || !S_ISREG(status.st_mode)) {
    return kDosAccessDenied;
  }
  // Checked here as well as by the host, whose open succeeds regardless of the mode for a
  // privileged process.
  if (access != kOpenRead && IsReadOnly(status)) return kDosAccessDenied;
  return Adopt(std::move(fd), access != kOpenWrite, access != kOpenRead, handle);
}

uint16_t VirtualDos::Close(DosHandle handle) {
  OpenFile* file = FileFor(handle);
  if (file == nullptr) return kDosInvalidHandle;
  *file = OpenFile{};
  return kDosOk;
}

// Loops until the count is reached or the file ends. With 300 bytes left and a count of 512, one
// pass gets 300, the next gets 0, and the call succeeds with 300 done. After a fault, `done` still
// tells how many bytes reached the buffer.
uint16_t VirtualDos::Read(DosHandle handle, void* buffer, uint16_t count,
                          uint16_t* done) {
  *done = 0;
  OpenFile* file = FileFor(handle);
  if (file == nullptr) return kDosInvalidHandle;
  if (!file->readable) return kDosAccessDenied;
  uint8_t* into = static_cast<uint8_t*>(buffer);
  size_t total = 0;
  while (total < count) {
    ssize_t got = ::read(file->fd.Get(), into + total, count - total);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      *done = uint16_t(total);
      return kDosReadFault;
    }
    if (got == 0) break;
    total += size_t(got);
  }
  *done = uint16_t(total);
  return kDosOk;
}

uint16_t VirtualDos::Write(DosHandle handle, const void* buffer,
                           uint16_t count, uint16_t* done) {
  *done = 0;
  OpenFile* file = FileFor(handle);
  if (file == nullptr) return kDosInvalidHandle;
  if (!file->writable) return kDosAccessDenied;
  // With the position at 100, a longer file is cut to 100 bytes and a shorter one grows to 100,
  // the gap reading as zeros.
  if (count == 0) {
    // DOS: a write of no bytes sets the file's length to the position.
    off_t position = ::lseek(file->fd.Get(), 0, SEEK_CUR);
    if (position < 0 || ::ftruncate(file->fd.Get(), position) != 0) {
      return kDosAccessDenied;
    }
    return kDosOk;
  }
  const uint8_t* from = static_cast<const uint8_t*>(buffer);
  size_t total = 0;
  while (total < count) {
    ssize_t put = ::write(file->fd.Get(), from + total, count - total);
    if (put < 0 && errno == EINTR) continue;
    // A full disk is a success with a short count, as DOS programs expect; other failures give a
    // write fault along with the bytes written so far.
    if (put < 0 && (errno == ENOSPC || errno == EFBIG || errno == EDQUOT)) {
      break;  // disk full: the short count tells the caller
    }
    if (put < 0) {
      *done = uint16_t(total);
      return kDosWriteFault;
    }
    total += size_t(put);
  }
  *done = uint16_t(total);
  return kDosOk;
}

// Works out the absolute target first and moves only once it is known to be valid. In a file of 10
// bytes, offset -4 from the end gives 6, while -11 gives -1 and is refused. A target past the end
// is allowed and does not lengthen the file.
uint16_t VirtualDos::Seek(DosHandle handle, uint8_t origin, int32_t offset,
                          uint32_t* position) {
  OpenFile* file = FileFor(handle);
  if (file == nullptr) return kDosInvalidHandle;
  int whence = origin == kSeekSet       ? SEEK_SET
               : origin == kSeekCurrent ? SEEK_CUR
               : origin == kSeekEnd     ? SEEK_END
                                        : -1;
  if (whence < 0) return kDosInvalidFunction;
  // The base is read without moving: a refused seek leaves the position.
  off_t base = 0;
  if (whence == SEEK_CUR) {
    base = ::lseek(file->fd.Get(), 0, SEEK_CUR);
  } else if (whence == SEEK_END) {
    struct stat status {};
    base = ::fstat(file->fd.Get(), &status) == 0 ? status.st_size : -1;
  }
  if (base < 0) return kDosInvalidFunction;
  // A position before the start or past 4 GB cannot be held in DX:AX; it is
  // refused rather than wrapped, so that no later write lands elsewhere.
  int64_t target = int64_t(base) + offset;
  if (target < 0 || target > int64_t(UINT32_MAX)) return kDosInvalidFunction;
  if (::lseek(file->fd.Get(), off_t(target), SEEK_SET) < 0) {
    return kDosInvalidFunction;
  }
  if (position) *position = uint32_t(target);
  return kDosOk;
}

uint16_t VirtualDos::Commit(DosHandle handle) {
  OpenFile* file = FileFor(handle);
  if (file == nullptr) return kDosInvalidHandle;
  // EINVAL means the descriptor has nothing that can be synchronized, which is not a failed write.
  if (::fsync(file->fd.Get()) != 0 && errno != EINVAL) return kDosWriteFault;
  return kDosOk;
}

uint16_t VirtualDos::Delete(const char* path) {
  Resolved where;
  if (uint16_t error = Resolve(path, LastName::kPlain, &where)) return error;
  if (!where.exists) return kDosFileNotFound;
  if (where.isDirectory) return kDosAccessDenied;
  struct stat status {};
  if (::fstatat(where.parentFd.Get(), where.hostName.c_str(), &status,
                AT_SYMLINK_NOFOLLOW) != 0) {
    return kDosFileNotFound;
  }
  // The host lets a file be unlinked by the permissions of its folder, not its own, so the DOS
  // rule for read-only files has to be applied here.
  if (IsReadOnly(status)) return kDosAccessDenied;
  if (::unlinkat(where.parentFd.Get(), where.hostName.c_str(), 0) != 0) {
    return kDosAccessDenied;
  }
  // Without this, a later file of the same name would take on the deleted one's hidden or system
  // mark.
  extraAttributes_.erase(AttributeKey(where.drive, where.parent, where.dosName));
  return kDosOk;
}

uint16_t VirtualDos::Rename(const char* oldPath, const char* newPath) {
  ParsedPath parsedOld, parsedNew;
  int oldDrive = 0, newDrive = 0;
  // Both paths are parsed ahead of any lookup, so that a rename across drives is reported as such
  // even when the old file does not exist.
  if (uint16_t error = ParseFor(oldPath, &parsedOld, &oldDrive)) return error;
  if (uint16_t error = ParseFor(newPath, &parsedNew, &newDrive)) return error;
  if (oldDrive != newDrive) return kDosNotSameDevice;

  Resolved from;
  if (uint16_t error = Resolve(oldPath, LastName::kPlain, &from)) return error;
  if (!from.exists) return kDosFileNotFound;
  if (from.isRoot) return kDosAccessDenied;
  Resolved to;
  uint16_t error = Resolve(newPath, LastName::kPlain, &to);
  if (error == kDosFileNotFound) return kDosAccessDenied;
  if (error) return error;
  if (to.exists || to.isRoot || to.blocked) return kDosAccessDenied;

  DosDirectory fromFull = from.parent;
  fromFull.push_back(from.dosName);
  if (from.isDirectory) {
    // DOS renames a directory only in place, and never one that holds a
    // current directory.
    if (from.parent != to.parent) return kDosAccessDenied;
    if (IsCurrentOrAbove(from.drive, fromFull)) return kDosAccessDenied;
  }
  // RENAME_NOREPLACE lets the host refuse atomically if the new name has appeared since the check
  // above.
  if (::renameat2(from.parentFd.Get(), from.hostName.c_str(), to.parentFd.Get(),
                  to.dosName.c_str(), RENAME_NOREPLACE) != 0) {
    if (errno != EINVAL) return kDosAccessDenied;
    // A file system without no-replace renames: the check above stands.
    if (::renameat(from.parentFd.Get(), from.hostName.c_str(),
                   to.parentFd.Get(), to.dosName.c_str()) != 0) {
      return kDosAccessDenied;
    }
  }
  // Done only after the host rename succeeded, so a refused rename leaves the stored attributes
  // with the old name.
  MoveAttributes(AttributeKey(from.drive, from.parent, from.dosName),
                 AttributeKey(to.drive, to.parent, to.dosName));
  return kDosOk;
}

// Rekeys the entry itself and, for a directory, everything below it. From "A" to "B", the key
// "A\X" becomes "B\X"; "AB" stays, because the character after the prefix must be a backslash.
void VirtualDos::MoveAttributes(const std::string& from, const std::string& to) {
  // Renamed entries are gathered apart and merged at the end, so the loop over the map never meets
  // a key it has just made.
  std::map<std::string, uint8_t> moved;
  for (auto it = extraAttributes_.begin(); it != extraAttributes_.end();) {
    const std::string& key = it->first;
    bool same = key == from;
    bool inside = key.size() > from.size() && key.compare(0, from.size(), from) == 0 &&
                  key[from.size()] == '\\';
    if (same || inside) {
      moved[to + key.substr(from.size())] = it->second;
      it = extraAttributes_.erase(it);
    } else {
      ++it;
    }
  }
  extraAttributes_.merge(moved);
}

}  // namespace vpc
