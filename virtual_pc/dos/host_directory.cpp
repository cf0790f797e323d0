/*
 * Wraps descriptors in an owner that closes them, and looks up or lists the entries of an already
 * open folder. Lookup and listing both walk the folder through ForEachName and test candidates
 * with StatEntry, so links and devices drop out of both. The two must make the same choice between
 * names differing only in case, or a listed entry would not be the one a lookup returns.
 */
#include "virtual_pc/dos/host_directory.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include "virtual_pc/dos/dos_names.h"

namespace vpc {

Fd::~Fd() { Reset(); }

// The descriptor held so far is closed before the new one is taken. Without the self test, moving
// an object onto itself would close its descriptor and leave -1.
Fd& Fd::operator=(Fd&& other) noexcept {
  if (this != &other) {
    Reset();
    fd_ = other.Release();
  }
  return *this;
}

int Fd::Release() {
  int fd = fd_;
  fd_ = -1;
  return fd;
}

void Fd::Reset() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

namespace {

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;

bool IsUsable(const struct stat& status) {
  return S_ISREG(status.st_mode) || S_ISDIR(status.st_mode);
}

std::optional<HostEntry> StatEntry(int folderFd, const std::string& hostName) {
  HostEntry entry{hostName, {}};
  if (::fstatat(folderFd, hostName.c_str(), &entry.status,
                AT_SYMLINK_NOFOLLOW) != 0 ||
      !IsUsable(entry.status)) {
    return std::nullopt;
  }
  return entry;
}

// Calls visit(name) for every name in the folder but "." and "..".
template <typename Visit>
void ForEachName(int folderFd, Visit visit) {
  Fd listing = DuplicateFolder(folderFd);
  if (!listing.Valid()) return;
  DIR* dir = ::fdopendir(listing.Get());
  if (dir == nullptr) return;
  listing.Release();  // the DIR owns it now
  while (struct dirent* item = ::readdir(dir)) {
    std::string name = item->d_name;
    if (name == "." || name == "..") continue;
    visit(name);
  }
  ::closedir(dir);
}

}  // namespace

Fd OpenHostFolder(const std::string& path) {
  return Fd(::open(path.c_str(), kFolderFlags));
}

Fd OpenSubfolder(int folderFd, const std::string& hostName) {
  return Fd(::openat(folderFd, hostName.c_str(), kFolderFlags | O_NOFOLLOW));
}

Fd DuplicateFolder(int folderFd) {
  // Opening "." gives an independent read offset; dup would share it, and one listing would leave
  // the next at the end.
  return Fd(::openat(folderFd, ".", kFolderFlags));
}

std::optional<HostEntry> LookupEntry(int folderFd, const std::string& dosName) {
  // The usual case costs one stat: the host name is the DOS name itself.
  if (std::optional<HostEntry> exact = StatEntry(folderFd, dosName)) {
    return exact;
  }
  std::optional<std::string> best;
  ForEachName(folderFd, [&](const std::string& name) {
    if (UpperAscii(name) != dosName || !IsHostNameVisible(name)) return;
    // With "Readme.txt" and "README.txt" present the second is kept, because 'E' sorts before 'e',
    // whatever order readdir returns them in.
    if (best && *best < name) return;
    if (StatEntry(folderFd, name)) best = name;
  });
  if (!best) return std::nullopt;
  return StatEntry(folderFd, *best);
}

std::map<std::string, HostEntry> VisibleEntries(int folderFd) {
  std::map<std::string, HostEntry> entries;
  ForEachName(folderFd, [&](const std::string& name) {
    if (!IsHostNameVisible(name)) return;
    std::optional<HostEntry> entry = StatEntry(folderFd, name);
    if (!entry) return;
    std::string dosName = UpperAscii(name);
    auto found = entries.find(dosName);
    if (found == entries.end()) {
      entries.emplace(dosName, std::move(*entry));
      return;
    }
    const std::string& held = found->second.hostName;
    bool heldExact = held == dosName;
    bool newExact = name == dosName;
    // An exact upper case name is not displaced once held; otherwise an exact or earlier-sorting
    // newcomer takes the slot.
    if (!heldExact && (newExact || name < held)) found->second = std::move(*entry);
  });
  return entries;
}

}  // namespace vpc
