#include "installer/install/file_copy.h"

#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "installer/dos/dos_path.h"
#include "installer/ui/warning_box.h"
#include "platform/platform.h"

namespace parvoset {
namespace {

constexpr uint16_t kBlockSize = 8192;
constexpr uint8_t kEveryAttribute = 0xFF;

}  // namespace

void CopyTree(const char* source, const char* target) {
  platform::DosFiles& dos = platform::GetDosFiles();
  const std::string pattern = JoinDosPath(source, "*.*");
  platform::FindData found{};
  for (uint16_t rc = dos.FindFirst(pattern.c_str(), kEveryAttribute, &found);
       rc == platform::kDosOk; rc = dos.FindNext(&found)) {
    if (found.name[0] == '.') continue;
    if (found.attribute == platform::kAttrDirectory) {
      const std::string subSource = JoinDosPath(source, found.name);
      const std::string subTarget = JoinDosPath(target, found.name);
      (void)dos.MakeDirectory(subTarget.c_str());
      CopyTree(subSource.c_str(), subTarget.c_str());
    } else {
      CopyFile(source, target, found.name);
    }
  }
}

void CopyFile(const char* sourceDir, const char* targetDir, const char* name) {
  platform::DosFiles& dos = platform::GetDosFiles();
  const std::string sourcePath = JoinDosPath(sourceDir, name);
  const std::string targetPath = JoinDosPath(targetDir, name);
  platform::DosHandle in = 0;
  if (dos.Open(sourcePath.c_str(), platform::kOpenRead, &in) !=
      platform::kDosOk) {
    WarningBox(kFileOpenFail);
    return;
  }
  // A target typed as the disk's own source directory names the very file
  // being read: creating it would empty the file, and the copy would
  // "complete" with nothing in it. It already is where it belongs.
  if (SameDosFile(sourcePath.c_str(), targetPath.c_str())) {
    dos.Close(in);
    return;
  }
  platform::DosHandle out = 0;
  if (dos.Create(targetPath.c_str(), 0, &out) != platform::kDosOk) {
    dos.Close(in);
    WarningBox(kFileOpenFail);
    return;
  }
  std::unique_ptr<uint8_t[]> block(new (std::nothrow) uint8_t[kBlockSize]);
  // A copy that is short or cut off must not pass for a good one: the user
  // would be told the installation completed with a broken driver file.
  bool complete = block != nullptr;
  while (complete) {
    uint16_t got = 0;
    if (dos.Read(in, block.get(), kBlockSize, &got) != platform::kDosOk) {
      complete = false;
      break;
    }
    if (got == 0) break;
    uint16_t written = 0;
    if (dos.Write(out, block.get(), got, &written) != platform::kDosOk ||
        written != got) {
      complete = false;
    }
  }
  dos.Close(in);
  if (dos.Close(out) != platform::kDosOk) complete = false;
  if (!complete) WarningBox(kFileWriteFail);
}

}  // namespace parvoset
