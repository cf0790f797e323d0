// Reading a key script: what each token becomes, and what a user is told
// about a script that cannot be used.
#include <gtest/gtest.h>

#include "host/screen/cp437.h"
#include "host/scripted/key_script.h"
#include "tests/support/case_names.h"

namespace {

using host::ScriptItem;

// Keeps the keys in order and drops waits, snaps and power-offs. A test that must notice a stray
// item of those kinds has to check the item count as well.
std::vector<std::pair<int, int>> Keys(const std::vector<ScriptItem>& items) {
  std::vector<std::pair<int, int>> keys;
  for (const ScriptItem& item : items) {
    if (item.kind == ScriptItem::Kind::kKey) keys.emplace_back(item.character, item.scanCode);
  }
  return keys;
}

// The two codes a PC program gets for the key; character 0 means the key types none.
struct TokenCase {
  const char* text;
  int character;
  int scanCode;
};

class NamedKeyTest : public ::testing::TestWithParam<TokenCase> {};

TEST_P(NamedKeyTest, BecomesTheKeyAPcKeyboardGives) {
  const auto items = host::ParseKeyScript(GetParam().text, "k");
  // Keys would hide an extra item that is not a key, so the count is checked first.
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(Keys(items), (std::vector<std::pair<int, int>>{{GetParam().character, GetParam().scanCode}}));
}

// Some keys differ in one code only: Tab and BackTab share scan code 0x0F, and BackTab has
// character 0. Alt with a letter keeps the letter's scan code but loses the character, while
// Ctrl-C keeps scan code 0x2E with character 0x03. F11 and F12 do not continue the numbers of F1
// to F10.
INSTANTIATE_TEST_SUITE_P(
    Tokens, NamedKeyTest,
    ::testing::Values(TokenCase{"Enter", 0x0D, 0x1C}, TokenCase{"Esc", 0x1B, 0x01},
                      TokenCase{"Space", 0x20, 0x39}, TokenCase{"Tab", 0x09, 0x0F},
                      TokenCase{"BackTab", 0, 0x0F}, TokenCase{"Backspace", 0x08, 0x0E},
                      TokenCase{"Up", 0, 0x48}, TokenCase{"Down", 0, 0x50},
                      TokenCase{"Left", 0, 0x4B}, TokenCase{"Right", 0, 0x4D},
                      TokenCase{"Home", 0, 0x47}, TokenCase{"End", 0, 0x4F},
                      TokenCase{"PgUp", 0, 0x49}, TokenCase{"PgDn", 0, 0x51},
                      TokenCase{"Ins", 0, 0x52}, TokenCase{"Del", 0, 0x53},
                      TokenCase{"F1", 0, 0x3B}, TokenCase{"F10", 0, 0x44},
                      TokenCase{"F11", 0, 0x85}, TokenCase{"F12", 0, 0x86},
                      TokenCase{"Alt-A", 0, 0x1E}, TokenCase{"Alt-Z", 0, 0x2C},
                      TokenCase{"Ctrl-C", 0x03, 0x2E}),
    [](const ::testing::TestParamInfo<TokenCase>& param) {
      std::string name = param.param.text;
      // GoogleTest allows no dash in a test name, so Alt-A becomes AltA.
      std::erase(name, '-');
      return name;
    });

TEST(KeyScriptTest, AQuotedStringTypesItsCharacters) {
  const auto items = host::ParseKeyScript(R"("aZ 1?" "\"q\\" "C:\NET")", "k");
  EXPECT_EQ(Keys(items), (std::vector<std::pair<int, int>>{
                             {'a', 0x1E}, {'Z', 0x2C}, {' ', 0x39}, {'1', 0x02}, {'?', 0x35},
                             {'"', 0x28}, {'q', 0x10}, {'\\', 0x2B},
                             {'C', 0x2E}, {':', 0x27}, {'\\', 0x2B}, {'N', 0x31}, {'E', 0x12}, {'T', 0x14}}));
}

TEST(KeyScriptTest, CharactersOutsideAsciiAreTypedByTheirCodePage437Code) {
  const auto items = host::ParseKeyScript("\"\xC3\xA9\xE2\x95\x94\"", "k");  // é ╔
  // No single key types these characters, so their scan code is 0.
  EXPECT_EQ(Keys(items), (std::vector<std::pair<int, int>>{{0x82, 0}, {0xC9, 0}}));
}

TEST(KeyScriptTest, AByteOrderMarkAtTheStartIsNotAToken) {
  // The literal is split because E is a hex digit: written in one piece, "\xBFE" would be read as
  // a single escape.
  EXPECT_EQ(Keys(host::ParseKeyScript("\xEF\xBB\xBF" "Esc", "k")),
            (std::vector<std::pair<int, int>>{{0x1B, 0x01}}));
}

TEST(KeyScriptTest, WaitsAndSnapsKeepTheirPlaceAmongTheKeys) {
  const auto items = host::ParseKeyScript("Enter\n  wait:1.5 snap:main\tEsc wait:0", "k");
  // Line ends, tabs and blanks all separate tokens, and wait:0 stays an item of its own instead of
  // being dropped.
  ASSERT_EQ(items.size(), 5u);
  EXPECT_EQ(items[1].kind, ScriptItem::Kind::kWait);
  EXPECT_DOUBLE_EQ(items[1].seconds, 1.5);
  EXPECT_EQ(items[2].kind, ScriptItem::Kind::kSnap);
  EXPECT_EQ(items[2].name, "main");
  EXPECT_EQ(items[4].kind, ScriptItem::Kind::kWait);
  EXPECT_DOUBLE_EQ(items[4].seconds, 0);
}

TEST(KeyScriptTest, CommentsRunFromAHashToTheEndOfTheLine) {
  const auto items = host::ParseKeyScript(
      "# machine: built-in machine\nEnter # Esc \"x\"\n  #Tab\n\"a#b\" Space #", "k");
  // Esc, "x" and Tab stand in comments and give no keys. The last hash ends the text without a
  // line end, which is allowed too. A hash joined to a key name starts no comment: BadScriptTest
  // has Enter# refused.
  EXPECT_EQ(Keys(items), (std::vector<std::pair<int, int>>{
                             {0x0D, 0x1C}, {'a', 0x1E}, {'#', 0x04}, {'b', 0x30}, {' ', 0x39}}))
      << "a hash inside a string is typed";
}

TEST(KeyScriptTest, TheEmergencyKeyAndAnyKeyByItsCodes) {
  const auto items = host::ParseKeyScript("key:00/54 key:1c/2B Ctrl-]", "k");
  // Ctrl-] is counted here because Keys leaves it out: it turns the PC off and is not passed on as
  // a key. The hex digits of key: may be in either case.
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(Keys(items), (std::vector<std::pair<int, int>>{{0x00, 0x54}, {0x1C, 0x2B}}));
  EXPECT_EQ(items[2].kind, ScriptItem::Kind::kPowerOff);
}

// Every key a PC keyboard buffer can hold, written as a recording writes it,
// reads back as that key: by its token, and, where a string can type it, as
// a string.
TEST(KeyScriptTest, EveryKeyHasATokenThatGivesItBack) {
  std::string tokens;
  std::string strings = "\"";
  std::vector<std::pair<int, int>> keys;
  std::vector<std::pair<int, int>> typed;
  // Runs through all 65536 pairs of character and scan code. The tokens are separated by blanks,
  // while the typed characters go into one long string that is opened above and closed only when
  // it is parsed.
  for (int character = 0; character < 256; ++character) {
    for (int scanCode = 0; scanCode < 256; ++scanCode) {
      const auto c = static_cast<uint8_t>(character);
      const auto s = static_cast<uint8_t>(scanCode);
      tokens += host::KeyToken(c, s) + " ";
      keys.emplace_back(character, scanCode);
      // A string carries characters alone, so a pair belongs here only if its scan code is the one
      // the parser would supply. 'a' with 0x1E qualifies; 'a' with 0x1F does not.
      if (host::TypedByString(c, s)) {
        // An unescaped quote would end the string early, and a single backslash could swallow the
        // character after it.
        strings += c == '"' || c == '\\' ? std::string("\\") + static_cast<char>(c)
                                          : host::Cp437ToUtf8(c);
        typed.emplace_back(character, scanCode);
      }
    }
  }
  EXPECT_EQ(Keys(host::ParseKeyScript(tokens, "k")), keys);
  EXPECT_EQ(Keys(host::ParseKeyScript(strings + "\"", "k")), typed);
  // Every printable character a US keyboard has is among them, with its key.
  EXPECT_TRUE(host::TypedByString('a', 0x1E));
  EXPECT_TRUE(host::TypedByString('?', 0x35));
  EXPECT_TRUE(host::TypedByString(0x82, 0x00));  // é, typed with Alt and the keypad
  EXPECT_FALSE(host::TypedByString('a', 0x1F));
  EXPECT_FALSE(host::TypedByString(0x0D, 0x1C));
  EXPECT_EQ(host::KeyToken(0x00, 0x3B), "F1");
  EXPECT_EQ(host::KeyToken(0x00, 0x2D), "Alt-X");
  EXPECT_EQ(host::KeyToken(0x03, 0x2E), "Ctrl-C");
  EXPECT_EQ(host::KeyToken(0x00, 0x54), "key:00/54");  // Shift-F1
}

// The message is the whole text of the error, with file, line and column in front.
struct ErrorCase {
  const char* name;
  const char* text;
  const char* message;
};

class BadScriptTest : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(BadScriptTest, NamesTheTokenAndWhereItStands) {
  try {
    host::ParseKeyScript(GetParam().text, "keys.txt");
    // Reached only if the script was accepted, which is the failure this test looks for.
    FAIL() << "accepted: " << GetParam().text;
  } catch (const host::KeyScriptError& e) {
    EXPECT_EQ(std::string(e.what()), GetParam().message);
  }
}

// Lines and columns count from 1: in "Enter Entr" the bad token starts at column 7. A fault inside
// a string is reported at its opening quote, so Up "abc gives column 4. Key names are
// case-sensitive, so enter is unknown. Control characters in a bad token are shown as \x1B or
// \xC2\x9B, which keeps them from acting on the terminal that prints the message.
INSTANTIATE_TEST_SUITE_P(
    ScriptErrors, BadScriptTest,
    ::testing::Values(ErrorCase{"MisspeltKey", "Enter Entr", "keys.txt:1:7: unknown key 'Entr'"},
                      ErrorCase{"UnknownKeyOnLineThree", "Esc\n\n  enter", "keys.txt:3:3: unknown key 'enter'"},
                      ErrorCase{"AltWithDash", "Alt-1", "keys.txt:1:1: unknown key 'Alt-1'"},
                      ErrorCase{"F13", "F13", "keys.txt:1:1: unknown key 'F13'"},
                      ErrorCase{"EscapeSequence", "Enter \x1B[7mX", "keys.txt:1:7: unknown key '\\x1B[7mX'"},
                      ErrorCase{"EightBitControl", "\xC2\x9B" "7m", "keys.txt:1:1: unknown key '\\xC2\\x9B7m'"},
                      ErrorCase{"LowerCaseLetter", "x", "keys.txt:1:1: unknown key 'x'"},
                      ErrorCase{"UnclosedString", "Up \"abc", "keys.txt:1:4: the string is not closed with \""},
                      ErrorCase{"NoBlankAfterString", "\"a\"b", "keys.txt:1:1: white space must follow the closing \""},
                      ErrorCase{"TabInString", "\"a\tb\"",
                                "keys.txt:1:1: a string cannot type control characters; use key names"},
                      ErrorCase{"CharacterOutsideCodePage", "\"\xE2\x82\xAC\"",
                                "keys.txt:1:1: the string holds a character the PC cannot type"},
                      ErrorCase{"WaitWithoutNumber", "wait:", "keys.txt:1:1: 'wait:': wait needs a number of seconds, e.g. wait:0.5"},
                      ErrorCase{"WaitNegative", "wait:-1", "keys.txt:1:1: 'wait:-1': wait needs a number of seconds, e.g. wait:0.5"},
                      ErrorCase{"WaitWithUnit", "wait:1s", "keys.txt:1:1: 'wait:1s': wait needs a number of seconds, e.g. wait:0.5"},
                      ErrorCase{"SnapWithoutName", "snap:", "keys.txt:1:1: 'snap:' needs a name, e.g. snap:menu"},
                      ErrorCase{"KeyWithHash", "Enter#", "keys.txt:1:1: unknown key 'Enter#'"},
                      ErrorCase{"KeyCodeTooShort", "key:0/54", "keys.txt:1:1: 'key:0/54': key needs a character and a "
                                            "scan code in hexadecimal, e.g. key:00/54"},
                      ErrorCase{"KeyCodeNotHex", "key:GG/00", "keys.txt:1:1: 'key:GG/00': key needs a character and a "
                                             "scan code in hexadecimal, e.g. key:00/54"},
                      ErrorCase{"CtrlBracket", "Ctrl-[", "keys.txt:1:1: unknown key 'Ctrl-['"}),
    testing_support::NamedCase());

}  // namespace
