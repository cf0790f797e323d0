// BIOS keyboard service (int 16h).
#pragma once
#include <cstdint>

namespace platform {

class Keyboard {
 public:
  virtual ~Keyboard() = default;
  // Function 00h: waits for a key and removes it from the BIOS buffer.
  // Low byte the character (00h for an extended key), high byte the scan code.
  virtual uint16_t ReadKey() = 0;
  // Function 01h: whether a key is waiting (zero flag clear); the key stays in
  // the buffer. When one is, *key receives it (if key is not null).
  virtual bool KeyAvailable(uint16_t* key) = 0;
};

}  // namespace platform
