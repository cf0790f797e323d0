/*
 * Reads menu keys from the BIOS keyboard and dialog keys from the DOS console, where one key may
 * arrive as two bytes.
 */
#include "installer/ui/keys.h"

#include "platform/platform.h"

namespace parvoset {

uint16_t WaitKeyCode() { return platform::GetKeyboard().ReadKey(); }

ConsoleKey ClassifyConsoleBytes(uint8_t first, uint8_t second) {
  // Left arrow arrives as 00h, 4Bh and becomes CBh, which is kConLeft.
  if (first == 0) return {static_cast<uint8_t>(second | 0x80), false};
  if (first >= 0x20 && first <= 0x7F) return {first, true};
  return {first, false};
}

ConsoleKey ReadConsoleKey() {
  platform::Console& console = platform::GetConsole();
  const uint8_t first = console.DirectInput();
  // Reading a second byte after an ordinary key would take the next key.
  const uint8_t second = first == 0 ? console.DirectInput() : 0;
  return ClassifyConsoleBytes(first, second);
}

}  // namespace parvoset
