// Interrupt vectors (DOS functions 25h and 35h) and the processor's
// interrupt flag (CLI, STI). End of interrupt is written by the program to
// the 8259 command ports (20h, A0h) through PortIo.
#pragma once
#include <cstdint>

namespace platform {

// A vector: the handler and a context it receives. The machine's own BIOS
// handlers are vectors too; a program saves whatever GetVector returned and
// puts it back with SetVector.
struct InterruptVector {
  void (*handler)(void* context) = nullptr;
  void* context = nullptr;
  bool operator==(const InterruptVector&) const = default;
};

class Interrupts {
 public:
  virtual ~Interrupts() = default;
  // DOS function 35h.
  virtual InterruptVector GetVector(uint8_t number) = 0;
  // DOS function 25h.
  virtual void SetVector(uint8_t number, InterruptVector vector) = 0;
  // CLI and STI. While disabled, no hardware interrupt is delivered.
  virtual void Disable() = 0;
  virtual void Enable() = 0;
};

}  // namespace platform
