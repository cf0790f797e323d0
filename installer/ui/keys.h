// The two ways Parvoset reads keys: BIOS key codes for menus and lists,
// DOS console bytes for the installation dialogs.
#pragma once
#include <cstdint>

namespace parvoset {

// BIOS key codes (scan code high, character low).
inline constexpr uint16_t kKeyEnter = 0x1C0D;
inline constexpr uint16_t kKeyEsc = 0x011B;
inline constexpr uint16_t kKeyUp = 0x4800;
inline constexpr uint16_t kKeyDown = 0x5000;
inline constexpr uint16_t kKeyHome = 0x4700;
inline constexpr uint16_t kKeyEnd = 0x4F00;
inline constexpr uint16_t kKeyPageUp = 0x4900;
inline constexpr uint16_t kKeyPageDown = 0x5100;
inline constexpr uint16_t kKeyF1 = 0x3B00;
inline constexpr uint16_t kKeyAltH = 0x2300;

// Console key bytes: control keys as read, extended keys OR 80h.
inline constexpr uint8_t kConBackspace = 0x08;
inline constexpr uint8_t kConTab = 0x09;
inline constexpr uint8_t kConEnter = 0x0D;
inline constexpr uint8_t kConEsc = 0x1B;
inline constexpr uint8_t kConShiftTab = 0x8F;
inline constexpr uint8_t kConLeft = 0xCB;
inline constexpr uint8_t kConRight = 0xCD;
inline constexpr uint8_t kConDelete = 0xD3;

struct ConsoleKey {
  uint8_t value;
  bool typed;  // a character 20h-7Fh; otherwise a control or extended key
};

// Waits for a key through the BIOS and returns its 16-bit code.
uint16_t WaitKeyCode();
// One key through DOS direct console input, extended keys folded to one byte.
ConsoleKey ReadConsoleKey();
// Classifies the bytes DOS gives for one key (the second only after a 00h).
ConsoleKey ClassifyConsoleBytes(uint8_t first, uint8_t second);

}  // namespace parvoset
