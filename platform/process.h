// The running program: its standard output and its end.
#pragma once
#include <cstddef>
#include <cstdint>

namespace platform {

class Process {
 public:
  virtual ~Process() = default;
  // Standard output (DOS handle 1), byte for byte.
  virtual void WriteStandardOutput(const char* data, size_t size) = 0;
  // DOS function 4Ch: ends the program with a status. Never returns.
  [[noreturn]] virtual void Exit(uint8_t status) = 0;
};

}  // namespace platform
