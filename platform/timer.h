// BIOS time-of-day service (int 1Ah function 00h).
#pragma once
#include <cstdint>

namespace platform {

class Timer {
 public:
  virtual ~Timer() = default;
  // Ticks since midnight (CX:DX), 18.2 per second.
  virtual uint32_t GetTickCount() = 0;
};

}  // namespace platform
