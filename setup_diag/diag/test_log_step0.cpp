// STEP 0 of the test log, written before anything touches the screen or the
// board: the machine's config.sys and autoexec.bat, and a map of the I/O
// port space from 200h up.
#include <cstring>

#include "platform/dos_stream.h"
#include "platform/platform.h"
#include "setup_diag/diag/test_log.h"
#include "setup_diag/diag/test_log_lines.h"
#include "setup_diag/diag/test_log_stream.h"

namespace {

// "C:\" of "C:\COMMAND.COM": the root of the drive the system booted from.
constexpr size_t kRootLength = 3;
constexpr size_t kStartupPathSize = kRootLength + sizeof "autoexec.bat";

constexpr uint32_t kFirstMapLine = 0x200;
constexpr uint32_t kLastMapLine = 0xFFE0;
constexpr uint32_t kPortsPerLine = 0x20;
constexpr uint32_t kHalfLine = 0x10;

// Builds root + file name; false when COMSPEC does not give a root.
bool StartupFilePath(const char* fileName, char* path) {
  const char* comspec = platform::GetDosFiles().GetEnvironment("COMSPEC");
  if (comspec == nullptr || std::strlen(comspec) < kRootLength) return false;
  std::memcpy(path, comspec, kRootLength);
  std::strcpy(path + kRootLength, fileName);
  return true;
}

// The file's text as text-mode reading delivers it, or the placeholder;
// the END line follows on the same line when the text does not end in a
// line feed.
void LogStartupFile(const char* header, const char* fileName, const char* placeholder) {
  LogText(header);
  LogText("\n");
  char path[kStartupPathSize];
  platform::DosStream file;
  if (StartupFilePath(fileName, path) &&
      file.Open(path, platform::DosStream::Mode::kRead, true)) {
    char block[256];
    for (size_t count; (count = file.Read(block, sizeof block)) > 0;) {
      testLogStream->Write(block, count);
    }
    file.Close();
  } else {
    LogText(placeholder);
  }
  LogText(kEndLine);
  LogText("\n\n\n");
}

void LogPortValue(uint32_t port) {
  const uint8_t value = platform::GetPortIo().In8(static_cast<uint16_t>(port));
  if (!LogFormat("%02X ", value)) FailTestLog();
}

// One line: 32 ports, or 16 when the port at the line base and the one 16
// above read differently (a device that decodes fewer address lines would
// otherwise show the same registers twice).
// Ports are counted in 32 bits: the last line ends at FFFFh.
void LogPortLine(uint32_t base) {
  if (!LogFormat("\n$%4X-- ", static_cast<unsigned>(base))) FailTestLog();
  for (uint32_t port = base; port < base + kHalfLine; ++port) LogPortValue(port);
  platform::PortIo& ports = platform::GetPortIo();
  const uint8_t atBase = ports.In8(static_cast<uint16_t>(base));
  const uint8_t aboveHalf = ports.In8(static_cast<uint16_t>(base + kHalfLine));
  if (atBase != aboveHalf) return;
  for (uint32_t port = base + kHalfLine; port < base + kPortsPerLine; ++port) {
    LogPortValue(port);
  }
}

void LogIoMap() {
  LogText(kIoMapHeader);
  LogText("\n");
  LogText("        00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F");
  LogText(" 10 11 12 13 14 15 16 17 18 19 1A 1B 1C 1D 1E 1F\n");
  for (uint32_t base = kFirstMapLine; base <= kLastMapLine; base += kPortsPerLine) {
    LogPortLine(base);
  }
}

}  // namespace

bool BeginTestLog() {
  if (!CreateTestLog()) return false;
  LogStepOpener(0);
  LogStartupFile(kConfigSysHeader, "config.sys", "No config.sys!");
  LogStartupFile(kAutoexecHeader, "autoexec.bat", "No autoexec.bat!");
  LogIoMap();
  if (!LogText("\n") || !FlushTestLog()) FailTestLog();
  return true;
}
