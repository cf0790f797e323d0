/*
 * Converts between BIOS buffer keys and the scan codes of a keyboard, in both directions, from one
 * shared table. EncodeKeyPress searches the table by value for a key and modifier, then tries the
 * grey keys, then Alt with decimal digits. Feed goes the other way: it takes one scan code per
 * call, in the order sent, and keeps modifier, lock and prefix state between calls, so most
 * results depend on what came before. Table and grey-key sequences from the encoder give back the
 * wanted key when fed to a translator with no modifier or lock on.
 */
#include "virtual_pc/core/pc_keyboard.h"

#include <array>

namespace vpc {
namespace {

// What the BIOS puts in its buffer for each make code: without modifiers,
// with Shift, with Ctrl, with Alt (0: nothing).
struct Translation {
  uint16_t normal;
  uint16_t shift;
  uint16_t ctrl;
  uint16_t alt;
};

constexpr uint8_t kLeftShift = 0x2A;
constexpr uint8_t kRightShift = 0x36;
constexpr uint8_t kCtrl = 0x1D;
constexpr uint8_t kAlt = 0x38;
constexpr uint8_t kCapsLock = 0x3A;
constexpr uint8_t kNumLock = 0x45;
// Added to a make code to form the code for the release: 1Eh when the key goes down, 9Eh when it
// comes up.
constexpr uint8_t kBreak = 0x80;

// Indexed directly by make code, so rows must stay in code order, with blank rows holding the
// place of codes that give no key. Both directions read it, so a changed value alters what is
// typed as well as what is translated.
constexpr std::array<Translation, 0x59> kTable = {{
    {0, 0, 0, 0},                                  // 00
    {0x011B, 0x011B, 0x011B, 0x0100},              // 01 Esc
    {0x0231, 0x0221, 0, 0x7800},                   // 02 1 !
    {0x0332, 0x0340, 0x0300, 0x7900},              // 03 2 @
    {0x0433, 0x0423, 0, 0x7A00},                   // 04 3 #
    {0x0534, 0x0524, 0, 0x7B00},                   // 05 4 $
    {0x0635, 0x0625, 0, 0x7C00},                   // 06 5 %
    {0x0736, 0x075E, 0x071E, 0x7D00},              // 07 6 ^
    {0x0837, 0x0826, 0, 0x7E00},                   // 08 7 &
    {0x0938, 0x092A, 0, 0x7F00},                   // 09 8 *
    {0x0A39, 0x0A28, 0, 0x8000},                   // 0A 9 (
    {0x0B30, 0x0B29, 0, 0x8100},                   // 0B 0 )
    {0x0C2D, 0x0C5F, 0x0C1F, 0x8200},              // 0C - _
    {0x0D3D, 0x0D2B, 0, 0x8300},                   // 0D = +
    {0x0E08, 0x0E08, 0x0E7F, 0x0E00},              // 0E Backspace
    {0x0F09, 0x0F00, 0x9400, 0xA500},              // 0F Tab
    {0x1071, 0x1051, 0x1011, 0x1000},              // 10 q
    {0x1177, 0x1157, 0x1117, 0x1100},              // 11 w
    {0x1265, 0x1245, 0x1205, 0x1200},              // 12 e
    {0x1372, 0x1352, 0x1312, 0x1300},              // 13 r
    {0x1474, 0x1454, 0x1414, 0x1400},              // 14 t
    {0x1579, 0x1559, 0x1519, 0x1500},              // 15 y
    {0x1675, 0x1655, 0x1615, 0x1600},              // 16 u
    {0x1769, 0x1749, 0x1709, 0x1700},              // 17 i
    {0x186F, 0x184F, 0x180F, 0x1800},              // 18 o
    {0x1970, 0x1950, 0x1910, 0x1900},              // 19 p
    {0x1A5B, 0x1A7B, 0x1A1B, 0x1A00},              // 1A [ {
    {0x1B5D, 0x1B7D, 0x1B1D, 0x1B00},              // 1B ] }
    {0x1C0D, 0x1C0D, 0x1C0A, 0x1C00},              // 1C Enter
    {0, 0, 0, 0},                                  // 1D Ctrl
    {0x1E61, 0x1E41, 0x1E01, 0x1E00},              // 1E a
    {0x1F73, 0x1F53, 0x1F13, 0x1F00},              // 1F s
    {0x2064, 0x2044, 0x2004, 0x2000},              // 20 d
    {0x2166, 0x2146, 0x2106, 0x2100},              // 21 f
    {0x2267, 0x2247, 0x2207, 0x2200},              // 22 g
    {0x2368, 0x2348, 0x2308, 0x2300},              // 23 h
    {0x246A, 0x244A, 0x240A, 0x2400},              // 24 j
    {0x256B, 0x254B, 0x250B, 0x2500},              // 25 k
    {0x266C, 0x264C, 0x260C, 0x2600},              // 26 l
    {0x273B, 0x273A, 0, 0x2700},                   // 27 ; :
    {0x2827, 0x2822, 0, 0x2800},                   // 28 ' "
    {0x2960, 0x297E, 0, 0x2900},                   // 29 ` ~
    {0, 0, 0, 0},                                  // 2A left Shift
    {0x2B5C, 0x2B7C, 0x2B1C, 0x2B00},              // 2B \ |
    {0x2C7A, 0x2C5A, 0x2C1A, 0x2C00},              // 2C z
    {0x2D78, 0x2D58, 0x2D18, 0x2D00},              // 2D x
    {0x2E63, 0x2E43, 0x2E03, 0x2E00},              // 2E c
    {0x2F76, 0x2F56, 0x2F16, 0x2F00},              // 2F v
    {0x3062, 0x3042, 0x3002, 0x3000},              // 30 b
    {0x316E, 0x314E, 0x310E, 0x3100},              // 31 n
    {0x326D, 0x324D, 0x320D, 0x3200},              // 32 m
    {0x332C, 0x333C, 0, 0x3300},                   // 33 , <
    {0x342E, 0x343E, 0, 0x3400},                   // 34 . >
    {0x352F, 0x353F, 0, 0x3500},                   // 35 / ?
    {0, 0, 0, 0},                                  // 36 right Shift
    {0x372A, 0x372A, 0x9600, 0x3700},              // 37 keypad *
    {0, 0, 0, 0},                                  // 38 Alt
    {0x3920, 0x3920, 0x3920, 0x3920},              // 39 Space
    {0, 0, 0, 0},                                  // 3A Caps Lock
    {0x3B00, 0x5400, 0x5E00, 0x6800},              // 3B F1
    {0x3C00, 0x5500, 0x5F00, 0x6900},              // 3C F2
    {0x3D00, 0x5600, 0x6000, 0x6A00},              // 3D F3
    {0x3E00, 0x5700, 0x6100, 0x6B00},              // 3E F4
    {0x3F00, 0x5800, 0x6200, 0x6C00},              // 3F F5
    {0x4000, 0x5900, 0x6300, 0x6D00},              // 40 F6
    {0x4100, 0x5A00, 0x6400, 0x6E00},              // 41 F7
    {0x4200, 0x5B00, 0x6500, 0x6F00},              // 42 F8
    {0x4300, 0x5C00, 0x6600, 0x7000},              // 43 F9
    {0x4400, 0x5D00, 0x6700, 0x7100},              // 44 F10
    {0, 0, 0, 0},                                  // 45 Num Lock
    {0, 0, 0, 0},                                  // 46 Scroll Lock
    {0x4700, 0x4737, 0x7700, 0},                   // 47 Home / 7
    {0x4800, 0x4838, 0x8D00, 0},                   // 48 Up / 8
    {0x4900, 0x4939, 0x8400, 0},                   // 49 PgUp / 9
    {0x4A2D, 0x4A2D, 0x8E00, 0x4A00},              // 4A keypad -
    {0x4B00, 0x4B34, 0x7300, 0},                   // 4B Left / 4
    {0x4C00, 0x4C35, 0x8F00, 0},                   // 4C centre / 5
    {0x4D00, 0x4D36, 0x7400, 0},                   // 4D Right / 6
    {0x4E2B, 0x4E2B, 0x9000, 0x4E00},              // 4E keypad +
    {0x4F00, 0x4F31, 0x7500, 0},                   // 4F End / 1
    {0x5000, 0x5032, 0x9100, 0},                   // 50 Down / 2
    {0x5100, 0x5133, 0x7600, 0},                   // 51 PgDn / 3
    {0x5200, 0x5230, 0x9200, 0},                   // 52 Ins / 0
    {0x5300, 0x532E, 0x9300, 0},                   // 53 Del / .
    {0, 0, 0, 0},                                  // 54
    {0, 0, 0, 0},                                  // 55
    {0, 0, 0, 0},                                  // 56
    {0x8500, 0x8700, 0x8900, 0x8B00},              // 57 F11
    {0x8600, 0x8800, 0x8A00, 0x8C00},              // 58 F12
}};

// Keypad digit 0-9 for the make codes 47h-53h, or -1.
int KeypadDigit(uint8_t make) {
  // Del (53h) is not a digit and gives -1, so callers that mean the whole Num Lock group must test
  // for it separately.
  switch (make) {
    case 0x52: return 0;
    case 0x4F: return 1;
    case 0x50: return 2;
    case 0x51: return 3;
    case 0x4B: return 4;
    case 0x4C: return 5;
    case 0x4D: return 6;
    case 0x47: return 7;
    case 0x48: return 8;
    case 0x49: return 9;
    default: return -1;
  }
}

// The inverse of KeypadDigit, indexed by digit; the two must agree, or a code typed by
// EncodeKeyPress would be read back as another character.
constexpr std::array<uint8_t, 10> kKeypadDigitMake = {0x52, 0x4F, 0x50, 0x51, 0x4B,
                                                      0x4C, 0x4D, 0x47, 0x48, 0x49};

// The grey cursor keys of an enhanced keyboard (sent after an E0h prefix)
// and what Alt with them gives; without Alt they act as the keypad's keys
// with Num Lock off.
constexpr uint8_t kExtendedPrefix = 0xE0;
// Only the Alt value needs a place here, because the plain and Ctrl values are read from kTable
// under the same make code.
struct GreyKey {
  uint8_t make;
  uint16_t alt;
};
constexpr GreyKey kGreyKeys[] = {{0x47, 0x9700}, {0x48, 0x9800}, {0x49, 0x9900}, {0x4B, 0x9B00},
                                 {0x4D, 0x9D00}, {0x4F, 0x9F00}, {0x50, 0xA000}, {0x51, 0xA100},
                                 {0x52, 0xA200}, {0x53, 0xA300}};

// Judges by the unmodified character, so it needs no list of letter codes. The make code must be
// inside kTable; Feed checks that before calling.
bool IsLetter(uint8_t make) {
  const uint16_t n = kTable[make].normal;
  const uint8_t c = static_cast<uint8_t>(n & 0xFF);
  return c >= 'a' && c <= 'z';
}

}  // namespace

// The sequence assumes that no modifier is held and that Caps Lock and Num Lock are off. With Caps
// Lock on, for example, the codes for 'a' would be translated to 'A'.
std::vector<uint8_t> EncodeKeyPress(uint8_t character, uint8_t scanCode) {
  const uint16_t wanted = BiosKey(scanCode, character);
  static constexpr uint8_t kModifier[4] = {0, kLeftShift, kCtrl, kAlt};
  // Modes run from plain to Shift, Ctrl and Alt, and the first match wins, so a key is sent with
  // no modifier where possible. Space has 3920h in all four columns and is sent as just 39h, B9h.
  for (int mode = 0; mode < 4; ++mode) {
    for (uint8_t make = 1; make < kTable.size(); ++make) {
      const Translation& t = kTable[make];
      const uint16_t value = mode == 0 ? t.normal : mode == 1 ? t.shift : mode == 2 ? t.ctrl : t.alt;
      // Zero marks a combination that gives nothing, so it must not match even when the wanted key
      // is itself 0.
      if (value == 0 || value != wanted) continue;
      std::vector<uint8_t> codes;
      // The modifier goes down before the key and up after it. 'A' with scan code 1Eh is 1E41h,
      // found in the Shift column, and becomes 2Ah, 1Eh, 9Eh, AAh.
      if (kModifier[mode] != 0) codes.push_back(kModifier[mode]);
      codes.push_back(make);
      codes.push_back(static_cast<uint8_t>(make | kBreak));
      if (kModifier[mode] != 0) codes.push_back(static_cast<uint8_t>(kModifier[mode] | kBreak));
      return codes;
    }
  }
  for (const GreyKey& grey : kGreyKeys) {
    if (grey.alt != wanted) continue;
    // The prefix precedes both the make and the break code, as each is a separate grey-key event.
    // Alt with Home (9700h) becomes 38h, E0h, 47h, E0h, C7h, B8h.
    return {kAlt, kExtendedPrefix, grey.make, kExtendedPrefix,
            static_cast<uint8_t>(grey.make | kBreak), static_cast<uint8_t>(kAlt | kBreak)};
  }
  // With no character there is no decimal code to type either, so the empty result tells the
  // caller that the key can't be sent.
  if (character == 0) return {};
  // Alt and the decimal code on the keypad, e.g. Alt 1 3 0 for 82h.
  std::vector<uint8_t> codes{kAlt};
  // Three digits are sent even for small codes, so 7 is typed as 0, 0, 7; the leading zeros don't
  // change the number. 130 gives 1, 3, 0, which are the make codes 4Fh, 51h and 52h.
  const int digits[3] = {character / 100, character / 10 % 10, character % 10};
  for (int d : digits) {
    codes.push_back(kKeypadDigitMake[d]);
    codes.push_back(static_cast<uint8_t>(kKeypadDigitMake[d] | kBreak));
  }
  // Releasing Alt is what makes Feed deliver the number, and the key then has scan code 0 whatever
  // scanCode was asked for.
  codes.push_back(static_cast<uint8_t>(kAlt | kBreak));
  return codes;
}

std::optional<uint16_t> BiosKeyTranslator::Feed(uint8_t scanCode) {
  // Must be tested before the break bit is split off, since E0h has that bit set and would
  // otherwise look like the release of 60h.
  if (scanCode == kExtendedPrefix) {
    extended_ = true;
    return std::nullopt;
  }
  const bool released = (scanCode & kBreak) != 0;
  const uint8_t make = scanCode & 0x7F;
  if (extended_) {
    // The prefix covers one code only, so it is dropped whether or not a grey key follows.
    extended_ = false;
    for (const GreyKey& grey : kGreyKeys) {
      if (grey.make != make) continue;
      if (released) return std::nullopt;
      const Translation& t = kTable[make];
      // Shift and Num Lock are not consulted, so a grey Home stays 4700h where the keypad's key
      // could give '7'. Alt comes before Ctrl when both are down.
      return alt_ ? grey.alt : ctrl_ ? t.ctrl : t.normal;
    }
    // Grey Ctrl and Alt count as the ordinary ones.
  }
  switch (make) {
    case kLeftShift: leftShift_ = !released; return std::nullopt;
    case kRightShift: rightShift_ = !released; return std::nullopt;
    case kCtrl: ctrl_ = !released; return std::nullopt;
    case kAlt:
      alt_ = !released;
      // A number is pending only if a keypad digit was typed under Alt. After 1, 3, 0 it is 130,
      // so the release returns 0082h; only the low byte counts, so 300 would give 2Ch.
      if (released && altNumber_ >= 0) {
        const uint8_t code = static_cast<uint8_t>(altNumber_ & 0xFF);
        altNumber_ = -1;
        return BiosKey(0, code);
      }
      // A press of Alt starts afresh, so digits from an earlier number can't run into the next
      // one.
      altNumber_ = -1;
      return std::nullopt;
    case kCapsLock:
      // Locks change on the press alone; acting on the release too would undo the change at once.
      if (!released) capsLock_ = !capsLock_;
      return std::nullopt;
    case kNumLock:
      if (!released) numLock_ = !numLock_;
      return std::nullopt;
    default: break;
  }
  // Modifier releases were handled above, so other releases can be dropped here. The range test
  // protects the table lookups below.
  if (released || make >= kTable.size()) return std::nullopt;
  // Digits are collected instead of translated while Alt is down without Ctrl. The -1 for no
  // number is replaced by 0 first, so typing 1, 3, 0 goes through 1, 13 and 130.
  if (alt_ && !ctrl_) {
    const int digit = KeypadDigit(make);
    if (digit >= 0) {
      altNumber_ = (altNumber_ < 0 ? 0 : altNumber_ * 10) + digit;
      return std::nullopt;
    }
  }
  const Translation& t = kTable[make];
  const bool shifted = leftShift_ || rightShift_;
  uint16_t value = 0;
  // Alt outranks Ctrl, and both outrank Shift, so Shift and the locks matter only when neither is
  // held.
  if (alt_) {
    value = t.alt;
  } else if (ctrl_) {
    value = t.ctrl;
  } else {
    bool useShift = shifted;
    // Caps Lock reverses Shift for letters only: with both on, 1Eh gives 'a', while the 1 key
    // still gives '!'.
    if (IsLetter(make) && capsLock_) useShift = !useShift;
    // For the keypad, Shift reverses Num Lock. With Num Lock on, 47h gives '7' (4737h), and with
    // Shift held as well it gives Home (4700h).
    if (KeypadDigit(make) >= 0 || make == 0x53) useShift = shifted != numLock_;
    value = useShift ? t.shift : t.normal;
  }
  if (value == 0) return std::nullopt;
  return value;
}

uint8_t BiosKeyTranslator::ShiftFlags() const {
  // Bits 10h and 80h are always clear, because no state is kept for them. Left Shift with Caps
  // Lock on gives 42h.
  return static_cast<uint8_t>((rightShift_ ? 0x01 : 0) | (leftShift_ ? 0x02 : 0) |
                              (ctrl_ ? 0x04 : 0) | (alt_ ? 0x08 : 0) | (numLock_ ? 0x20 : 0) |
                              (capsLock_ ? 0x40 : 0));
}

void BiosKeyTranslator::SetShiftFlags(uint8_t flags) {
  rightShift_ = flags & 0x01;
  leftShift_ = flags & 0x02;
  ctrl_ = flags & 0x04;
  alt_ = flags & 0x08;
  numLock_ = flags & 0x20;
  capsLock_ = flags & 0x40;
  // A half-typed Alt number belongs to the old state; kept, it could come out at the next release
  // of Alt.
  altNumber_ = -1;
}

}  // namespace vpc
