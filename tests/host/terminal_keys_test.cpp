/*
 * Checks how terminal input bytes become BIOS keys, each a character and a scan code. DecodeKey is
 * given the bytes, their count and a flag saying whether more may still come; it answers with the
 * kind of input, the bytes consumed and the key. Single sequences are decoded with the flag off,
 * their proper prefixes with it on, and longer streams through DecodeAll, which calls DecodeKey
 * again from where the last call stopped. The consumed count links the calls, so the tests check
 * it along with the key.
 */
#include "host/terminal/terminal_keys.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace host {

// Prints the pair in the order the tables use, character first: a lower-case a shows as 61/1E.
void PrintTo(const PcKey& key, std::ostream* out) {
  char text[16];
  std::snprintf(text, sizeof text, "%02X/%02X", key.character, key.scanCode);
  *out << text;
}

namespace {

// Decodes a whole input as it stands (no more bytes on their way).
std::vector<PcKey> DecodeAll(const std::string& input, bool* powerOff = nullptr) {
  std::vector<PcKey> keys;
  const auto* bytes = reinterpret_cast<const uint8_t*>(input.data());
  size_t used = 0;
  while (used < input.size()) {
    // The false flag makes an unfinished sequence at the end resolve at once, since this loop has
    // no further bytes to offer.
    const DecodedKey decoded = DecodeKey(bytes + used, input.size() - used, false);
    EXPECT_NE(decoded.input, KeyInput::kNeedMore) << "at byte " << used;
    EXPECT_GT(decoded.consumed, 0u) << "at byte " << used;
    // The expectations above record a failure but do not stop the function, so without this break
    // an answer that consumes nothing would loop for ever.
    if (decoded.consumed == 0) break;
    used += decoded.consumed;
    // Ignored sequences move the position forward but add no key, which is how the stream cases
    // see them skipped.
    if (decoded.input == KeyInput::kKey) keys.push_back(decoded.key);
    // The flag is only ever set, never cleared, so the caller must start it at false. Decoding
    // goes on after a power-off.
    if (decoded.input == KeyInput::kPowerOff && powerOff != nullptr) *powerOff = true;
  }
  return keys;
}

struct KeyCase {
  const char* name;
  // A std::string rather than a C string, so that a case can hold a zero byte.
  std::string bytes;
  PcKey key;
};

void PrintTo(const KeyCase& c, std::ostream* out) { *out << c.name; }

class SingleKeyTest : public testing::TestWithParam<KeyCase> {};

TEST_P(SingleKeyTest, DecodesToTheBiosKey) {
  const KeyCase& c = GetParam();
  const auto* bytes = reinterpret_cast<const uint8_t*>(c.bytes.data());
  const DecodedKey decoded = DecodeKey(bytes, c.bytes.size(), false);
  EXPECT_EQ(decoded.input, KeyInput::kKey);
  // The whole sequence must be used up; bytes left behind would be decoded as further keys by the
  // next call.
  EXPECT_EQ(decoded.consumed, c.bytes.size());
  EXPECT_EQ(decoded.key, c.key);
}

// Test names from the cases' names.
template <typename Case>
std::string CaseName(const testing::TestParamInfo<Case>& info) {
  // The names become part of the test names, so they must be unique within an instantiation and
  // hold no spaces or punctuation.
  return info.param.name;
}

// The scan code belongs to the physical key of a US keyboard, so shifted and unshifted characters
// share it: 1 is 31/02 and the exclamation mark 21/02.
INSTANTIATE_TEST_SUITE_P(
    PlainKeys, SingleKeyTest,
    testing::Values(
        KeyCase{"LowerA", "a", {0x61, 0x1E}}, KeyCase{"UpperA", "A", {0x41, 0x1E}},
        KeyCase{"LowerZ", "z", {0x7A, 0x2C}}, KeyCase{"UpperM", "M", {0x4D, 0x32}},
        KeyCase{"LowerQ", "q", {0x71, 0x10}}, KeyCase{"Digit1", "1", {0x31, 0x02}},
        KeyCase{"Digit0", "0", {0x30, 0x0B}}, KeyCase{"Digit9", "9", {0x39, 0x0A}},
        KeyCase{"Exclamation", "!", {0x21, 0x02}}, KeyCase{"At", "@", {0x40, 0x03}},
        KeyCase{"RightParen", ")", {0x29, 0x0B}}, KeyCase{"Minus", "-", {0x2D, 0x0C}},
        KeyCase{"Underscore", "_", {0x5F, 0x0C}}, KeyCase{"Equals", "=", {0x3D, 0x0D}},
        KeyCase{"Plus", "+", {0x2B, 0x0D}}, KeyCase{"OpenBracket", "[", {0x5B, 0x1A}},
        KeyCase{"CloseBrace", "}", {0x7D, 0x1B}}, KeyCase{"Semicolon", ";", {0x3B, 0x27}},
        KeyCase{"Quote", "\"", {0x22, 0x28}}, KeyCase{"Backquote", "`", {0x60, 0x29}},
        KeyCase{"Tilde", "~", {0x7E, 0x29}}, KeyCase{"Backslash", "\\", {0x5C, 0x2B}},
        KeyCase{"Comma", ",", {0x2C, 0x33}}, KeyCase{"Greater", ">", {0x3E, 0x34}},
        KeyCase{"Question", "?", {0x3F, 0x35}}, KeyCase{"Space", " ", {0x20, 0x39}}),
    CaseName<KeyCase>);

// Ctrl with a letter gives the control code with that letter's scan code: Ctrl-C is 03/2E. A line
// feed is therefore Ctrl-J, not Enter, which arrives as a carriage return. Both 0x7F and 0x08 mean
// Backspace, as terminals differ in which they send. Ctrl-@ needs the counted string constructor,
// because a literal holding just a zero byte would convert to an empty string.
INSTANTIATE_TEST_SUITE_P(
    ControlKeys, SingleKeyTest,
    testing::Values(
        KeyCase{"Enter", "\r", {0x0D, 0x1C}}, KeyCase{"CtrlJ", "\n", {0x0A, 0x24}},
        KeyCase{"Tab", "\t", {0x09, 0x0F}}, KeyCase{"BackspaceDel", "\x7F", {0x08, 0x0E}},
        KeyCase{"BackspaceCtrlH", "\x08", {0x08, 0x0E}},
        KeyCase{"CtrlA", "\x01", {0x01, 0x1E}}, KeyCase{"CtrlC", "\x03", {0x03, 0x2E}},
        KeyCase{"CtrlS", "\x13", {0x13, 0x1F}}, KeyCase{"CtrlZ", "\x1A", {0x1A, 0x2C}},
        KeyCase{"CtrlAt", std::string(1, '\0'), {0x00, 0x03}},
        KeyCase{"CtrlBackslash", "\x1C", {0x1C, 0x2B}}, KeyCase{"CtrlCaret", "\x1E", {0x1E, 0x07}},
        KeyCase{"CtrlUnderscore", "\x1F", {0x1F, 0x0C}}),
    CaseName<KeyCase>);

// Terminals send different sequences for one key, so Home appears four times with the same result,
// 00/47. The numbers before the tilde have gaps: F5 is 15 but F6 is 17, and F10 is 21 but F11 is
// 23. The scan codes jump as well, from 0x44 for F10 to 0x85 for F11.
INSTANTIATE_TEST_SUITE_P(
    EscapeSequences, SingleKeyTest,
    testing::Values(
        KeyCase{"EscAlone", "\x1B", {0x1B, 0x01}}, KeyCase{"ShiftTab", "\x1B[Z", {0x00, 0x0F}},
        KeyCase{"UpCsi", "\x1B[A", {0x00, 0x48}}, KeyCase{"DownCsi", "\x1B[B", {0x00, 0x50}},
        KeyCase{"RightCsi", "\x1B[C", {0x00, 0x4D}}, KeyCase{"LeftCsi", "\x1B[D", {0x00, 0x4B}},
        KeyCase{"UpSs3", "\x1BOA", {0x00, 0x48}}, KeyCase{"LeftSs3", "\x1BOD", {0x00, 0x4B}},
        KeyCase{"HomeCsi", "\x1B[H", {0x00, 0x47}}, KeyCase{"EndCsi", "\x1B[F", {0x00, 0x4F}},
        KeyCase{"HomeSs3", "\x1BOH", {0x00, 0x47}}, KeyCase{"EndSs3", "\x1BOF", {0x00, 0x4F}},
        KeyCase{"HomeVt220", "\x1B[1~", {0x00, 0x47}}, KeyCase{"EndVt220", "\x1B[4~", {0x00, 0x4F}},
        KeyCase{"HomeRxvt", "\x1B[7~", {0x00, 0x47}}, KeyCase{"EndRxvt", "\x1B[8~", {0x00, 0x4F}},
        KeyCase{"Insert", "\x1B[2~", {0x00, 0x52}}, KeyCase{"Delete", "\x1B[3~", {0x00, 0x53}},
        KeyCase{"PageUp", "\x1B[5~", {0x00, 0x49}}, KeyCase{"PageDown", "\x1B[6~", {0x00, 0x51}},
        KeyCase{"F1Ss3", "\x1BOP", {0x00, 0x3B}}, KeyCase{"F4Ss3", "\x1BOS", {0x00, 0x3E}},
        KeyCase{"F1Vt220", "\x1B[11~", {0x00, 0x3B}}, KeyCase{"F5", "\x1B[15~", {0x00, 0x3F}},
        KeyCase{"F6", "\x1B[17~", {0x00, 0x40}}, KeyCase{"F10", "\x1B[21~", {0x00, 0x44}},
        KeyCase{"F11", "\x1B[23~", {0x00, 0x85}}, KeyCase{"F12", "\x1B[24~", {0x00, 0x86}},
        KeyCase{"F1LinuxConsole", "\x1B[[A", {0x00, 0x3B}},
        KeyCase{"F5LinuxConsole", "\x1B[[E", {0x00, 0x3F}},
        KeyCase{"KeypadEnter", "\x1BOM", {0x0D, 0x1C}}),
    CaseName<KeyCase>);

// The parameter after the semicolon is the modifier: 2 for Shift, 3 for Alt, 5 for Ctrl. In ESC [
// 21;3~ the 21 is F10 and the 3 is Alt, giving 00/71. Shift leaves an arrow's code alone but
// changes that of a function key. The rxvt forms mark the modifier in the last byte instead: a
// caret for Ctrl, a dollar sign for Shift, or a lower-case letter.
INSTANTIATE_TEST_SUITE_P(
    ModifiedKeys, SingleKeyTest,
    testing::Values(
        KeyCase{"CtrlUp", "\x1B[1;5A", {0x00, 0x8D}}, KeyCase{"CtrlDown", "\x1B[1;5B", {0x00, 0x91}},
        KeyCase{"CtrlLeft", "\x1B[1;5D", {0x00, 0x73}}, KeyCase{"CtrlRight", "\x1B[1;5C", {0x00, 0x74}},
        KeyCase{"ShiftUp", "\x1B[1;2A", {0x00, 0x48}}, KeyCase{"AltUp", "\x1B[1;3A", {0x00, 0x98}},
        KeyCase{"CtrlHome", "\x1B[1;5H", {0x00, 0x77}}, KeyCase{"CtrlEnd", "\x1B[1;5F", {0x00, 0x75}},
        KeyCase{"CtrlPageUp", "\x1B[5;5~", {0x00, 0x84}}, KeyCase{"CtrlPageDown", "\x1B[6;5~", {0x00, 0x76}},
        KeyCase{"ShiftF1", "\x1B[1;2P", {0x00, 0x54}}, KeyCase{"CtrlF1", "\x1B[1;5P", {0x00, 0x5E}},
        KeyCase{"AltF1", "\x1B[1;3P", {0x00, 0x68}}, KeyCase{"ShiftF10", "\x1B[21;2~", {0x00, 0x5D}},
        KeyCase{"CtrlF10", "\x1B[21;5~", {0x00, 0x67}}, KeyCase{"AltF10", "\x1B[21;3~", {0x00, 0x71}},
        KeyCase{"ShiftF11", "\x1B[23;2~", {0x00, 0x87}}, KeyCase{"AltF12", "\x1B[24;3~", {0x00, 0x8C}},
        KeyCase{"CtrlF1OldXterm", "\x1BO5P", {0x00, 0x5E}},
        KeyCase{"CtrlUpRxvt", "\x1BOa", {0x00, 0x8D}}, KeyCase{"ShiftUpRxvt", "\x1B[a", {0x00, 0x48}},
        KeyCase{"CtrlDeleteRxvt", "\x1B[3^", {0x00, 0x93}},
        KeyCase{"ShiftInsertRxvt", "\x1B[2$", {0x00, 0x52}}),
    CaseName<KeyCase>);

// Alt arrives as Esc followed by the key, and the character becomes 0 except for the space. Some
// literals are split because a hex escape takes in every hex digit after it, so an a written
// directly after \x1B would join the number. For the top-bit form, 0xE1 less 0x80 is 0x61, the
// letter a; the same byte could begin a UTF-8 character, but here nothing follows it.
INSTANTIATE_TEST_SUITE_P(
    AltKeys, SingleKeyTest,
    testing::Values(
        KeyCase{"AltA", "\x1B" "a", {0x00, 0x1E}}, KeyCase{"AltShiftA", "\x1B" "A", {0x00, 0x1E}},
        KeyCase{"AltX", "\x1Bx", {0x00, 0x2D}}, KeyCase{"Alt1", "\x1B" "1", {0x00, 0x78}},
        KeyCase{"Alt0", "\x1B" "0", {0x00, 0x81}}, KeyCase{"AltMinus", "\x1B-", {0x00, 0x82}},
        KeyCase{"AltEquals", "\x1B=", {0x00, 0x83}}, KeyCase{"AltSemicolon", "\x1B;", {0x00, 0x27}},
        KeyCase{"AltBackspace", "\x1B\x7F", {0x00, 0x0E}}, KeyCase{"AltEnter", "\x1B\r", {0x00, 0x1C}},
        KeyCase{"AltSpace", "\x1B ", {0x20, 0x39}},
        // Both fall back to Alt when nothing follows within the escape delay.
        KeyCase{"AltOpenBracket", "\x1B[", {0x00, 0x1A}}, KeyCase{"AltO", "\x1BO", {0x00, 0x18}},
        // A terminal that marks Alt with the top bit (not UTF-8).
        KeyCase{"MetaA", "\xE1", {0x00, 0x1E}}, KeyCase{"MetaF", "\xE6", {0x00, 0x21}}),
    CaseName<KeyCase>);

// Characters outside ASCII map to their code page 437 byte with scan code 0. C3 A9 decodes to
// U+00E9, which is 0x82 there.
INSTANTIATE_TEST_SUITE_P(
    Utf8Characters, SingleKeyTest,
    testing::Values(
        KeyCase{"EAcute", "\xC3\xA9", {0x82, 0x00}}, KeyCase{"UUmlaut", "\xC3\xBC", {0x81, 0x00}},
        KeyCase{"Pound", "\xC2\xA3", {0x9C, 0x00}}, KeyCase{"BoxCorner", "\xE2\x94\x8C", {0xDA, 0x00}},
        KeyCase{"Pointer", "\xE2\x96\xBA", {0x10, 0x00}}),
    CaseName<KeyCase>);

TEST(PowerOffKey, IsCtrlCloseBracket) {
  // DecodeKey takes a pointer, so the constant is copied into a variable whose address can be
  // passed.
  const uint8_t byte = kPowerOffByte;
  const DecodedKey decoded = DecodeKey(&byte, 1, false);
  EXPECT_EQ(byte, 0x1D);
  EXPECT_EQ(decoded.input, KeyInput::kPowerOff);
  EXPECT_EQ(decoded.consumed, 1u);
}

TEST(PowerOffKey, StopsBetweenOrdinaryKeys) {
  bool powerOff = false;
  // The power-off byte yields no key of its own, and the b after it is still decoded. The literal
  // is split so that the b does not become part of the hex escape.
  const std::vector<PcKey> keys = DecodeAll("a\x1D" "b", &powerOff);
  EXPECT_TRUE(powerOff);
  EXPECT_EQ(keys, (std::vector<PcKey>{{0x61, 0x1E}, {0x62, 0x30}}));
}

struct PartialCase {
  const char* name;
  std::string bytes;
};

void PrintTo(const PartialCase& c, std::ostream* out) { *out << c.name; }

class PartialSequenceTest : public testing::TestWithParam<PartialCase> {};

// Every proper start of a sequence waits for the rest while it may come.
TEST_P(PartialSequenceTest, WaitsWhileMoreMayFollow) {
  const std::string& bytes = GetParam().bytes;
  // Tries each length short of the whole: for F12, five bytes long, the lengths 1 to 4. The first
  // is a bare Esc, which would be a key of its own if the flag were false.
  for (size_t length = 1; length < bytes.size(); ++length) {
    const DecodedKey decoded =
        DecodeKey(reinterpret_cast<const uint8_t*>(bytes.data()), length, true);
    EXPECT_EQ(decoded.input, KeyInput::kNeedMore) << "after " << length << " bytes";
    // Nothing may be consumed while waiting, since the caller must offer the same bytes again with
    // the rest added.
    EXPECT_EQ(decoded.consumed, 0u);
  }
  // The flag is still true here, so a complete sequence has to be recognised by its own last byte,
  // without waiting to see whether the input goes on.
  const DecodedKey whole =
      DecodeKey(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), true);
  EXPECT_EQ(whole.input, KeyInput::kKey);
  EXPECT_EQ(whole.consumed, bytes.size());
}

