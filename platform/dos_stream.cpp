// Skeleton: streams fail to open until the implementation lands.
#include "platform/dos_stream.h"

namespace platform {

DosStream::~DosStream() = default;
bool DosStream::Open(const char*, Mode, bool) { error_ = kErrNoEntry; return false; }
size_t DosStream::Read(void*, size_t) { return 0; }
bool DosStream::ReadLine(char*, size_t) { return false; }
int DosStream::GetChar() { return -1; }
size_t DosStream::Write(const void*, size_t) { return 0; }
bool DosStream::WriteString(const char*) { return false; }
bool DosStream::Flush(bool) { return false; }
bool DosStream::Close() { return false; }
bool DosStream::FillBuffer() { return false; }
bool DosStream::FlushBuffer() { return false; }
bool DosStream::PutRaw(uint8_t) { return false; }

}  // namespace platform
