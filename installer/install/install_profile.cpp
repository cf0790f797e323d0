/*
 * Installs one environment from its table row: asks for the target and the options, prepares the
 * directory, copies the drivers and the guide, then edits the startup files. Cancelling the query
 * or lacking a required directory ends the work before anything is copied. Copy steps report their
 * own failures through warning boxes and return nothing, so the later steps run regardless.
 */
#include "installer/install/install_profile.h"

#include <cctype>
#include <cstdint>
#include <string>

#include "installer/dos/dos_path.h"
#include "installer/install/environment_table.h"
#include "installer/install/file_copy.h"
#include "installer/install/startup_files.h"
#include "installer/install/target_query.h"
#include "installer/ui/keys.h"
#include "installer/ui/warning_box.h"
#include "platform/platform.h"

namespace parvoset {
namespace {

constexpr char kDeviceLinePrefix[] = "Device=";
// Relative to the target: C:\LANMAN.DOS gives
// "Device=C:\LANMAN.DOS\drivers\Ethernet\ORVEX\ORVEX.DOS".
constexpr char kDeviceDriver[] = "drivers\\Ethernet\\ORVEX\\ORVEX.DOS";
constexpr char kLastDriveLine[] = "LastDrive=Z\n";

// Whether the target is an existing directory. The current directory of
// its drive is put back afterwards: the driver disk's paths are relative to
// the current directory, and a target on the disk's own drive would
// otherwise move them.
bool DirectoryExists(const char* target) {
  platform::DosFiles& dos = platform::GetDosFiles();
  // 0 stands for the current drive; letters count from 1, so "C:" gives 3.
  uint8_t drive = 0;
  if (target[0] != '\0' && target[1] == ':') {
    drive = static_cast<uint8_t>(std::toupper(static_cast<unsigned char>(target[0])) - 'A' + 1);
  }
  char saved[64] = {};
  const bool knowCurrent = dos.GetCurrentDirectory(drive, saved) == platform::kDosOk;
  // Changing into the target is the test itself; a failed change leaves the current directory as
  // it was.
  if (dos.ChangeDirectory(target) != platform::kDosOk) return false;
  if (knowCurrent) {
    const char letter = static_cast<char>(
        drive == 0 ? 'A' + dos.GetCurrentDrive() : 'A' + drive - 1);
    // DOS returns the directory without drive or leading backslash, so both are added: "DOS" on
    // drive 3 becomes "C:\DOS", and an empty text the root "C:\".
    const std::string back = std::string(1, letter) + ":\\" + saved;
    (void)dos.ChangeDirectory(back.c_str());
  }
  return true;
}

}  // namespace

void InstallProfile(int row) {
  // The row comes from a text file, which may have more lines than the table has rows.
  if (row < 0 || row >= kEnvironmentCount) {
    WarningBox("No Profile for this Entry !");
    return;
  }
  const Environment& env = kEnvironments[row];
  char target[kTargetBufferLength + 1];
  PrepareTarget(target, env.target);
  // 1 where the environment offers the change, else 0. The query may alter both flags, and only a
  // 1 afterwards leads to an edit.
  int16_t autoexecFlag = env.asksAutoexec ? 1 : 0;
  int16_t configFlag = env.asksConfig ? 1 : 0;
  if (!TargetQuery(target, &autoexecFlag, &configFlag)) return;

  // The result is ignored because the directory may already exist.
  if (env.handling == TargetHandling::kCreate) {
    (void)platform::GetDosFiles().MakeDirectory(target);
  } else if (!DirectoryExists(target)) {
    WarningBox("Cannot locate Directory !");
    return;
  }

  if (env.sourceTree != nullptr) {
    CopyTree(env.sourceTree, target);
  } else {
    CopyFile(env.sourceDir, target, env.sourceFile);
  }
  // Comes after the tree copy, which would replace an edited protocol.ini if the tree held one.
  if (env.extra == ExtraSteps::kLanManager) EditProtocolIni(target);
  CopyFile(env.guideDir, target, env.guideFile);
  if (env.extra == ExtraSteps::kNetxClient) WriteStartNet(target, ClientShell::kNetx);
  if (env.extra == ExtraSteps::kVlmClient) WriteStartNet(target, ClientShell::kVlm);
  if (autoexecFlag == 1) ChangeAutoexec(target);
  if (configFlag == 1 && env.extra == ExtraSteps::kVlmClient) {
    ChangeConfigSys(kLastDriveLine);
  }
  if (configFlag == 1 && env.extra == ExtraSteps::kLanManager) {
    // Joined as the driver tree was copied: no doubled backslash after a
    // target that ends in one.
    const std::string line =
        std::string(kDeviceLinePrefix) + JoinDosPath(target, kDeviceDriver) + "\n";
    ChangeConfigSys(line.c_str());
  }

  autoexecFlag = -1;
  configFlag = -1;
  // The query takes a writable buffer. copy() adds no terminator, so the zero fill and the spare
  // last byte supply it.
  char guide[kTargetBufferLength + 1] = {};
  std::string(env.guideFile).copy(guide, kTargetBufferLength);
  (void)TargetQuery(guide, &autoexecFlag, &configFlag);
  (void)WaitKeyCode();
}

}  // namespace parvoset
