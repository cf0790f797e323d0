// The virtual PC's DOS: drives mapped onto host folders, handle-based files,
// find first/next, directories and the environment.
//
// Every DOS path is resolved one component at a time from the drive's root
// folder with openat(O_NOFOLLOW): a path can never climb above the root
// ("C:\..\..\OUT" is C:\OUT), host symbolic links are never followed, and
// host names that are not valid 8.3 DOS names are invisible. Nothing outside
// the mapped folders is read or written.
#pragma once
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/dos_files.h"
#include "virtual_pc/core/snapshot.h"
#include "virtual_pc/dos/dos_path.h"
#include "virtual_pc/dos/host_directory.h"

namespace vpc {

class VirtualDos : public platform::DosFiles, public SnapshotPart {
 public:
  // drives: drive letter (A-Z, either case) -> absolute host folder, which
  // must exist. currentDirectory: the current drive and its directory, as a
  // DOS path ("C:\" or "C:\NETCFG"); the other drives start at their roots.
  // environment: "NAME=value" entries in order. Throws std::invalid_argument
  // with a one-line reason when any of these cannot be used.
  VirtualDos(const std::map<char, std::string>& drives,
             const std::string& currentDirectory,
             std::vector<std::string> environment);
  ~VirtualDos() override;
  VirtualDos(const VirtualDos&) = delete;
  VirtualDos& operator=(const VirtualDos&) = delete;

  // The host path a DOS path stands for: the existing host entry (matched
  // without regard to case), or for a last component that does not exist yet
  // the name DOS would create (upper case). nullopt when the path cannot be
  // mapped; *error (when given) then receives the DOS error code.
  std::optional<std::string> MapToHost(const char* dosPath,
                                       uint16_t* error = nullptr) const;

  // "C:\NETCFG": the current drive and its current directory.
  std::string CurrentPath() const;

  // platform::DosFiles
  uint16_t Create(const char* path, uint8_t attributes,
                  platform::DosHandle* handle) override;
  uint16_t Open(const char* path, uint8_t mode,
                platform::DosHandle* handle) override;
  uint16_t Close(platform::DosHandle handle) override;
  uint16_t Read(platform::DosHandle handle, void* buffer, uint16_t count,
                uint16_t* done) override;
  uint16_t Write(platform::DosHandle handle, const void* buffer,
                 uint16_t count, uint16_t* done) override;
  uint16_t Seek(platform::DosHandle handle, uint8_t origin, int32_t offset,
                uint32_t* position) override;
  uint16_t Commit(platform::DosHandle handle) override;
  uint16_t FindFirst(const char* pattern, uint8_t attributeMask,
                     platform::FindData* data) override;
  uint16_t FindNext(platform::FindData* data) override;
  uint16_t MakeDirectory(const char* path) override;
  uint16_t RemoveDirectory(const char* path) override;
  uint16_t ChangeDirectory(const char* path) override;
  uint16_t Delete(const char* path) override;
  uint16_t Rename(const char* oldPath, const char* newPath) override;
  uint8_t GetCurrentDrive() override;
  uint16_t SetCurrentDrive(uint8_t drive) override;
  uint16_t GetCurrentDirectory(uint8_t drive, char* buffer) override;
  const char* GetEnvironment(const char* name) override;

  // SnapshotPart: the current drive, every drive's current directory and the
  // hidden/system attributes, which a child program shares with its parent.
  void SaveTo(Snapshot& snapshot) const override;
  void RestoreFrom(const Snapshot& snapshot) override;

  // Handles 0-4 are the standard devices; files get 5 to 19.
  static constexpr platform::DosHandle kFirstFileHandle = 5;
  static constexpr int kFileHandleCount = 15;

 private:
  struct Drive {
    bool mapped = false;
    std::string hostRoot;    // canonical host folder
    Fd rootFd;               // held open for the whole run
    DosDirectory current;    // components below the root, upper case
    std::string volumeLabel; // up to 11 characters; empty: none
  };
  struct OpenFile {
    Fd fd;
    bool readable = false;
    bool writable = false;
  };
  struct FoundEntry {
    uint8_t attribute = 0;
    uint16_t time = 0;
    uint16_t date = 0;
    uint32_t size = 0;
    std::string name;  // 8.3, upper case
  };
  struct Search {
    uint32_t id = 0;  // 0: slot free
    std::vector<FoundEntry> entries;
    size_t next = 0;
  };

  // A resolved path: the opened parent folder and the last component.
  struct Resolved {
    int drive = 0;  // 0 = A
    DosDirectory parent;  // DOS components of the parent folder
    Fd parentFd;
    std::string dosName;   // canonical 8.3 name of the last component
    std::string hostName;  // the existing host entry's name, or dosName
    bool exists = false;
    bool isDirectory = false;
    bool isRoot = false;  // the path names the drive's root itself
    // The name is free for DOS but its host slot holds something DOS cannot
    // use (a link, a device node): nothing may be created there.
    bool blocked = false;
  };
  enum class LastName { kPlain, kPattern };

  // kDosOk with the parent folder open, or the error of the path itself
  // (kDosInvalidDrive, kDosPathNotFound; kDosFileNotFound for a last name
  // DOS refuses, kDosAccessDenied for a device name). A missing last
  // component is no error: `exists` tells. hostPath receives the host path.
  uint16_t Resolve(const char* dosPath, LastName lastName, Resolved* out,
                   std::string* hostPath = nullptr) const;
  uint16_t OpenDirectory(int drive, const DosDirectory& directory, Fd* out,
                         std::string* hostPath = nullptr) const;
  uint16_t ParseFor(const char* dosPath, ParsedPath* parsed, int* drive) const;
  OpenFile* FileFor(platform::DosHandle handle);
  uint16_t Adopt(Fd fd, bool readable, bool writable,
                 platform::DosHandle* handle);
  bool HandlesFull() const;
  // Carries the hidden/system attributes of a renamed entry (and of
  // everything below a renamed directory) over to its new name.
  void MoveAttributes(const std::string& from, const std::string& to);
  uint8_t ExtraAttributes(int drive, const DosDirectory& parent,
                          const std::string& name) const;
  std::string AttributeKey(int drive, const DosDirectory& parent,
                           const std::string& name) const;
  bool IsCurrentOrAbove(int drive, const DosDirectory& directory) const;
  uint16_t CollectEntries(const Resolved& where, const std::string& pattern,
                          uint8_t attributeMask,
                          std::vector<FoundEntry>* entries) const;
  uint16_t NextFound(Search& search, platform::FindData* data);

  std::array<Drive, 26> drives_;
  int currentDrive_ = 2;
  std::vector<std::string> environment_;
  std::array<OpenFile, kFileHandleCount> files_;
  // Hidden and system attributes, which host files cannot carry, keyed by
  // drive letter and DOS path ("C:\SUB\FILE.TXT").
  std::map<std::string, uint8_t> extraAttributes_;
  std::array<Search, 64> searches_;
  uint32_t nextSearchId_ = 1;
};

}  // namespace vpc
