// The PC keyboard as scan codes (set 1, US layout) and the BIOS's
// translation of them into the 16-bit keys of the keyboard buffer.
#pragma once
#include <cstdint>
#include <optional>
#include <vector>

namespace vpc {

// A key as the BIOS buffer holds it: scan code high, character low.
inline constexpr uint16_t BiosKey(uint8_t scanCode, uint8_t character) {
  return static_cast<uint16_t>(scanCode << 8 | character);
}

// The make and break codes a keyboard sends for one press and release of
// the key that gives (character, scanCode), modifier keys included (Alt
// with a grey cursor key comes with the enhanced keyboard's E0h prefix). A key
// that no combination of one key and Shift, Ctrl or Alt gives but that has a
// character is typed as Alt with its decimal code on the keypad, as a PC
// user would. Empty for a key the keyboard cannot produce.
std::vector<uint8_t> EncodeKeyPress(uint8_t character, uint8_t scanCode);

// The BIOS keyboard interrupt's translation: follows Shift, Ctrl, Alt, Caps
// Lock and Num Lock, and turns each make code into a buffer key.
class BiosKeyTranslator {
 public:
  std::optional<uint16_t> Feed(uint8_t scanCode);

  uint8_t ShiftFlags() const;  // as the BIOS data area's byte at 0:417h
  void SetShiftFlags(uint8_t flags);

 private:
  bool leftShift_ = false;
  bool rightShift_ = false;
  bool ctrl_ = false;
  bool alt_ = false;
  bool capsLock_ = false;
  bool numLock_ = false;
  bool extended_ = false;  // an E0h prefix came: a grey key follows
  int altNumber_ = -1;     // decimal code typed on the keypad under Alt
};

}  // namespace vpc
