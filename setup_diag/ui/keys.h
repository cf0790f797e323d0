// The keys the program reacts to, as KeyCode values: an ordinary key is
// recognised by its character (low byte), an extended key by its scan code
// (high byte).
#pragma once
#include <cstdint>

#include "platform/helpers.h"

using platform::KeyCode;

inline constexpr uint8_t kCharEnter = 0x0D;
inline constexpr uint8_t kCharEsc = 0x1B;
inline constexpr uint8_t kCharSpace = 0x20;

inline constexpr uint8_t kScanF1 = 0x3B;
inline constexpr uint8_t kScanUp = 0x48;
inline constexpr uint8_t kScanDown = 0x50;
inline constexpr uint8_t kScanLeft = 0x4B;
inline constexpr uint8_t kScanRight = 0x4D;

// Key list entries of the menus.
inline constexpr KeyCode kKeyUp = 0x4800;
inline constexpr KeyCode kKeyDown = 0x5000;
inline constexpr KeyCode kKeyEsc = 0x001B;
inline constexpr KeyCode kKeyEnter = 0x000D;
inline constexpr KeyCode kKeyF1 = 0x3B00;

constexpr uint8_t KeyChar(KeyCode key) { return static_cast<uint8_t>(key & 0xFF); }
constexpr uint8_t KeyScan(KeyCode key) { return static_cast<uint8_t>(key >> 8); }
constexpr bool IsExtendedKey(KeyCode key) { return KeyChar(key) == 0; }

// WaitForKey, then ReadKey.
KeyCode WaitAndReadKey();
// Reads keys until one whose character is Space or Esc; others are lost.
void WaitForSpaceOrEsc();
