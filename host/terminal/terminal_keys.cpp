#include "host/terminal/terminal_keys.h"

#include <array>

#include "host/screen/cp437.h"

namespace host {
namespace {

constexpr uint8_t kEsc = 0x1B;

// Scan codes of the letter keys, a to z.
constexpr std::array<uint8_t, 26> kLetterScan = {
    0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
    0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};

// Scan codes of the printable ASCII characters 20h-7Eh on a US keyboard
// (shifted characters carry the scan code of their key).
constexpr std::array<uint8_t, 95> kPrintableScan = {
    0x39, 0x02, 0x28, 0x04, 0x05, 0x06, 0x08, 0x28,  //  !"#$%&'
    0x0A, 0x0B, 0x09, 0x0D, 0x33, 0x0C, 0x34, 0x35,  // ()*+,-./
    0x0B, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08,  // 01234567
    0x09, 0x0A, 0x27, 0x27, 0x33, 0x0D, 0x34, 0x35,  // 89:;<=>?
    0x03, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22,  // @ABCDEFG
    0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18,  // HIJKLMNO
    0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11,  // PQRSTUVW
    0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x07, 0x0C,  // XYZ[\]^_
    0x29, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22,  // `abcdefg
    0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18,  // hijklmno
    0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11,  // pqrstuvw
    0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x29,        // xyz{|}~
};

// The extended keys that escape sequences stand for, with the scan codes
// the BIOS gives them alone and with Shift, Ctrl or Alt held.
struct ExtendedKey {
  uint8_t plain, shift, ctrl, alt;
};
constexpr ExtendedKey kUp = {0x48, 0x48, 0x8D, 0x98};
constexpr ExtendedKey kDown = {0x50, 0x50, 0x91, 0xA0};
constexpr ExtendedKey kRight = {0x4D, 0x4D, 0x74, 0x9D};
constexpr ExtendedKey kLeft = {0x4B, 0x4B, 0x73, 0x9B};
constexpr ExtendedKey kHome = {0x47, 0x47, 0x77, 0x97};
constexpr ExtendedKey kEnd = {0x4F, 0x4F, 0x75, 0x9F};
constexpr ExtendedKey kPgUp = {0x49, 0x49, 0x84, 0x99};
constexpr ExtendedKey kPgDn = {0x51, 0x51, 0x76, 0xA1};
constexpr ExtendedKey kIns = {0x52, 0x52, 0x92, 0xA2};
constexpr ExtendedKey kDel = {0x53, 0x53, 0x93, 0xA3};
constexpr ExtendedKey kNone = {0, 0, 0, 0};

constexpr ExtendedKey FunctionKey(int number) {  // 1-12
  if (number == 11) return {0x85, 0x87, 0x89, 0x8B};
  if (number == 12) return {0x86, 0x88, 0x8A, 0x8C};
  const auto i = static_cast<uint8_t>(number - 1);
  return {static_cast<uint8_t>(0x3B + i), static_cast<uint8_t>(0x54 + i),
          static_cast<uint8_t>(0x5E + i), static_cast<uint8_t>(0x68 + i)};
}

// Modifier bits of an xterm-style sequence parameter (parameter - 1).
constexpr int kShiftBit = 1;
constexpr int kAltBit = 2;
constexpr int kCtrlBit = 4;
constexpr int kMetaBit = 8;

DecodedKey Key(size_t consumed, uint8_t character, uint8_t scanCode) {
  return {KeyInput::kKey, consumed, {character, scanCode}};
}
DecodedKey Ignored(size_t consumed) { return {KeyInput::kIgnored, consumed, {0, 0}}; }
DecodedKey NeedMore() { return {KeyInput::kNeedMore, 0, {0, 0}}; }

DecodedKey Extended(size_t consumed, const ExtendedKey& key, int modifiers) {
  if (key.plain == 0) return Ignored(consumed);
  uint8_t scan = key.plain;
  if (modifiers & kCtrlBit) {
    scan = key.ctrl;
  } else if (modifiers & (kAltBit | kMetaBit)) {
    scan = key.alt;
  } else if (modifiers & kShiftBit) {
    scan = key.shift;
  }
  return Key(consumed, 0x00, scan);
}

// A single byte below 80h, as the PC keyboard gives it.
DecodedKey PlainByte(uint8_t b) {
  switch (b) {
    case 0x00: return Key(1, 0x00, 0x03);  // Ctrl-@ is Ctrl-2
    case 0x08:
    case 0x7F: return Key(1, 0x08, 0x0E);  // terminals send either for Backspace
    case 0x09: return Key(1, 0x09, 0x0F);
    case 0x0D: return Key(1, 0x0D, 0x1C);
    case kEsc: return Key(1, kEsc, 0x01);
    case 0x1C: return Key(1, 0x1C, 0x2B);  // Ctrl-backslash
    case 0x1E: return Key(1, 0x1E, 0x07);  // Ctrl-^ is Ctrl-6
    case 0x1F: return Key(1, 0x1F, 0x0C);  // Ctrl-_ is Ctrl-minus
    default: break;
  }
  if (b == kPowerOffByte) return {KeyInput::kPowerOff, 1, {0, 0}};
  if (b < 0x20) return Key(1, b, kLetterScan[b - 1]);  // Ctrl-letter
  return Key(1, b, kPrintableScan[b - 0x20]);
}

// Alt held with the key that gives `b`; false when the PC has no such key.
bool AltKey(uint8_t b, PcKey* key) {
  if (b == 0x08 || b == 0x7F) {
    *key = {0x00, 0x0E};
  } else if (b == 0x0D) {
    *key = {0x00, 0x1C};
  } else if (b == 0x09) {
    *key = {0x00, 0xA5};
  } else if (b == ' ') {
    *key = {0x20, 0x39};
  } else if (b > 0x20 && b < 0x7F) {
    const uint8_t scan = kPrintableScan[b - 0x20];
    // The digit row's keys have scan codes of their own with Alt.
    *key = {0x00, scan >= 0x02 && scan <= 0x0D ? static_cast<uint8_t>(scan + 0x76) : scan};
  } else {
    return false;
  }
  return true;
}

// The extended key of "CSI number ~" (vt220 style).
ExtendedKey TildeKey(int number) {
  switch (number) {
    case 1: case 7: return kHome;
    case 2: return kIns;
    case 3: return kDel;
    case 4: case 8: return kEnd;
    case 5: return kPgUp;
    case 6: return kPgDn;
    case 11: case 12: case 13: case 14: case 15: return FunctionKey(number - 10);
    case 17: case 18: case 19: case 20: case 21: return FunctionKey(number - 11);
    case 23: case 24: return FunctionKey(number - 12);
    default: return kNone;
  }
}

// The extended key of a sequence's final letter (CSI or SS3).
ExtendedKey LetterKey(uint8_t final) {
  switch (final) {
    case 'A': return kUp;
    case 'B': return kDown;
    case 'C': return kRight;
    case 'D': return kLeft;
    case 'H': return kHome;
    case 'F': return kEnd;
    case 'P': return FunctionKey(1);
    case 'Q': return FunctionKey(2);
    case 'R': return FunctionKey(3);
    case 'S': return FunctionKey(4);
    default: return kNone;
  }
}

// Sequences longer than this are no key press; they are skipped.
constexpr size_t kLongestSequence = 16;

// "ESC [ ..." with `size` >= 2.
DecodedKey DecodeCsi(const uint8_t* bytes, size_t size, bool moreMayFollow) {
  if (size == 2) {
    if (moreMayFollow) return NeedMore();
    return Key(2, 0x00, 0x1A);  // nothing followed: Alt-[
  }
  // Linux console: ESC [ [ A .. E are F1 to F5.
  if (bytes[2] == '[') {
    if (size == 3) return moreMayFollow ? NeedMore() : Ignored(3);
    if (bytes[3] >= 'A' && bytes[3] <= 'E') return Extended(4, FunctionKey(bytes[3] - 'A' + 1), 0);
    return Ignored(4);
  }
  // Find the final byte; rxvt ends modified keys with '$' as well.
  size_t final = 2;
  while (final < size && ((bytes[final] >= 0x20 && bytes[final] <= 0x3F) && bytes[final] != '$')) {
    ++final;
  }
  if (final == size) {
    if (moreMayFollow && size < kLongestSequence) return NeedMore();
    return Ignored(size);
  }
  const uint8_t last = bytes[final];
  if (last < 0x20 || last > 0x7E) return Ignored(final);  // broken off by another key
  const size_t used = final + 1;
  if (used > kLongestSequence) return Ignored(used);

  int params[2] = {0, 0};
  int count = 0;
  for (size_t i = 2; i < final; ++i) {
    const uint8_t b = bytes[i];
    if (b == ';') {
      if (++count > 1) return Ignored(used);
    } else if (b >= '0' && b <= '9' && params[count] < 1000) {
      params[count] = params[count] * 10 + (b - '0');
    } else {
      return Ignored(used);  // private or intermediate bytes: no key of ours
    }
  }
  const int modifiers = params[1] > 0 ? params[1] - 1 : 0;
  switch (last) {
    case '~': return Extended(used, TildeKey(params[0]), modifiers);
    // rxvt marks modified keys with the final byte instead.
    case '$': return Extended(used, TildeKey(params[0]), kShiftBit);
    case '^': return Extended(used, TildeKey(params[0]), kCtrlBit);
    case '@': return Extended(used, TildeKey(params[0]), kCtrlBit | kShiftBit);
    case 'Z': return Key(used, 0x00, 0x0F);  // Shift-Tab
    case 'a': return Extended(used, kUp, kShiftBit);
    case 'b': return Extended(used, kDown, kShiftBit);
    case 'c': return Extended(used, kRight, kShiftBit);
    case 'd': return Extended(used, kLeft, kShiftBit);
    default: return Extended(used, LetterKey(last), modifiers);
  }
}

// "ESC O ..." with `size` >= 2.
DecodedKey DecodeSs3(const uint8_t* bytes, size_t size, bool moreMayFollow) {
  if (size == 2) {
    if (moreMayFollow) return NeedMore();
    return Key(2, 0x00, 0x18);  // nothing followed: Alt-O
  }
  size_t i = 2;
  int modifiers = 0;
  if (bytes[i] >= '1' && bytes[i] <= '9') {  // old xterm: ESC O 5 P is Ctrl-F1
    modifiers = bytes[i] - '1';
    ++i;
    if (i == size) return moreMayFollow ? NeedMore() : Ignored(size);
  }
  const uint8_t final = bytes[i];
  const size_t used = i + 1;
  switch (final) {
    case 'M': return Key(used, 0x0D, 0x1C);  // keypad Enter
    // rxvt: Ctrl with the arrows.
    case 'a': return Extended(used, kUp, kCtrlBit);
    case 'b': return Extended(used, kDown, kCtrlBit);
    case 'c': return Extended(used, kRight, kCtrlBit);
    case 'd': return Extended(used, kLeft, kCtrlBit);
    default: break;
  }
  if (final < 0x20 || final > 0x7E) return Ignored(i);
  return Extended(used, LetterKey(final), modifiers);
}

DecodedKey DecodeEscape(const uint8_t* bytes, size_t size, bool moreMayFollow) {
  if (size == 1) {
    if (moreMayFollow) return NeedMore();
    return Key(1, kEsc, 0x01);
  }
  if (bytes[1] == '[') return DecodeCsi(bytes, size, moreMayFollow);
  if (bytes[1] == 'O') return DecodeSs3(bytes, size, moreMayFollow);
  PcKey alt{};
  if (AltKey(bytes[1], &alt)) return {KeyInput::kKey, 2, alt};
  // Esc pressed twice, or Esc before a key that takes no Alt: the Esc key on
  // its own, the rest decoded afterwards.
  return Key(1, kEsc, 0x01);
}

// A byte of 80h or more: UTF-8 from the terminal, or a meta-marked key.
DecodedKey DecodeHigh(const uint8_t* bytes, size_t size, bool moreMayFollow) {
  const uint8_t lead = bytes[0];
  size_t length = 0;
  char32_t code = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    code = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    code = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    code = lead & 0x07;
  }
  bool valid = length != 0;
  size_t i = 1;
  for (; valid && i < length && i < size; ++i) {
    if ((bytes[i] & 0xC0) != 0x80) {
      valid = false;
    } else {
      code = (code << 6) | (bytes[i] & 0x3F);
    }
  }
  if (valid && i < length) {
    if (moreMayFollow) return NeedMore();
    // Cut short after its first bytes: nothing to make of it.
    if (i > 1) return Ignored(i);
    valid = false;
  }
  if (valid) {
    const int pc = UnicodeToCp437(code);
    if (pc < 0) return Ignored(length);
    // A character the US keyboard has no key for: the BIOS reports such
    // characters (typed with Alt and the keypad) with scan code 00h.
    return Key(length, static_cast<uint8_t>(pc), 0x00);
  }
  // Not UTF-8: a terminal that marks Alt by setting the top bit.
  PcKey alt{};
  if (AltKey(lead & 0x7F, &alt)) return {KeyInput::kKey, 1, alt};
  return Ignored(1);
}

}  // namespace

DecodedKey DecodeKey(const uint8_t* bytes, size_t size, bool moreMayFollow) {
  if (size == 0) return NeedMore();
  const uint8_t b = bytes[0];
  if (b == kEsc) return DecodeEscape(bytes, size, moreMayFollow);
  if (b >= 0x80) return DecodeHigh(bytes, size, moreMayFollow);
  return PlainByte(b);
}

}  // namespace host
