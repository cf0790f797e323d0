// The eighteen network environments Parvoset installs, in the order of the
// lines of install.doc.
#pragma once
#include <cstdint>

namespace parvoset {

enum class TargetHandling : uint8_t {
  kCreate,      // the target directory is made (it may exist already)
  kMustExist,   // the target must be an existing directory
};

enum class ExtraSteps : uint8_t {
  kNone,
  kNetxClient,    // StartNet.bat with NETX; autoexec.bat
  kVlmClient,     // StartNet.bat with VLM; autoexec.bat; config.sys LastDrive
  kLanManager,    // protocol.ini; config.sys Device line
};

struct Environment {
  const char* target;         // default target directory
  bool asksAutoexec;
  bool asksConfig;
  TargetHandling handling;
  const char* sourceTree;     // copied whole; null when a single file is
  const char* sourceDir;      // the single file's directory (else null)
  const char* sourceFile;     // the single file (else null)
  const char* guideFile;
  const char* guideDir;
  ExtraSteps extra;
};

inline constexpr int kEnvironmentCount = 18;
extern const Environment kEnvironments[kEnvironmentCount];

}  // namespace parvoset
