#include "host/session/state_directory.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "virtual_pc/files/crash_point.h"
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

bool MakeStateDirectory(const std::string& path, std::string* problem) {
  std::error_code error;
  const std::filesystem::path folder(path);
  // Its parents as the user's other folders are; the folder itself for the
  // user alone, whatever the umask.
  if (folder.has_parent_path()) std::filesystem::create_directories(folder.parent_path(), error);
  if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
    *problem = path + ": cannot make the state directory: " + std::strerror(errno);
    return false;
  }
  // What is written in it (the EEPROMs, the lock) could be redirected by
  // anyone else who can write there.
  if (std::string own = vpc::OwnFolderProblem(path); !own.empty()) {
    *problem = own;
    return false;
  }
  vpc::CrashPoint("state.made");
  return true;
}

StateLock::~StateLock() {
  if (fd_ >= 0 && !inherited_) close(fd_);
}

bool StateLock::Acquire(const std::string& directory, std::string* problem) {
  const std::string path = directory + "/lock";
  if (const char* handed = std::getenv("PARVO_LOCK_FD"); handed != nullptr) {
    // Started by the program that holds the lock: its lock file is ours too,
    // if the descriptor really is that file.
    const int fd = std::atoi(handed);
    struct stat mine{};
    struct stat theirs{};
    if (fd > 2 && fstat(fd, &theirs) == 0 && stat(path.c_str(), &mine) == 0 &&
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
  fd_ = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY, 0644);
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
