#include "virtual_pc/network/segment_path.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "virtual_pc/files/fresh_file.h"
#include "virtual_pc/network/segment_url.h"

namespace lan_board {
namespace {

constexpr const char* kLocalKinds[] = {"ptp://", "vde://"};

// The longest path a Unix socket's address holds (its terminating NUL
// aside).
constexpr size_t kLongestSocketName = sizeof(sockaddr_un::sun_path) - 1;
// What libvdeplug's vde module adds to a switch's folder for the socket
// it makes there ("/.PPPPP-NNNNN").
constexpr size_t kSwitchClientSuffix = 13;

// The path part of a ptp:// or vde:// URL, or npos.
size_t LocalPathAt(const std::string& url) {
  for (const char* kind : kLocalKinds) {
    const size_t length = std::strlen(kind);
    if (url.compare(0, length, kind) == 0) return length;
  }
  return std::string::npos;
}

// The folder the environment names, unchecked; `fallback`: it is
// ${TMPDIR:-/tmp}/parvo-UID (else $XDG_RUNTIME_DIR).
std::string ChosenRuntimeFolder(bool* fallback) {
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime != nullptr && *runtime == '/') {
    *fallback = false;
    return runtime;
  }
  *fallback = true;
  const char* tmp = std::getenv("TMPDIR");
  return std::string(tmp != nullptr && *tmp == '/' ? tmp : "/tmp") + "/parvo-" +
         std::to_string(getuid());
}

// "" when the folder is the user's alone: a folder (not a link), owned by
// the user, that nobody else may enter or write to.
std::string PrivateFolderProblem(const std::string& folder, bool fallback, const struct stat& info) {
  const std::string named = fallback ? folder : "XDG_RUNTIME_DIR " + folder;
  if (S_ISLNK(info.st_mode)) {
    return named + ": is a symbolic link; a wire's socket must be in a folder of this user's "
                   "alone (mode 0700)";
  }
  if (!S_ISDIR(info.st_mode)) return named + ": is not a folder";
  if (info.st_uid != getuid()) {
    return named + ": belongs to another user (uid " + std::to_string(info.st_uid) +
           "); a wire's socket must be in a folder of this user's alone (mode 0700)";
  }
  if ((info.st_mode & 077) != 0) {
    char mode[8];
    std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(info.st_mode & 07777));
    return named + ": others may enter it (mode " + mode +
           "); a wire's socket must be in a folder of this user's alone (mode 0700)";
  }
  return "";
}

// The runtime folder, held by its descriptor from the first board that
// needs it on: a socket in it is reached through /proc/self/fd/N, so the
// folder's path swapped for a link meanwhile changes nothing.
struct HeldRuntime {
  std::mutex lock;
  std::string chosen;  // the environment's folder it was opened for
  vpc::HeldFolder folder;
};

HeldRuntime& Held() {
  static HeldRuntime held;
  return held;
}

}  // namespace

bool SegmentInRuntimeFolder(const std::string& url) {
  const size_t at = LocalPathAt(url);
  return at != std::string::npos && at < url.size() && url[at] != '/';
}

std::string SegmentOnHost(const std::string& url, const std::string& runtimeFolder) {
  if (!SegmentInRuntimeFolder(url)) return url;
  const size_t at = LocalPathAt(url);
  return url.substr(0, at) + runtimeFolder + "/" + url.substr(at);
}

std::string UserRuntimeFolder(std::string* problem) {
  bool fallback = false;
  const std::string folder = ChosenRuntimeFolder(&fallback);
  if (fallback && mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
    *problem = folder + ": " + std::strerror(errno);
    return "";
  }
  // In a folder others can write to, the name may have been taken first.
  struct stat info {};
  if (lstat(folder.c_str(), &info) != 0) {
    *problem = (fallback ? folder : "XDG_RUNTIME_DIR " + folder) + ": " + std::strerror(errno);
    return "";
  }
  if (std::string own = PrivateFolderProblem(folder, fallback, info); !own.empty()) {
    *problem = own;
    return "";
  }
  return folder;
}

std::string SegmentForModule(const std::string& url, std::string* problem) {
  if (!SegmentInRuntimeFolder(url)) return url;
  HeldRuntime& held = Held();
  const std::lock_guard<std::mutex> guard(held.lock);
  bool fallback = false;
  const std::string chosen = ChosenRuntimeFolder(&fallback);
  if (!held.folder.IsOpen() || held.chosen != chosen) {
    const std::string folder = UserRuntimeFolder(problem);
    if (folder.empty()) return "";
    vpc::HeldFolder opened;
    if (!opened.Open(folder, false, problem)) return "";
    // Checked again through the descriptor: the folder opened is the one
    // that was looked at.
    struct stat info {};
    if (fstat(opened.Descriptor(), &info) != 0) {
      *problem = folder + ": " + std::strerror(errno);
      return "";
    }
    if (std::string own = PrivateFolderProblem(folder, fallback, info); !own.empty()) {
      *problem = own;
      return "";
    }
    held.folder = std::move(opened);
    held.chosen = chosen;
  }
  // A switch's clients tell the switch where their own sockets are, so a
  // vde:// switch is named by its path; a point-to-point socket is reached
  // through the held folder.
  if (url.compare(0, 6, "vde://") == 0) return SegmentOnHost(url, held.chosen);
  return SegmentOnHost(url, "/proc/self/fd/" + std::to_string(held.folder.Descriptor()));
}

std::string SegmentProblem(const std::string& url) {
  std::string problem;
  const std::string onHost = SegmentForModule(url, &problem);
  if (onHost.empty()) return problem;
  const std::optional<SegmentUrl> parsed = ParseSegmentUrl(onHost, &problem);
  if (!parsed) return problem;
  const std::string& target = parsed->target;
  auto tooLong = [&](const std::string& what, size_t length) {
    return "\"" + url + "\": " + what + " would be " + std::to_string(length) +
           " bytes long, more than the " + std::to_string(kLongestSocketName) +
           " a Unix socket's name may have; use a shorter folder";
  };
  if (parsed->module == "ptp") {
    if (target.size() > kLongestSocketName) return tooLong("the socket's name", target.size());
    std::string folder;
    std::string name;
    vpc::SplitPath(target, &folder, &name);
    struct stat info {};
    if (stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
      return "\"" + url + "\": the socket's folder " + folder + " is not there";
    }
    return "";
  }
  if (parsed->module == "vde") {
    std::string folder = target;
    if (const size_t port = folder.find('['); port != std::string::npos) folder.resize(port);
    if (folder.size() + kSwitchClientSuffix > kLongestSocketName) {
      return tooLong("a socket in the switch's folder", folder.size() + kSwitchClientSuffix);
    }
    struct stat info {};
    if (stat((folder + "/ctl").c_str(), &info) != 0 || !S_ISSOCK(info.st_mode)) {
      return "\"" + url + "\": no VDE switch is running there (no " + folder + "/ctl)";
    }
  }
  return "";
}

}  // namespace lan_board
