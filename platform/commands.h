// The command interpreter: runs a command line and waits for it to end.
#pragma once
#include <cstdint>

namespace platform {

class Commands {
 public:
  virtual ~Commands() = default;
  // Runs `interpreter` (a DOS path, as COMSPEC names it) with the arguments
  // "/c" and `commandLine`, as DOS function 4B00h would. Returns 0 when it
  // ran, or the DOS error code when the interpreter could not be started.
  // *exitCode (when not null) receives the command's exit status.
  virtual uint16_t Execute(const char* interpreter, const char* commandLine,
                           uint8_t* exitCode) = 0;
};

}  // namespace platform
