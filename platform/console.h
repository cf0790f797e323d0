// DOS console (int 21h): direct console input and output.
#pragma once
#include <cstdint>

namespace platform {

class Console {
 public:
  virtual ~Console() = default;
  // Function 07h: one byte from the keyboard without echo; waits. An extended
  // key gives 00h and then its scan code on the next call.
  virtual uint8_t DirectInput() = 0;
  // Function 06h (DL not FFh): writes one character at the cursor as the
  // console device does (teletype: CR, LF, BS, BEL handled; the cursor moves).
  virtual void DirectOutput(uint8_t character) = 0;
};

}  // namespace platform
