#include "host/session/state_directory.h"

#include <fcntl.h>
#include <dirent.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "virtual_pc/files/crash_point.h"
#include "virtual_pc/description/printable_text.h"
#include "virtual_pc/files/own_files.h"

namespace host {

namespace {

std::string ChosenStateDirectory() {
  if (const char* state = std::getenv("PARVO_STATE"); state != nullptr && *state != '\0') {
    return state;
  }
  if (const char* xdg = std::getenv("XDG_STATE_HOME"); xdg != nullptr && *xdg == '/') {
    return std::string(xdg) + "/parvo";
  }
  const char* home = std::getenv("HOME");
  return std::string(home != nullptr && *home != '\0' ? home : ".") + "/.local/state/parvo";
}

}  // namespace

std::string StateDirectoryFromEnvironment() {
  // Made whole here, once: the machine joins relative drive folders to it,
  // and a relative state directory would be joined to itself.
  std::error_code error;
  std::filesystem::path path =
      std::filesystem::absolute(ChosenStateDirectory(), error).lexically_normal();
  if (path.has_parent_path() && !path.has_filename()) path = path.parent_path();
  return path.string();
}

namespace {

// Whether a name is one the programs make in a state directory: the lock,
// the drives, and the store's files (KEY.bin, a save's KEY.bin.new).
bool StateName(const std::string& name) {
  if (name == "lock" || name == "drive_a" || name == "drive_c" || name == "drive_c.new") return true;
  auto endsWith = [&name](const std::string& end) {
    return name.size() > end.size() && name.compare(name.size() - end.size(), end.size(), end) == 0;
  };
  return endsWith(".bin") || endsWith(".bin.new");
}

// "" when the folder may be taken as a state directory: empty, one a run
// made (it holds the lock file), or holding only the names the programs
// make there. Else a one-line problem naming a file that does not belong.
std::string ForeignFilesProblem(const vpc::HeldFolder& folder) {
  const int copy = fcntl(folder.Descriptor(), F_DUPFD_CLOEXEC, 0);
  DIR* listing = copy >= 0 ? fdopendir(copy) : nullptr;
  if (listing == nullptr) {
    if (copy >= 0) close(copy);
    return folder.Path() + ": cannot be listed: " + std::strerror(errno);
  }
  std::string stranger;
  bool lockThere = false;
  while (const dirent* entry = readdir(listing)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    if (name == "lock") lockThere = true;
    if (!StateName(name) && stranger.empty()) stranger = name;
  }
  closedir(listing);
  if (stranger.empty() || lockThere) return "";
  return folder.Path() + ": holds files that are not a virtual PC's state (\"" +
         vpc::ShortText(stranger, 40) +
         "\"); the state directory must be empty or one the programs made";
}

// "" when nobody but the user (and root) can rename entries of the folder
// the state directory is in; else a one-line problem. Someone who could
// would swap the state directory for a link between runs, or for the next
// program that opens it (a child on the same virtual PC).
std::string ParentProblem(const std::string& path) {
  const std::string parent = std::filesystem::path(path).parent_path().string();
  struct stat status {};
  if (parent.empty() || stat(parent.c_str(), &status) != 0) return "";
  if (status.st_uid != geteuid() && status.st_uid != 0) {
    return path + ": is in " + parent + ", a folder of another user's (uid " +
           std::to_string(status.st_uid) +
           "), who could swap it; the virtual PC's state must be in a folder of your own";
  }
  if ((status.st_mode & (S_IWGRP | S_IWOTH)) != 0 && (status.st_mode & S_ISVTX) == 0) {
    return path + ": is in " + parent +
           ", which others can write to (and no sticky bit), so they could swap it; the "
           "virtual PC's state must be in a folder only you can write to";
  }
  return "";
}

}  // namespace

bool MakeStateDirectory(const std::string& path, vpc::HeldFolder* folder, std::string* problem) {
  std::error_code error;
  const std::filesystem::path place(path);
  // Its parents as the user's other folders are; the folder itself for the
  // user alone, whatever the umask.
  if (place.has_parent_path()) std::filesystem::create_directories(place.parent_path(), error);
  if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
    *problem = path + ": cannot make the state directory: " + std::strerror(errno);
    return false;
  }
  if (std::string parent = ParentProblem(path); !parent.empty()) {
    *problem = parent;
    return false;
  }
  // Opened once, never through a link: from here on everything in it is
  // reached through this descriptor.
  if (!folder->Open(path, false, problem)) return false;
  // What is written in it (the EEPROMs, the lock) could be redirected by
  // anyone else who can write there.
  if (std::string own = vpc::OwnFolderProblem(path, folder->Descriptor()); !own.empty()) {
    *problem = own;
    return false;
  }
  // --state=/etc would put drive_c/ and the lock among the system's files.
  if (std::string foreign = ForeignFilesProblem(*folder); !foreign.empty()) {
    *problem = foreign;
    return false;
  }
  vpc::CrashPoint("state.made");
  return true;
}

