#include "setup_diag/diag/test_log_stream.h"

#include <cstdio>
#include <new>

#include "setup_diag/diag/test_log.h"
#include "setup_diag/diag/test_log_lines.h"
#include "setup_diag/program/program_exit.h"

namespace {

constexpr char kLogFileName[] = "K731Log";

// The stream lives here rather than as a static object: it must never be
// destroyed after the platform it writes through has gone, and it is made
// and ended explicitly by the log's own operations.
alignas(platform::DosStream) unsigned char streamStorage[sizeof(platform::DosStream)];

void EndStream() {
  testLogStream->~DosStream();
  testLogStream = nullptr;
}

}  // namespace

platform::DosStream* testLogStream = nullptr;

bool CreateTestLog() {
  CloseTestLogAtExit();
  testLogStream = new (streamStorage) platform::DosStream;
  if (!testLogStream->Open(kLogFileName, platform::DosStream::Mode::kWrite, true)) {
    EndStream();
    return false;
  }
  return true;
}

bool CloseTestLog() {
  if (testLogStream == nullptr) return false;
  const bool closed = testLogStream->Close();
  if (closed) EndStream();
  return closed;
}

bool LogText(const char* text) {
  return testLogStream != nullptr && testLogStream->WriteString(text);
}

bool LogFormatV(const char* format, va_list arguments) {
  char line[128];
  const int length = std::vsnprintf(line, sizeof line, format, arguments);
  if (length < 0 || static_cast<size_t>(length) >= sizeof line) return false;
  return LogText(line);
}

bool LogFormat(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  const bool written = LogFormatV(format, arguments);
  va_end(arguments);
  return written;
}

bool FlushTestLog() {
  return testLogStream != nullptr && testLogStream->Flush(true);
}

void LogStepOpener(int step) {
  if (step > 0) LogText("\n\n");
  LogFormat(kStepOpenerFormat, step);
  LogText("\n");
}

void LogEndLine() {
  LogText(kEndLine);
  LogText("\n");
}

void FailTestLog() {
  const int errorNumber = testLogStream != nullptr ? testLogStream->Error() : 0;
  FatalExit(kFatalFileOperation, errorNumber);
}

void CloseTestLogAtExit() {
  if (testLogStream == nullptr) return;
  // The run is ending anyway: what reached the disk stays there.
  testLogStream->Close();
  EndStream();
}
