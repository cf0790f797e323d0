#include "host/session/install_layout.h"

#include <filesystem>

#ifndef PARVO_SOURCE_DIR
#define PARVO_SOURCE_DIR "."
#endif
#ifndef PARVO_BUILD_BIN_DIR
#define PARVO_BUILD_BIN_DIR ""
#endif
#ifndef PARVO_DATA_FROM_BIN
#define PARVO_DATA_FROM_BIN "../share/parvo"
#endif

namespace host {
namespace {

namespace fs = std::filesystem;

bool SameFolder(const fs::path& a, const fs::path& b) {
  std::error_code error;
  return !a.empty() && !b.empty() && fs::equivalent(a, b, error);
}

std::string ProgramFolder() {
  std::error_code error;
  const fs::path self = fs::read_symlink("/proc/self/exe", error);
  return error ? std::string(".") : self.parent_path().string();
}

}  // namespace

std::string SharedDataFolderFor(const std::string& programFolder,
                                const std::string& buildBinFolder,
                                const std::string& sourceFolder,
                                const std::string& dataFromBin) {
  // A build tree's bin folder has no share/ beside it, and the one place it
  // may look for the files is the source tree it was built from. An
  // installed copy never reads the source tree, even where it still exists.
  if (SameFolder(programFolder, buildBinFolder)) return sourceFolder;
  return (fs::path(programFolder) / dataFromBin).lexically_normal().string();
}

std::string SharedDataFolder() {
  return SharedDataFolderFor(ProgramFolder(), PARVO_BUILD_BIN_DIR, PARVO_SOURCE_DIR,
                             PARVO_DATA_FROM_BIN);
}

}  // namespace host
