/*
 * Buffers file input and output over DOS handles, with optional text-mode line-end translation.
 * One 512-byte buffer serves both directions, and lastWasRead_ tells whether it holds read-ahead
 * or pending output; the two Switch methods settle the old contents before the other direction
 * uses it. Reads refill through FillBuffer, while writes collect through PutRaw and reach DOS in
 * FlushBuffer. A write can therefore fail long after Write accepted the data, so writeFailed_
 * remembers the loss until Close reports it.
 */
#include "platform/dos_stream.h"

#include <algorithm>
#include <cstring>

#include "platform/platform.h"

namespace platform {
namespace {

constexpr uint8_t kCtrlZ = 0x1A;
constexpr uint8_t kCr = 0x0D;
constexpr uint8_t kLf = 0x0A;
// The largest block one DOS read or write moves.
constexpr size_t kMaxTransfer = 0xFFF0;

int ErrorNumber(uint16_t dosError) {
  switch (dosError) {
    case kDosFileNotFound:
    case kDosPathNotFound:
    case kDosInvalidDrive:
      return kErrNoEntry;
    case kDosTooManyOpenFiles:
      return kErrTooMany;
    case kDosInvalidHandle:
      return kErrBadHandle;
    default:
      // Every code not listed above, write and read faults included, is reported as an access
      // error.
      return kErrAccess;
  }
}

}  // namespace

DosStream::~DosStream() {
  if (open_) Close();
}

bool DosStream::Open(const char* path, Mode mode, bool text) {
  // Reusing an open stream closes the old file first; the result of that close is dropped.
  if (open_) Close();
  DosFiles& dos = GetDosFiles();
  uint16_t error = kDosOk;
  DosHandle handle = 0;
  switch (mode) {
    case Mode::kRead:
      error = dos.Open(path, kOpenRead, &handle);
      break;
    case Mode::kUpdate:
      error = dos.Open(path, kOpenReadWrite, &handle);
      break;
    case Mode::kWrite:
    case Mode::kReadWrite:
      error = dos.Create(path, 0, &handle);
      break;
    case Mode::kAppend:
      error = dos.Open(path, kOpenWrite, &handle);
      // Only a missing file is created; a missing directory or a denied access stays an error.
      if (error == kDosFileNotFound) error = dos.Create(path, 0, &handle);
      break;
  }
  if (error != kDosOk) {
    error_ = ErrorNumber(error);
    return false;
  }
  handle_ = handle;
  open_ = true;
  text_ = text;
  append_ = mode == Mode::kAppend;
  writeFailed_ = false;
  readable_ = mode == Mode::kRead || mode == Mode::kReadWrite ||
              mode == Mode::kUpdate;
  writable_ = mode != Mode::kRead;
  atEnd_ = false;
  lastWasRead_ = false;
  bufferFill_ = 0;
  bufferPos_ = 0;
  error_ = 0;
  return true;
}

bool DosStream::SwitchToReading() {
  // Pending output has to reach the file before the buffer is reused for input, and a failed flush
  // stops the read.
  if (!lastWasRead_ && bufferFill_ > 0 && !FlushBuffer()) return false;
  if (!lastWasRead_) {
    bufferFill_ = 0;
    bufferPos_ = 0;
  }
  lastWasRead_ = true;
  return true;
}

bool DosStream::SwitchToWriting() {
  if (lastWasRead_) {
    // Give back what was read ahead, so that the write lands where the
    // reader stands.
    size_t unread = bufferFill_ - bufferPos_;
    uint32_t position = 0;
    if (unread > 0 &&
        GetDosFiles().Seek(handle_, kSeekCurrent, -int32_t(unread), &position) !=
            kDosOk) {
      error_ = kErrAccess;
      return false;
    }
    bufferFill_ = 0;
    bufferPos_ = 0;
    lastWasRead_ = false;
  }
  return true;
}

bool DosStream::FillBuffer() {
  uint16_t done = 0;
  uint16_t error = GetDosFiles().Read(handle_, buffer_, sizeof buffer_, &done);
  bufferPos_ = 0;
  // A read error looks like the end of the file to callers; only error_ tells them apart.
  bufferFill_ = error == kDosOk ? done : 0;
  if (error != kDosOk) error_ = ErrorNumber(error);
  if (bufferFill_ == 0) atEnd_ = true;
  return bufferFill_ > 0;
}

int DosStream::GetRaw() {
  if (bufferPos_ == bufferFill_ && !FillBuffer()) return -1;
  return buffer_[bufferPos_++];
}

int DosStream::GetChar() {
  if (!open_ || !readable_) {
    error_ = kErrBadHandle;
    return -1;
  }
  if (atEnd_ || !SwitchToReading()) return -1;
  int c = GetRaw();
  if (!text_ || c < 0) return c;
  if (c == kCtrlZ) {
    // Ctrl-Z ends a text file; it stays unread, like the end of the file.
    --bufferPos_;
    atEnd_ = true;
    return -1;
  }
  if (c != kCr) return c;
  // The CR may be the last byte of a block, in which case this refills the buffer. After any
  // successful GetRaw the position is at least 1, so stepping back one byte stays inside the
  // buffer.
  int next = GetRaw();
  if (next == kLf) return kLf;
  if (next >= 0) --bufferPos_;  // a lone CR is kept
  atEnd_ = false;               // the CR itself is still data
  return kCr;
}

size_t DosStream::Read(void* buffer, size_t size) {
  if (!open_ || !readable_) {
    error_ = kErrBadHandle;
    return 0;
  }
  uint8_t* into = static_cast<uint8_t*>(buffer);
  size_t count = 0;
  // Text goes through GetChar byte by byte, so size counts translated characters, not bytes in the
  // file.
  if (text_) {
    while (count < size) {
      int c = GetChar();
      if (c < 0) break;
      into[count++] = uint8_t(c);
    }
    return count;
  }
  if (atEnd_ || !SwitchToReading()) return 0;
  while (count < size) {
    // Buffered bytes are handed out before any direct read, which keeps the data in file order.
    if (bufferPos_ < bufferFill_) {
      size_t take = std::min(size - count, bufferFill_ - bufferPos_);
      std::memcpy(into + count, buffer_ + bufferPos_, take);
      bufferPos_ += take;
      count += take;
      continue;
    }
    if (size - count >= sizeof buffer_) {
      // Large reads go straight into the caller's buffer.
      uint16_t done = 0;
      // The DOS count is 16 bits wide, so the size is capped before the cast: 70000 bytes are
      // requested as 65520 and then 4480.
      uint16_t want = uint16_t(std::min(size - count, kMaxTransfer));
      uint16_t error = GetDosFiles().Read(handle_, into + count, want, &done);
      if (error != kDosOk) error_ = ErrorNumber(error);
      if (error != kDosOk || done == 0) {
        atEnd_ = true;
        break;
      }
      count += done;
      continue;
    }
    if (!FillBuffer()) break;
  }
  return count;
}

bool DosStream::ReadLine(char* buffer, size_t size, size_t* length) {
  if (length != nullptr) *length = 0;
  if (size == 0) return false;
  size_t count = 0;
  // One place is kept for the terminating zero. A longer line continues in the next call: with
  // size 5, "abcdef" and a line feed come back as "abcd", then "ef" with the line feed.
  while (count + 1 < size) {
    int c = GetChar();
    if (c < 0) break;
    buffer[count++] = char(c);
    if (c == '\n') break;
  }
  buffer[count] = '\0';
  if (length != nullptr) *length = count;
  return count > 0;
}

bool DosStream::PutRaw(uint8_t byte) {
  // A full buffer is flushed only when another byte arrives, so up to 512 bytes can wait for Flush
  // or Close.
  if (bufferFill_ == sizeof buffer_ && !FlushBuffer()) return false;
  buffer_[bufferFill_++] = byte;
  return true;
}

bool DosStream::FlushBuffer() {
  // After a read the buffer holds input, which must not be written back.
  if (lastWasRead_ || bufferFill_ == 0) return true;
  DosFiles& dos = GetDosFiles();
  uint32_t position = 0;
  // Seeking before each block puts it at the current end of the file, wherever the position was.
  if (append_ && dos.Seek(handle_, kSeekEnd, 0, &position) != kDosOk) {
    error_ = kErrAccess;
    writeFailed_ = true;
    bufferFill_ = 0;
    return false;
  }
  uint16_t done = 0;
  // Never a write of no bytes: DOS would cut the file at the position.
  uint16_t error = dos.Write(handle_, buffer_, uint16_t(bufferFill_), &done);
  size_t pending = bufferFill_;
  // Cleared before the result is checked: a failed block is dropped, not retried.
  bufferFill_ = 0;
  if (error != kDosOk) {
    error_ = ErrorNumber(error);
    writeFailed_ = true;
    return false;
  }
  if (done < pending) {
    error_ = kErrNoSpace;
    writeFailed_ = true;
    return false;
  }
  return true;
}

size_t DosStream::Write(const void* data, size_t size) {
  if (!open_ || !writable_) {
    error_ = kErrBadHandle;
    return 0;
  }
  if (!SwitchToWriting()) return 0;
  const uint8_t* from = static_cast<const uint8_t*>(data);
  for (size_t i = 0; i < size; ++i) {
    // The result counts source bytes, not the added CRs: "A", LF, "B" returns 3 though 4 bytes are
    // buffered.
    if (text_ && from[i] == kLf && !PutRaw(kCr)) return i;
    if (!PutRaw(from[i])) return i;
  }
  return size;
}

bool DosStream::WriteString(const char* text) {
  size_t length = std::strlen(text);
  // True means the text was accepted, possibly only into the buffer; a disk error can still show
  // up at Flush or Close.
  return Write(text, length) == length;
}

bool DosStream::Flush(bool commit) {
  if (!open_) {
    error_ = kErrBadHandle;
    return false;
  }
  bool ok = true;
  if (lastWasRead_) {
    ok = SwitchToWriting();  // drops the read-ahead, keeps the position
  } else {
    ok = FlushBuffer();
  }
  if (commit) {
    uint16_t error = GetDosFiles().Commit(handle_);
    if (error != kDosOk) {
      error_ = ErrorNumber(error);
      ok = false;
    }
  }
  return ok;
}

bool DosStream::Close() {
  if (!open_) {
    error_ = kErrBadHandle;
    return false;
  }
  // Read-ahead is simply dropped, since the position no longer matters once the handle closes.
  bool ok = lastWasRead_ ? true : FlushBuffer();
  if (writeFailed_) ok = false;
  uint16_t error = GetDosFiles().Close(handle_);
  if (error != kDosOk) {
    error_ = ErrorNumber(error);
    ok = false;
  }
  // The stream counts as closed even if DOS reported an error, so the destructor doesn't close the
  // handle again.
  open_ = false;
  bufferFill_ = 0;
  bufferPos_ = 0;
  return ok;
}

}  // namespace platform
