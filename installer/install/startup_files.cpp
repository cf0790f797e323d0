#include "installer/install/startup_files.h"

#include <string>

#include "installer/dos/dos_path.h"
#include "installer/install/file_copy.h"
#include "installer/install/protocol_ini.h"
#include "installer/ui/warning_box.h"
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

// The names of one start-up file's rewrite: the file, its backup, and the
// new contents' temporary name beside it, with the warnings of each step.
struct Rewrite {
  std::string path;
  std::string backup;
  std::string temporary;
  const char* notBackedUp;   // the old file could not become the backup
  const char* cannotCreate;  // the new file could not be made
  DosStream::Mode mode;      // how the new file is opened (emptied either way)
};

// Writes the new contents as `temporary` (`fill` gets the new file and, when
// the old one exists, the old one open for reading), and only once that
// file is whole turns the old file into the backup and the new one into the
// file. A failed write leaves the file and its backup as they were; a kill
// at any moment leaves the user's lines in the file or in the backup, and
// the backup is only ever replaced by a whole file.
template <typename Fill>
void RewriteThroughTemporary(const Rewrite& r, Fill fill) {
  platform::DosFiles& dos = platform::GetDosFiles();
  // A rewrite killed between its last two steps left the old file as the
  // backup and the new one, whole, under the temporary name: that one is
  // put in place first, so that this rewrite keeps the user's lines and
  // does not replace the backup with a file that lacks them.
  if (!FileExists(r.path.c_str()) && FileExists(r.backup.c_str()) &&
      FileExists(r.temporary.c_str())) {
    (void)dos.Rename(r.temporary.c_str(), r.path.c_str());
  }
  const bool existed = FileExists(r.path.c_str());
  (void)dos.Delete(r.temporary.c_str());
  {
    DosStream out;
    if (!out.Open(r.temporary.c_str(), r.mode, true)) {
      WarningBox(r.cannotCreate);
      return;
    }
    DosStream old;
    if (existed && !old.Open(r.path.c_str(), DosStream::Mode::kRead, true)) {
      (void)out.Close();
      (void)dos.Delete(r.temporary.c_str());
      WarningBox(r.notBackedUp);
      return;
    }
    fill(out, existed ? &old : nullptr);
    if (!out.Close()) {
      (void)dos.Delete(r.temporary.c_str());
      WarningBox(kFileWriteFail);
      return;
    }
  }
  if (existed) {
    // A backup left by an earlier run is replaced only now, by a whole file.
    (void)dos.Delete(r.backup.c_str());
    if (dos.Rename(r.path.c_str(), r.backup.c_str()) != platform::kDosOk) {
      (void)dos.Delete(r.temporary.c_str());
      WarningBox(r.notBackedUp);
      return;
    }
  }
  if (dos.Rename(r.temporary.c_str(), r.path.c_str()) != platform::kDosOk) {
    if (existed) (void)dos.Rename(r.backup.c_str(), r.path.c_str());
    (void)dos.Delete(r.temporary.c_str());
    WarningBox(r.cannotCreate);
  }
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
  // Without a protocol.ini of its own the target gets none from us.
  if (!FileExists(ini.c_str())) return;
  std::string old;
  if (!ReadWhole(ini.c_str(), &old)) return;
  const std::string text = RewriteProtocolIni(old);
  RewriteThroughTemporary(
      {ini, JoinDosPath(target, "Protocol.Bak"), JoinDosPath(target, "Protocol.$$$"),
       "PROTOCOL.INI Not Backed Up !", "Cannot Create PROTOCOL.INI !", DosStream::Mode::kWrite},
      [&](DosStream& out, DosStream*) { out.Write(text.data(), text.size()); });
}

void ChangeAutoexec(const char* target) {
  RewriteThroughTemporary(
      {"c:\\autoexec.bat", "c:\\autoexec.old", "c:\\autoexec.$$$",
       "AUTOEXEC.BAT Not Backed Up !", "Cannot Create AUTOEXEC.BAT !",
       DosStream::Mode::kReadWrite},
      [&](DosStream& out, DosStream* old) {
        // Joined as the batch file was written, so a target typed as "C:\"
        // or with a closing backslash still names StartNet.bat.
        out.WriteString("Call ");
        out.WriteString(JoinDosPath(target, "Startnet.Bat").c_str());
        out.WriteString("\n");
        if (old != nullptr) CopyLines(*old, out);
      });
}

void ChangeConfigSys(const char* line) {
  RewriteThroughTemporary(
      {"c:\\config.sys", "c:\\config.old", "c:\\config.$$$", "CONFIG.SYS Not Backed Up !",
       "Cannot Create CONFIG.SYS !", DosStream::Mode::kReadWrite},
      [&](DosStream& out, DosStream* old) {
        if (old != nullptr) {
          CopyLines(*old, out);
          // The old last line may lack its line feed; the new line starts
          // fresh.
          out.WriteString("\n");
        }
        out.WriteString(line);
      });
}

}  // namespace parvoset