bool MakeStateDirectory(const std::string& path, std::string* problem) {
  vpc::HeldFolder folder;
  return MakeStateDirectory(path, &folder, problem);
}

StateLock::~StateLock() {
  if (fd_ >= 0 && !inherited_) close(fd_);
}

bool StateLock::Acquire(const std::string& directory, std::string* problem) {
  vpc::HeldFolder folder;
  if (!folder.Open(directory, false, problem)) return false;
  return Acquire(folder, problem);
}

bool StateLock::Acquire(const vpc::HeldFolder& folder, std::string* problem) {
  const std::string& directory = folder.Path();
  const std::string path = folder.Shown("lock");
  if (const char* handed = std::getenv("PARVO_LOCK_FD"); handed != nullptr) {
    // Started by the program that holds the lock: its lock file is ours too,
    // if the descriptor really is that file.
    const int fd = std::atoi(handed);
    struct stat mine{};
    struct stat theirs{};
    if (fd > 2 && fstat(fd, &theirs) == 0 &&
        fstatat(folder.Descriptor(), "lock", &mine, AT_SYMLINK_NOFOLLOW) == 0 &&
        mine.st_dev == theirs.st_dev && mine.st_ino == theirs.st_ino) {
      fd_ = fd;
      inherited_ = true;
      // Passed on to this program alone: nothing it starts may hold it.
      fcntl(fd_, F_SETFD, FD_CLOEXEC);
      return true;
    }
  }
  // Closed on exec: only the child program started through the command
  // interpreter gets a copy (RunChildProgram's keepDescriptor); an editor,
  // or anything it leaves running, never holds the virtual PC.
  // Never through a link, and only a plain file: the pid is written into it.
  fd_ = openat(folder.Descriptor(), "lock",
               O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY, 0644);
  struct stat status {};
  if (fd_ < 0 || fstat(fd_, &status) != 0 || !S_ISREG(status.st_mode)) {
    *problem = path + ": " +
               (fd_ < 0 && errno != ELOOP ? std::strerror(errno) : "is not a plain file");
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
    return false;
  }
  if (flock(fd_, LOCK_EX | LOCK_NB) != 0) {
    char owner[32] = {};
    const ssize_t got = pread(fd_, owner, sizeof owner - 1, 0);
    std::string who = got > 0 ? std::string(owner, static_cast<size_t>(got)) : std::string();
    while (!who.empty() && (who.back() == '\n' || who.back() == ' ')) who.pop_back();
    *problem = directory + ": this virtual PC is in use by another program" +
               (who.empty() ? std::string() : " (process " + who + ")") +
               "; set PARVO_STATE to another directory to run a second one";
    close(fd_);
    fd_ = -1;
    return false;
  }
  vpc::CrashPoint("lock.taken");
  const std::string pid = std::to_string(getpid()) + "\n";
  if (ftruncate(fd_, 0) == 0) {
    const ssize_t written = pwrite(fd_, pid.data(), pid.size(), 0);
    (void)written;
  }
  return true;
}

}  // namespace host
