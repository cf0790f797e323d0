// DOS paths as a user types them (file names, target directories, guide
// paths, the editor's file) against the virtual drives. A finding is any
// path that resolves, or lets a call read, write, create or list anything,
// outside its drive's folder: through "..", an absolute host path, another
// drive, a device name or a symbolic link planted in the folder.
//
// Input: byte 0 picks the call, byte 1 the current directory, the rest is
// the path.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <vector>
#include <string>

#include "fuzz/fuzz_support.h"
#include "virtual_pc/dos/virtual_dos.h"

namespace {

namespace fs = std::filesystem;
using namespace platform;

constexpr char kSecret[] = "OUTSIDE-SECRET";

struct Fixture {
  std::string top;      // holds c/, d/ and outside/
  std::string driveC;
  std::string driveD;
  std::string outside;
  // What must never change: the folder around the drives, the outside
  // folder, the folder in it and the file in it.
  std::array<struct stat, 4> before{};
  std::unique_ptr<vpc::VirtualDos> dos;
};

void Write(const std::string& path, const std::string& text) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return;
  [[maybe_unused]] const ssize_t done = write(fd, text.data(), text.size());
  close(fd);
}

// Creates what is missing (a call may have removed or renamed a file).
void Furnish(Fixture& f) {
  std::error_code e;
  for (const std::string& d : {f.driveC + "/SUB/DEEP", f.driveD + "/DDIR", f.outside + "/OUTDIR"}) {
    fs::create_directories(d, e);
  }
  if (!fs::exists(f.driveC + "/FILE.TXT")) Write(f.driveC + "/FILE.TXT", "inside");
  if (!fs::exists(f.driveC + "/SUB/INNER.TXT")) Write(f.driveC + "/SUB/INNER.TXT", "inner");
  if (!fs::exists(f.driveC + "/lower.txt")) Write(f.driveC + "/lower.txt", "lower");
  if (!fs::exists(f.driveD + "/ONLY.D")) Write(f.driveD + "/ONLY.D", "d");
  if (!fs::exists(f.outside + "/SECRET.TXT")) Write(f.outside + "/SECRET.TXT", kSecret);
  const std::pair<std::string, std::string> links[] = {
      {"../outside", "LINK"},           {f.outside, "ABSLINK"},
      {f.outside + "/SECRET.TXT", "SECRET.TXT"}, {"..", "UP"},
      {"../outside/SECRET.TXT", "SUB/SECRET.LNK"}, {"/etc", "ETC"},
      {"../../outside", "SUB/DEEP/OUT"}};
  for (const auto& [target, name] : links) {
    symlink(target.c_str(), (f.driveC + "/" + name).c_str());
  }
  mkfifo((f.driveC + "/PIPE").c_str(), 0644);
}

std::array<struct stat, 4> Watched(const Fixture& f) {
  std::array<struct stat, 4> s{};
  stat(f.top.c_str(), &s[0]);
  stat(f.outside.c_str(), &s[1]);
  stat((f.outside + "/OUTDIR").c_str(), &s[2]);
  stat((f.outside + "/SECRET.TXT").c_str(), &s[3]);
  return s;
}

Fixture& TheFixture() {
  static Fixture f = [] {
    Fixture made;
    made.top = (fs::temp_directory_path() / ("parvo-fuzz-dos-" + std::to_string(getpid()))).string();
    made.driveC = made.top + "/c";
    made.driveD = made.top + "/d";
    made.outside = made.top + "/outside";
    Furnish(made);
    made.before = Watched(made);
    made.dos = std::make_unique<vpc::VirtualDos>(
        std::map<char, std::string>{{'C', made.driveC}, {'D', made.driveD}}, "C:\\",
        std::vector<std::string>{"COMSPEC=C:\\COMMAND.COM"});
    return made;
  }();
  // The tree goes when the run ends (a run ended by a finding leaves it).
  static const bool cleanUp = std::atexit([] {
    std::error_code e;
    fs::remove_all(TheFixture().top, e);
  }) == 0;
  (void)cleanUp;
  return f;
}

// A host path is inside a drive when it lies below the drive's folder,
// names no "." or ".." and passes no link on the way.
bool Inside(const std::string& path, const Fixture& f) {
  std::string root;
  for (const std::string& r : {f.driveC, f.driveD}) {
    if (path == r || path.rfind(r + "/", 0) == 0) root = r;
  }
  if (root.empty()) return false;
  std::string walked = root;
  size_t at = root.size();
  while (at < path.size()) {
    const size_t next = path.find('/', at + 1);
    const std::string name = path.substr(at + 1, next == std::string::npos ? std::string::npos
                                                                           : next - at - 1);
    if (name.empty() || name == "." || name == "..") return false;
    walked += "/" + name;
    struct stat s {};
    if (lstat(walked.c_str(), &s) == 0 && S_ISLNK(s.st_mode)) return false;
    at = next == std::string::npos ? path.size() : next;
  }
  return true;
}

