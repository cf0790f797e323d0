/*
 * Builds key reading, short delays, tick timing and program exit on the platform services, polling
 * in a loop where it has to wait.
 */
#include "platform/helpers.h"

#include "platform/platform.h"

#include <cstdlib>

namespace platform {

void WaitForKey() {
  while (!GetKeyboard().KeyAvailable(nullptr)) {
  }
}

KeyCode ReadKey() {
  const uint8_t character = GetConsole().DirectInput();
  // "A" (41h) becomes 0741h; F1, read as 00h and then 3Bh, becomes 3B00h.
  if (character != 0) return static_cast<KeyCode>(0x0700 | character);
  const uint8_t scan = GetConsole().DirectInput();
  return static_cast<KeyCode>(scan << 8);
}

void IoDelay(uint16_t count) {
  PortIo& io = GetPortIo();
  for (uint16_t i = 0; i < count; ++i) (void)io.In8(0x61);
}

uint16_t TickCount16() {
  return static_cast<uint16_t>(GetTimer().GetTickCount() & 0xFFFF);
}

uint16_t TicksSince(uint16_t start) {
  // The cast keeps the difference right when the count wraps: from FFFEh to 0003h is 5 ticks.
  return static_cast<uint16_t>(TickCount16() - start);
}

void WaitTicks(uint16_t n) {
  if (n == 0) return;
  const uint16_t start = TickCount16();
  // The first tick may come at once, so passing n guarantees at least n whole ticks.
  while (TicksSince(start) <= n) {
  }
}

void EndProgram(uint8_t status) {
  GetProcess().Exit(status);
  std::abort();  // Exit never returns; this only tells the compiler so
}

}  // namespace platform
