// Turns the bytes a terminal sends for key presses into PC keys as the BIOS
// keyboard buffer reports them (character, scan code).
#pragma once
#include <cstddef>
#include <cstdint>

namespace host {

// A PC key as the BIOS keyboard buffer holds it: character (00h for an
// extended key) and scan code.
struct PcKey {
  uint8_t character;
  uint8_t scanCode;

  friend bool operator==(const PcKey&, const PcKey&) = default;
};

// Ctrl-] turns the virtual PC off: no DOS program of ours needs it, and every
// common terminal sends it as the single byte 1Dh.
inline constexpr uint8_t kPowerOffByte = 0x1D;

// F12 takes a picture of the screen in a terminal run: no DOS program of
// ours needs it (a key script still gives it to the program).
inline constexpr PcKey kPictureKey = {0x00, 0x86};

// How long the bytes of one escape sequence may trail behind its ESC before
// the ESC counts as the Esc key on its own.
inline constexpr int kEscapeDelayMs = 25;

enum class KeyInput : uint8_t {
  kKey,       // `key` holds the key; `consumed` bytes were used
  kPowerOff,  // the emergency key; `consumed` bytes were used
  kIgnored,   // `consumed` bytes that stand for no PC key (unknown sequence)
  kNeedMore,  // the bytes so far start a longer sequence; nothing consumed
};

struct DecodedKey {
  KeyInput input;
  size_t consumed;
  PcKey key;
};

// Decodes the first key press in bytes[0 .. size). `moreMayFollow` says that
// the rest of a sequence may still be on its way (the escape delay has not
// passed since the last byte arrived): an incomplete sequence then gives
// kNeedMore. Without it, whatever is there is decoded as it stands: a lone
// ESC is the Esc key. Returns kNeedMore for size 0.
DecodedKey DecodeKey(const uint8_t* bytes, size_t size, bool moreMayFollow);

}  // namespace host
