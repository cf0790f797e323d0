#include "setup_diag/diag/test_log_stream.h"

#include <cstdio>
#include <new>

#include "setup_diag/diag/test_log.h"
#include "setup_diag/diag/test_log_lines.h"
#include "setup_diag/flow/program_exit.h"

namespace {

constexpr char kLogFileName[] = "K731Log";

}  // namespace

platform::DosStream* testLogStream = nullptr;

bool CreateTestLog() {
  // Allocated rather than static: the stream must never be destroyed after
  // the platform it writes through has gone.
  platform::DosStream* stream = new (std::nothrow) platform::DosStream;
  if (stream == nullptr) return false;
  if (!stream->Open(kLogFileName, platform::DosStream::Mode::kWrite, true)) {
    delete stream;
    return false;
  }
  testLogStream = stream;
  return true;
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
  delete testLogStream;
  testLogStream = nullptr;
}
