#include "virtual_pc/network/segment_path.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace lan_board {
namespace {

constexpr const char* kLocalKinds[] = {"ptp://", "vde://"};

// The path part of a ptp:// or vde:// URL, or npos.
size_t LocalPathAt(const std::string& url) {
  for (const char* kind : kLocalKinds) {
    const size_t length = std::strlen(kind);
    if (url.compare(0, length, kind) == 0) return length;
  }
  return std::string::npos;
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
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime != nullptr && *runtime == '/') {
    return runtime;
  }
  const char* tmp = std::getenv("TMPDIR");
  const std::string folder = std::string(tmp != nullptr && *tmp == '/' ? tmp : "/tmp") +
                             "/parvo-" + std::to_string(getuid());
  if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
    *problem = folder + ": " + std::strerror(errno);
    return "";
  }
  // In a folder others can write to, the name may have been taken first.
  struct stat info{};
  if (lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != getuid() ||
      (info.st_mode & 077) != 0) {
    *problem = folder + ": not a folder of this user's alone (mode 0700)";
    return "";
  }
  return folder;
}

}  // namespace lan_board