// Each sequence has at least two bytes, so the loop over the prefixes always runs. In LinuxF3 the
// second bracket could pass for the final byte of an ordinary sequence, but must be held until the
// letter comes.
INSTANTIATE_TEST_SUITE_P(
    Sequences, PartialSequenceTest,
    testing::Values(PartialCase{"Up", "\x1B[A"}, PartialCase{"F1Ss3", "\x1BOP"},
                    PartialCase{"F12", "\x1B[24~"}, PartialCase{"CtrlF10", "\x1B[21;5~"},
                    PartialCase{"LinuxF3", "\x1B[[C"}, PartialCase{"Utf8Box", "\xE2\x94\x8C"},
                    PartialCase{"Utf8Latin", "\xC3\xA9"}),
    CaseName<PartialCase>);

struct StreamCase {
  const char* name;
  std::string bytes;
  // The expected keys in order; an empty list means that the input is consumed without giving a
  // key.
  std::vector<PcKey> keys;
};

void PrintTo(const StreamCase& c, std::ostream* out) { *out << c.name; }

class KeyStreamTest : public testing::TestWithParam<StreamCase> {};

TEST_P(KeyStreamTest, DecodesEveryKeyInOrder) {
  EXPECT_EQ(DecodeAll(GetParam().bytes), GetParam().keys);
}

