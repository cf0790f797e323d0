#include "installer/startup_files.h"

#include <string>

#include "installer/dos_path.h"
#include "installer/file_copy.h"
#include "installer/protocol_ini.h"
#include "installer/warning_box.h"
#include "platform/dos_stream.h"
#include "platform/platform.h"

namespace parvoset {
namespace {

using platform::DosStream;

constexpr int kLineChunk = 80;  // 79 characters and the zero

// Every byte of the old lines is kept, a NUL inside a line too: written as
// a string, a chunk would end at its first NUL and lose the rest of the
// line with its line feed, gluing the next line on.
void CopyLines(DosStream& from, DosStream& to) {
  char chunk[kLineChunk];
  size_t length = 0;
  while (from.ReadLine(chunk, sizeof chunk, &length)) to.Write(chunk, length);
}

bool ReadWhole(const char* path, std::string* text) {
  DosStream in;
  if (!in.Open(path, DosStream::Mode::kRead, true)) return false;
  char block[512];
  for (size_t got; (got = in.Read(block, sizeof block)) > 0;) text->append(block, got);
  return true;
}

// Moves `path` aside to `backup` when it exists. False (after a warning)
// when it exists and could not be moved: then it must stay untouched.
bool MoveAside(const char* path, const char* backup, const char* warning,
               bool* existed) {
  platform::DosFiles& dos = platform::GetDosFiles();
  (void)dos.Delete(backup);
  *existed = FileExists(path);
  if (!*existed) return true;
  if (dos.Rename(path, backup) != platform::kDosOk) {
    WarningBox(warning);
    return false;
  }
  return true;
}

// After a failed create the user's file is put back from its backup.
void PutBack(const char* backup, const char* path, bool existed,
             const char* warning) {
  if (existed) (void)platform::GetDosFiles().Rename(backup, path);
  WarningBox(warning);
}

void FinishWriting(DosStream& out) {
  if (!out.Close()) WarningBox(kFileWriteFail);
}

}  // namespace

void WriteStartNet(const char* target, ClientShell shell) {
  const std::string path = JoinDosPath(target, "StartNet.bat");
  DosStream out;
  if (!out.Open(path.c_str(), DosStream::Mode::kWrite, true)) {
    WarningBox("Cannot Create STARTNET.BAT !");
    return;
  }
  out.WriteString("@Echo Off\n");
  out.WriteString("CD ");
  out.WriteString(target);
  out.WriteString("\n");
  out.WriteString(shell == ClientShell::kNetx
                      ? "LSL\nMALTUR\nIPXODI\nNETX\nCD\\\nF:\n"
                      : "LSL\nMALTUR\nIPXODI\nVLM\nCD\\\nF:\n");
  FinishWriting(out);
}

void EditProtocolIni(const char* target) {
  const std::string ini = JoinDosPath(target, "Protocol.Ini");
  const std::string bak = JoinDosPath(target, "Protocol.Bak");
  bool existed = false;
  if (!MoveAside(ini.c_str(), bak.c_str(), "PROTOCOL.INI Not Backed Up !",
                 &existed)) {
    return;
  }
  // Without a protocol.ini of its own the target gets none from us.
  if (!existed) return;
  std::string old;
  if (!ReadWhole(bak.c_str(), &old)) {
    (void)platform::GetDosFiles().Rename(bak.c_str(), ini.c_str());
    return;
  }
  DosStream out;
  if (!out.Open(ini.c_str(), DosStream::Mode::kWrite, true)) {
    PutBack(bak.c_str(), ini.c_str(), true, "Cannot Create PROTOCOL.INI !");
    return;
  }
  const std::string text = RewriteProtocolIni(old);
  out.Write(text.data(), text.size());
  FinishWriting(out);
}

void ChangeAutoexec(const char* target) {
  bool existed = false;
  if (!MoveAside("c:\\autoexec.bat", "c:\\autoexec.old",
                 "AUTOEXEC.BAT Not Backed Up !", &existed)) {
    return;
  }
  DosStream out;
  if (!out.Open("c:\\autoexec.bat", DosStream::Mode::kReadWrite, true)) {
    PutBack("c:\\autoexec.old", "c:\\autoexec.bat", existed,
            "Cannot Create AUTOEXEC.BAT !");
    return;
  }
  // Joined as the batch file was written, so a target typed as "C:\" or
  // with a closing backslash still names StartNet.bat.
  out.WriteString("Call ");
  out.WriteString(JoinDosPath(target, "Startnet.Bat").c_str());
  out.WriteString("\n");
  if (existed) {
    DosStream old;
    if (old.Open("C:\\autoexec.old", DosStream::Mode::kRead, true)) {
      CopyLines(old, out);
    }
  }
  FinishWriting(out);
}

void ChangeConfigSys(const char* line) {
  bool existed = false;
  if (!MoveAside("c:\\config.sys", "c:\\config.old",
                 "CONFIG.SYS Not Backed Up !", &existed)) {
    return;
  }
  DosStream out;
  if (!out.Open("c:\\config.sys", DosStream::Mode::kReadWrite, true)) {
    PutBack("c:\\config.old", "c:\\config.sys", existed,
            "Cannot Create CONFIG.SYS !");
    return;
  }
  DosStream old;
  if (existed && old.Open("C:\\config.old", DosStream::Mode::kRead, true)) {
    CopyLines(old, out);
    // The old last line may lack its line feed; the new line starts fresh.
    out.WriteString("\n");
  }
  out.WriteString(line);
  FinishWriting(out);
}

}  // namespace parvoset
