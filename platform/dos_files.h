// DOS file and directory services (int 21h), handle based, and the DOS
// environment. Every call returns a DOS error code (0 on success).
#pragma once
#include <cstdint>

namespace platform {

using DosHandle = uint16_t;

// DOS error codes (AX after a failed call with the carry flag set).
enum : uint16_t {
  kDosOk = 0,
  kDosInvalidFunction = 1,
  kDosFileNotFound = 2,
  kDosPathNotFound = 3,
  kDosTooManyOpenFiles = 4,
  kDosAccessDenied = 5,
  kDosInvalidHandle = 6,
  kDosInvalidAccessCode = 12,
  kDosInvalidDrive = 15,
  kDosCurrentDirectory = 16,  // attempt to remove the current directory
  kDosNotSameDevice = 17,
  kDosNoMoreFiles = 18,
  kDosWriteFault = 29,
  kDosReadFault = 30,
  kDosFileExists = 80,
};

// File attributes.
enum : uint8_t {
  kAttrReadOnly = 0x01,
  kAttrHidden = 0x02,
  kAttrSystem = 0x04,
  kAttrVolume = 0x08,
  kAttrDirectory = 0x10,
  kAttrArchive = 0x20,
};

// Open modes (AL of function 3Dh, access bits).
enum : uint8_t {
  kOpenRead = 0,
  kOpenWrite = 1,
  kOpenReadWrite = 2,
};

// Seek origins (AL of function 42h).
enum : uint8_t {
  kSeekSet = 0,
  kSeekCurrent = 1,
  kSeekEnd = 2,
};

// The disk transfer area of find first / find next.
struct FindData {
  uint8_t reserved[21];  // search state, owned by DOS
  uint8_t attribute;
  uint16_t time;
  uint16_t date;
  uint32_t size;
  char name[13];  // 8.3, upper case, zero terminated
};

class DosFiles {
 public:
  virtual ~DosFiles() = default;
  // 3Ch: create or truncate.
  virtual uint16_t Create(const char* path, uint8_t attributes,
                          DosHandle* handle) = 0;
  // 3Dh.
  virtual uint16_t Open(const char* path, uint8_t mode, DosHandle* handle) = 0;
  // 3Eh.
  virtual uint16_t Close(DosHandle handle) = 0;
  // 3Fh: *done receives the count read (0 at the end of the file).
  virtual uint16_t Read(DosHandle handle, void* buffer, uint16_t count,
                        uint16_t* done) = 0;
  // 40h: *done receives the count written (less than count: disk full).
  virtual uint16_t Write(DosHandle handle, const void* buffer, uint16_t count,
                         uint16_t* done) = 0;
  // 42h.
  virtual uint16_t Seek(DosHandle handle, uint8_t origin, int32_t offset,
                        uint32_t* position) = 0;
  // 68h: commit the file's data to the disk.
  virtual uint16_t Commit(DosHandle handle) = 0;
  // 4Eh, 4Fh. The pattern may hold a drive, a directory and wildcards in its
  // last component; entries whose attributes have bits (hidden, system,
  // directory, volume) that the mask lacks are skipped.
  virtual uint16_t FindFirst(const char* pattern, uint8_t attributeMask,
                             FindData* data) = 0;
  virtual uint16_t FindNext(FindData* data) = 0;
  // 39h, 3Ah, 3Bh.
  virtual uint16_t MakeDirectory(const char* path) = 0;
  virtual uint16_t RemoveDirectory(const char* path) = 0;
  virtual uint16_t ChangeDirectory(const char* path) = 0;
  // 41h.
  virtual uint16_t Delete(const char* path) = 0;
  // 56h.
  virtual uint16_t Rename(const char* oldPath, const char* newPath) = 0;
  // 19h: current drive, 0 = A.
  virtual uint8_t GetCurrentDrive() = 0;
  // 0Eh: select the current drive (0 = A). Returns kDosInvalidDrive for a
  // drive that does not exist.
  virtual uint16_t SetCurrentDrive(uint8_t drive) = 0;
  // 47h: current directory of a drive (0 = default, 1 = A), without the drive
  // and the leading backslash, into a 64-byte buffer.
  virtual uint16_t GetCurrentDirectory(uint8_t drive, char* buffer) = 0;
  // The DOS environment: value of a variable, or nullptr when it is not set.
  // Names are compared without regard to case.
  virtual const char* GetEnvironment(const char* name) = 0;
};

}  // namespace platform