// These cases check where one key ends and the next begins. In BrokenByEnter the three bytes of
// the unfinished sequence are dropped, but the carriage return still counts as Enter. The euro
// sign, E2 82 AC, has no code page 437 character, so its three bytes are skipped together and the
// a after them survives.
INSTANTIATE_TEST_SUITE_P(
    Streams, KeyStreamTest,
    testing::Values(
        StreamCase{"TypedWord", "Ok\r", {{0x4F, 0x18}, {0x6B, 0x25}, {0x0D, 0x1C}}},
        StreamCase{"ArrowsBackToBack", "\x1B[A\x1B[B\x1BOC",
                   {{0x00, 0x48}, {0x00, 0x50}, {0x00, 0x4D}}},
        // Esc pressed twice quickly: two Esc keys, not Alt-Esc.
        StreamCase{"EscEsc", "\x1B\x1B", {{0x1B, 0x01}, {0x1B, 0x01}}},
        StreamCase{"EscThenArrow", "\x1B\x1B[A", {{0x1B, 0x01}, {0x00, 0x48}}},
        // Esc and then a key that takes no Alt: both keys.
        StreamCase{"EscThenCtrlC", "\x1B\x03", {{0x1B, 0x01}, {0x03, 0x2E}}},
        StreamCase{"EscThenUtf8", "\x1B\xC3\xA9", {{0x1B, 0x01}, {0x82, 0x00}}},
        // Sequences that are no key of ours are skipped whole.
        StreamCase{"UnknownCsiSkipped", "\x1B[99~x", {{0x78, 0x2D}}},
        StreamCase{"PrivateCsiSkipped", "\x1B[?1;2cy", {{0x79, 0x15}}},
        StreamCase{"FocusReportSkipped", "\x1B[I\x1B[Oz", {{0x7A, 0x2C}}},
        // A sequence broken off by another key gives up the bytes so far.
        StreamCase{"BrokenByEnter", "\x1B[1\r", {{0x0D, 0x1C}}},
        StreamCase{"TruncatedUtf8", "\xE2\x94", {}},
        StreamCase{"UnmappedUtf8Skipped", "\xE2\x82\xAC" "a", {{0x61, 0x1E}}},
        StreamCase{"OverlongParameterSkipped", "\x1B[123456789~b", {{0x62, 0x30}}}),
    CaseName<StreamCase>);

// An empty input asks for more even with the flag false, and a null pointer is accepted when the
// length is 0.
TEST(KeyDecoding, NoInputNeedsMore) {
  const DecodedKey decoded = DecodeKey(nullptr, 0, false);
  EXPECT_EQ(decoded.input, KeyInput::kNeedMore);
  EXPECT_EQ(decoded.consumed, 0u);
}

TEST(KeyDecoding, EndlessSequenceIsDroppedAtItsLimit) {
  // A stream of parameter bytes never reaches a final byte: it must not
  // hold the input back for ever.
  const std::string endless = "\x1B[" + std::string(40, '1');
  // The flag says that more may come, so a decoder without a limit would answer kNeedMore to these
  // 42 bytes. The test asks only that some bytes are consumed and does not fix the limit itself.
  const DecodedKey decoded =
      DecodeKey(reinterpret_cast<const uint8_t*>(endless.data()), endless.size(), true);
  EXPECT_EQ(decoded.input, KeyInput::kIgnored);
  EXPECT_GT(decoded.consumed, 0u);
}

}  // namespace
}  // namespace host
