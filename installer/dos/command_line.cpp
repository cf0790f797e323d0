/*
 * Runs a command line by trying interpreters in turn until one starts: the one COMSPEC names, then
 * a command.com in each PATH directory.
 */
#include "installer/dos/command_line.h"

#include <cstring>
#include <string>

#include "installer/dos/dos_path.h"
#include "platform/platform.h"

namespace parvoset {
namespace {

bool RunWith(const char* interpreter, const char* commandLine) {
  // Execute fills this in and it is dropped: true means only that the interpreter ran, so a
  // failing command does not cause a second try.
  uint8_t exitCode = 0;
  return platform::GetCommands().Execute(interpreter, commandLine,
                                         &exitCode) == platform::kDosOk;
}

}  // namespace

void RunCommandLine(const char* commandLine) {
  platform::DosFiles& dos = platform::GetDosFiles();
  const char* comspec = dos.GetEnvironment("COMSPEC");
  if (comspec != nullptr && comspec[0] != '\0' && RunWith(comspec, commandLine)) {
    return;
  }
  const char* path = dos.GetEnvironment("PATH");
  if (path == nullptr) return;
  const std::string directories = path;
  size_t at = 0;
  // With "C:\DOS;;D:\" the empty middle part is skipped, and the last part leaves at one past the
  // size, which ends the loop.
  while (at <= directories.size()) {
    size_t end = directories.find(';', at);
    if (end == std::string::npos) end = directories.size();
    const std::string directory = directories.substr(at, end - at);
    at = end + 1;
    if (directory.empty()) continue;
    const std::string interpreter = JoinDosPath(directory.c_str(), "command.com");
    if (RunWith(interpreter.c_str(), commandLine)) return;
  }
}

}  // namespace parvoset
