// Buffered file streams over the DOS file services, as a DOS C library gives
// them: binary or text mode (text: CR LF read as LF and LF written as CR LF,
// Ctrl-Z ends the data on reading), line reads, string writes, flush with
// commit. Failures leave a C-library error number (DOS numbering: ENOENT 2,
// EMFILE 4, EACCES 5, EBADF 6, ENOSPC 28) in Error().
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/dos_files.h"

namespace platform {

enum : int {
  kErrNoEntry = 2,     // ENOENT
  kErrTooMany = 4,     // EMFILE
  kErrAccess = 5,      // EACCES
  kErrBadHandle = 6,   // EBADF
  kErrNoSpace = 28,    // ENOSPC
};

class DosStream {
 public:
  enum class Mode {
    kRead,       // "r": existing file
    kWrite,      // "w": created or emptied
    kReadWrite,  // "w+": created or emptied, then read and written
    kAppend,     // "a": created when missing, written at its end
    kUpdate,     // "r+": existing file, read and written
  };

  DosStream() = default;
  ~DosStream();  // closes without reporting
  DosStream(const DosStream&) = delete;
  DosStream& operator=(const DosStream&) = delete;

  bool Open(const char* path, Mode mode, bool text);
  bool IsOpen() const { return open_; }
  // Reads up to size bytes; returns the count (0 at the end).
  size_t Read(void* buffer, size_t size);
  // Like fgets: up to size - 1 characters, the line feed included, then a
  // zero. Returns false at the end of the file with nothing read. *length,
  // when given, receives the count of characters stored: a line may hold
  // NUL bytes, which the terminating zero alone cannot tell from its end.
  bool ReadLine(char* buffer, size_t size, size_t* length = nullptr);
  // Next character, or -1 at the end.
  int GetChar();
  bool AtEnd() const { return atEnd_; }
  size_t Write(const void* data, size_t size);
  bool WriteString(const char* text);
  // Writes buffered data; with commit the data is also committed to the disk.
  bool Flush(bool commit);
  // Flushes and closes; false when either failed, or when any earlier write
  // of the stream's data failed (so that a lost block is never reported as
  // a good file).
  bool Close();
  int Error() const { return error_; }

 private:
  bool FillBuffer();
  bool FlushBuffer();
  bool PutRaw(uint8_t byte);
  int GetRaw();
  // The buffer serves one direction at a time; these hand it over.
  bool SwitchToReading();
  bool SwitchToWriting();

  DosHandle handle_ = 0;
  bool open_ = false;
  bool text_ = false;
  bool readable_ = false;
  bool writable_ = false;
  bool append_ = false;  // every write goes to the end of the file
  bool writeFailed_ = false;
  bool atEnd_ = false;
  bool lastWasRead_ = false;
  int error_ = 0;
  uint8_t buffer_[512] = {};
  size_t bufferFill_ = 0;  // bytes in buffer_ (read: available; write: pending)
  size_t bufferPos_ = 0;   // next byte to hand out when reading
};

}  // namespace platform
