// Host folders as the virtual DOS sees them, reached only through directory
// file descriptors and *at calls that never follow symbolic links.
#pragma once
#include <sys/stat.h>

#include <map>
#include <optional>
#include <string>

namespace vpc {

// An owned file descriptor.
class Fd {
 public:
  Fd() = default;
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd();
  Fd(Fd&& other) noexcept : fd_(other.Release()) {}
  Fd& operator=(Fd&& other) noexcept;
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;

  int Get() const { return fd_; }
  bool Valid() const { return fd_ >= 0; }
  int Release();
  void Reset();

 private:
  int fd_ = -1;
};

// A visible entry: a regular file or a folder (never a link or a device)
// whose name is a DOS name.
struct HostEntry {
  std::string hostName;
  struct stat status;
};

// Opens a host folder given by absolute path, refusing a non-folder.
Fd OpenHostFolder(const std::string& path);
// Opens a sub-folder of an open folder without following a link.
Fd OpenSubfolder(int folderFd, const std::string& hostName);
// Duplicates a folder descriptor (its own file position for listing).
Fd DuplicateFolder(int folderFd);

// The entry DOS means by `dosName` (upper case 8.3) in a folder: the host
// entry of exactly that name if there is one, else the first (by host name)
// that equals it without regard to case.
std::optional<HostEntry> LookupEntry(int folderFd, const std::string& dosName);

// Every visible entry of a folder, by upper case DOS name; of names that
// differ only in case the one LookupEntry would pick.
std::map<std::string, HostEntry> VisibleEntries(int folderFd);

}  // namespace vpc