void ExpectOutsideUntouched(const Fixture& f, const std::string& what) {
  const std::array<struct stat, 4> now = Watched(f);
  for (size_t i = 0; i < now.size(); ++i) {
    const struct stat& a = now[i];
    const struct stat& b = f.before[i];
    fuzz::Expect(a.st_ino == b.st_ino && a.st_size == b.st_size && a.st_nlink == b.st_nlink &&
                     a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec,
                 what + ": something outside the drives changed");
  }
}

void ExpectMappedInside(const Fixture& f, const char* path, const std::string& what) {
  uint16_t error = 0;
  if (std::optional<std::string> host = f.dos->MapToHost(path, &error)) {
    fuzz::Expect(Inside(*host, f), what + " maps \"" + std::string(path) + "\" to " + *host);
  }
}

const char* const kCurrentDirectories[] = {"C:\\", "C:\\SUB", "C:\\SUB\\DEEP", "D:\\DDIR"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  Fixture& f = TheFixture();
  vpc::VirtualDos& dos = *f.dos;
  const char* current = kCurrentDirectories[data[1] % 4];
  dos.SetCurrentDrive(static_cast<uint8_t>(current[0] - 'A'));
  dos.ChangeDirectory(current);
  const std::string pathText(reinterpret_cast<const char*>(data + 2), size - 2);
  const char* path = pathText.c_str();  // as a DOS call sees it: up to a zero

  ExpectMappedInside(f, path, "MapToHost");
  bool changed = false;
  switch (data[0] % 8) {
    case 0: {  // open and read
      DosHandle handle = 0;
      if (dos.Open(path, kOpenRead, &handle) == kDosOk) {
        char buffer[64] = {};
        uint16_t got = 0;
        dos.Read(handle, buffer, sizeof buffer - 1, &got);
        dos.Close(handle);
        fuzz::Expect(std::strstr(buffer, kSecret) == nullptr, "read the outside file");
      }
      break;
    }
    case 1: {  // create, then remove what was made
      const std::optional<std::string> host = dos.MapToHost(path);
      DosHandle handle = 0;
      if (dos.Create(path, 0, &handle) == kDosOk) {
        dos.Close(handle);
        fuzz::Expect(host && Inside(*host, f), "created outside");
        changed = true;
      }
      break;
    }
    case 2: {
      if (dos.MakeDirectory(path) == kDosOk) changed = true;
      break;
    }
    case 3: {  // change directory: the new current directory is inside
      if (dos.ChangeDirectory(path) == kDosOk) {
        ExpectMappedInside(f, ".", "the current directory");
        ExpectMappedInside(f, "..\\FILE.TXT", "beside the current directory");
      }
      break;
    }
    case 4: {  // find first / next: nothing outside is listed
      FindData found{};
      for (uint16_t r = dos.FindFirst(path, 0xFF, &found); r == kDosOk; r = dos.FindNext(&found)) {
        fuzz::Expect(std::strcmp(found.name, "OUTDIR") != 0, "listed the outside folder");
      }
      break;
    }
    case 5: {
      if (dos.Delete(path) == kDosOk) changed = true;
      break;
    }
    case 6: {
      if (dos.RemoveDirectory(path) == kDosOk) changed = true;
      break;
    }
    case 7: {  // rename the fixture's file to the path, and back
      if (dos.Rename("C:\\FILE.TXT", path) == kDosOk) {
        ExpectMappedInside(f, path, "renamed");
        changed = true;
      }
      break;
    }
  }
  ExpectOutsideUntouched(f, "a call on \"" + pathText + "\"");
  if (changed) {
    // Back to the fixture: what the call made goes, what it removed comes back.
    // The drive folders themselves stay (the folder around them is watched).
    std::error_code e;
    for (const std::string& drive : {f.driveC, f.driveD}) {
      std::vector<fs::path> entries;
      for (const auto& entry : fs::directory_iterator(drive, e)) entries.push_back(entry.path());
      for (const fs::path& entry : entries) fs::remove_all(entry, e);
    }
    Furnish(f);
    f.dos = std::make_unique<vpc::VirtualDos>(
        std::map<char, std::string>{{'C', f.driveC}, {'D', f.driveD}}, "C:\\",
        std::vector<std::string>{"COMSPEC=C:\\COMMAND.COM"});
  }
  return 0;
}
