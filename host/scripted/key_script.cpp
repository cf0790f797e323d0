/*
 * Translates between key script text and the keys it stands for. Parser walks the text once, token
 * by token, and appends ScriptItems in script order; the first bad token ends the parse with a
 * KeyScriptError, so no partial list is returned. KeyToken goes the other way and names a key as a
 * word ParseWord accepts, while TypedByString tells whether a quoted string can produce a key. The
 * directions share the key tables and ScanCodeOf, so a change to either affects both.
 */
#include "host/scripted/key_script.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/screen/cp437.h"

namespace host {
namespace {

struct NamedKey {
  const char* name;
  uint8_t character;
  uint8_t scanCode;
};

// Words must match these names exactly, case included. Keys with character 0 are told apart by
// scan code alone, and Enter (0D/1C) differs from Ctrl-M (0D/32) in the same way.
constexpr NamedKey kNamedKeys[] = {
    {"Enter", 0x0D, 0x1C}, {"Esc", 0x1B, 0x01},       {"Space", 0x20, 0x39},
    {"Tab", 0x09, 0x0F},   {"BackTab", 0x00, 0x0F},   {"Backspace", 0x08, 0x0E},
    {"Up", 0x00, 0x48},    {"Down", 0x00, 0x50},      {"Left", 0x00, 0x4B},
    {"Right", 0x00, 0x4D}, {"Home", 0x00, 0x47},      {"End", 0x00, 0x4F},
    {"PgUp", 0x00, 0x49},  {"PgDn", 0x00, 0x51},      {"Ins", 0x00, 0x52},
    {"Del", 0x00, 0x53},   {"F1", 0x00, 0x3B},        {"F2", 0x00, 0x3C},
    {"F3", 0x00, 0x3D},    {"F4", 0x00, 0x3E},        {"F5", 0x00, 0x3F},
    {"F6", 0x00, 0x40},    {"F7", 0x00, 0x41},        {"F8", 0x00, 0x42},
    {"F9", 0x00, 0x43},    {"F10", 0x00, 0x44},       {"F11", 0x00, 0x85},
    {"F12", 0x00, 0x86},
};

// Scan codes of the letter keys A-Z.
constexpr uint8_t kLetterScan[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                     0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                     0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};

// The scan code of the key that types an ASCII character on a US keyboard.
uint8_t ScanCodeOf(uint8_t c) {
  // Both cases give the same scan code, as they are the same key; only the character differs.
  if (c >= 'a' && c <= 'z') return kLetterScan[c - 'a'];
  if (c >= 'A' && c <= 'Z') return kLetterScan[c - 'A'];
  static const char* const kRows[] = {"1!", "2@", "3#", "4$", "5%", "6^", "7&", "8*", "9(", "0)",
                                      "-_", "=+"};
  // The top row's scan codes run on from 0x02: '%' is in entry 4 and gives 0x06, '+' in entry 11
  // gives 0x0D.
  for (int i = 0; i < 12; ++i) {
    if (c == static_cast<uint8_t>(kRows[i][0]) || c == static_cast<uint8_t>(kRows[i][1])) {
      return static_cast<uint8_t>(0x02 + i);
    }
  }
  struct Pair {
    const char* chars;
    uint8_t scan;
  };
  // The space stands twice because both characters of a pair are compared.
  static const Pair kOthers[] = {{"[{", 0x1A}, {"]}", 0x1B}, {";:", 0x27}, {"'\"", 0x28},
                                 {"`~", 0x29}, {"\\|", 0x2B}, {",<", 0x33}, {".>", 0x34},
                                 {"/?", 0x35}, {"  ", 0x39}};
  for (const Pair& p : kOthers) {
    if (c == static_cast<uint8_t>(p.chars[0]) || c == static_cast<uint8_t>(p.chars[1])) {
      return p.scan;
    }
  }
  return 0;  // no key of its own: typed with Alt and the keypad
}

// The emergency key turns the virtual PC off, in a script as in the terminal.
constexpr const char* kPowerOffToken = "Ctrl-]";

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// "CC/SS": two hexadecimal digits each.
bool ParseKeyCodes(const std::string& text, unsigned* character, unsigned* scanCode) {
  // The length is checked before any digit is indexed. "00/54" gives character 0 and scan code
  // 0x54; on failure the outputs stay untouched.
  if (text.size() != 5 || text[2] != '/') return false;
  const int digits[4] = {HexDigit(text[0]), HexDigit(text[1]), HexDigit(text[3]), HexDigit(text[4])};
  for (const int d : digits) {
    if (d < 0) return false;
  }
  *character = static_cast<unsigned>(digits[0] * 16 + digits[1]);
  *scanCode = static_cast<unsigned>(digits[2] * 16 + digits[3]);
  return true;
}

// Reads with one cursor, pos_. Each branch of Parse consumes at least one character, so its loop
// ends. Past the byte order mark the cursor moves only through Advance, which keeps line_ and
// column_ in step with it.
class Parser {
 public:
  Parser(const std::string& text, const std::string& name) : text_(text), name_(name) {}

  std::vector<ScriptItem> Parse() {
    // Editors on some systems start a UTF-8 file with a byte order mark.
    if (text_.compare(0, 3, "\xEF\xBB\xBF") == 0) pos_ = 3;
    while (SkipSpace()) {
      tokenLine_ = line_;
      tokenColumn_ = column_;
      if (text_[pos_] == '#') {
        SkipComment();
      } else if (text_[pos_] == '"') {
        ParseString();
      } else {
        ParseWord();
      }
    }
    // Moves the items out of the parser, which is good for one Parse.
    return std::move(items_);
  }

 private:
  // Returns false at the end of the text. A NUL byte counts as white space too, since strchr also
  // finds the terminator.
  bool SkipSpace() {
    while (pos_ < text_.size() && std::strchr(" \t\r\n\f\v", text_[pos_]) != nullptr) Advance();
    return pos_ < text_.size();
  }

  // A comment runs from '#' to the end of its line.
  void SkipComment() {
    while (pos_ < text_.size() && text_[pos_] != '\n') Advance();
  }

  // Needs pos_ inside the text. UTF-8 continuation bytes (10xxxxxx) add no column, so a two-byte
  // character counts as one in messages.
  void Advance() {
    if (text_[pos_] == '\n') {
      ++line_;
      column_ = 1;
    } else if ((static_cast<unsigned char>(text_[pos_]) & 0xC0) != 0x80) {
      ++column_;
    }
    ++pos_;
  }

  // Reports where the token began, as saved by Parse, not where the cursor stopped.
  [[noreturn]] void Fail(const std::string& problem) const {
    throw KeyScriptError(name_ + ":" + std::to_string(tokenLine_) + ":" +
                         std::to_string(tokenColumn_) + ": " + problem);
  }

  void AddKey(uint8_t character, uint8_t scanCode) {
    ScriptItem item;
    item.kind = ScriptItem::Kind::kKey;
    item.character = character;
    item.scanCode = scanCode;
    items_.push_back(item);
  }

  // Decodes one UTF-8 character: the lead byte gives the number of further bytes, each adding six
  // bits. C3 A9 gives (3 << 6) | 0x29 = 0xE9.
  char32_t NextCodePoint() {
    const unsigned char c = static_cast<unsigned char>(text_[pos_]);
    int extra = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : 3;
    char32_t cp = extra == 0 ? c : extra == 1 ? (c & 0x1F) : extra == 2 ? (c & 0x0F) : (c & 0x07);
    Advance();
    for (; extra > 0; --extra) {
      if (pos_ >= text_.size()) Fail("the string ends inside a character");
      cp = (cp << 6) | (static_cast<unsigned char>(text_[pos_]) & 0x3F);
      Advance();
    }
    return cp;
  }

  // Adds one key per character, without a limit on length.
  void ParseString() {
    Advance();  // the opening quote
    for (;;) {
      if (pos_ >= text_.size()) Fail("the string is not closed with \"");
      char32_t cp = static_cast<unsigned char>(text_[pos_]);
      if (cp == '"') {
        Advance();
        break;
      }
      if (cp == '\\' && pos_ + 1 < text_.size() && (text_[pos_ + 1] == '"' || text_[pos_ + 1] == '\\')) {
        Advance();
        cp = static_cast<unsigned char>(text_[pos_]);
        Advance();
      } else {
        cp = NextCodePoint();
      }
      // This also stops a string from running over a line end, since the newline is a control
      // character.
      if (cp < 0x20 || cp == 0x7F) Fail("a string cannot type control characters; use key names");
      const int code = UnicodeToCp437(cp);
      if (code < 0) Fail("the string holds a character the PC cannot type");
      // Codes from 0x80 up have no key on the US keyboard and get scan code 0.
      AddKey(static_cast<uint8_t>(code), code < 0x80 ? ScanCodeOf(static_cast<uint8_t>(code)) : 0);
    }
    // Rejects a word glued to the string, such as "dir"Enter.
    if (pos_ < text_.size() && std::strchr(" \t\r\n\f\v", text_[pos_]) == nullptr) {
      Fail("white space must follow the closing \"");
    }
  }

  // Tries the fixed names first, then the patterns, and fails when nothing matches.
  void ParseWord() {
    const size_t start = pos_;
    while (pos_ < text_.size() && std::strchr(" \t\r\n\f\v", text_[pos_]) == nullptr) Advance();
    const std::string word = text_.substr(start, pos_ - start);
    for (const NamedKey& k : kNamedKeys) {
      if (word == k.name) {
        AddKey(k.character, k.scanCode);
        return;
      }
    }
    // Exactly one upper-case letter: Alt-X gives 00/2D.
    if (word.size() == 5 && word.rfind("Alt-", 0) == 0 && word[4] >= 'A' && word[4] <= 'Z') {
      AddKey(0x00, kLetterScan[word[4] - 'A']);
      return;
    }
    if (word.size() == 6 && word.rfind("Ctrl-", 0) == 0 && word[5] >= 'A' && word[5] <= 'Z') {
      // Control characters count from A = 1: Ctrl-C gives 03/2E.
      AddKey(static_cast<uint8_t>(word[5] - 'A' + 1), kLetterScan[word[5] - 'A']);
      return;
    }
    // As long as a Ctrl-letter word, but ']' lies outside A-Z, so it gets past the test above.
    if (word == kPowerOffToken) {
      ScriptItem item;
      item.kind = ScriptItem::Kind::kPowerOff;
      items_.push_back(item);
      return;
    }
    if (word.rfind("key:", 0) == 0) {
      unsigned character = 0;
      unsigned scanCode = 0;
      if (!ParseKeyCodes(word.substr(4), &character, &scanCode)) {
        Fail("'" + word + "': key needs a character and a scan code in hexadecimal, e.g. key:00/54");
      }
      AddKey(static_cast<uint8_t>(character), static_cast<uint8_t>(scanCode));
      return;
    }
    if (word.rfind("wait:", 0) == 0) {
      const std::string number = word.substr(5);
      char* end = nullptr;
      const double seconds = number.empty() ? -1 : std::strtod(number.c_str(), &end);
      // The character test refuses forms strtod would take, such as "1e3", "+1" or "inf"; the end
      // test refuses "1.2.3", where strtod stops at the second point. 0 and 86400 are both
      // allowed.
      if (number.empty() || end == nullptr || *end != '\0' || !(seconds >= 0) || seconds > 86400 ||
          number.find_first_not_of("0123456789.") != std::string::npos) {
        Fail("'" + word + "': wait needs a number of seconds, e.g. wait:0.5");
      }
      ScriptItem item;
      item.kind = ScriptItem::Kind::kWait;
      item.seconds = seconds;
      items_.push_back(item);
      return;
    }
    if (word.rfind("snap:", 0) == 0) {
      if (word.size() == 5) Fail("'snap:' needs a name, e.g. snap:menu");
      ScriptItem item;
      item.kind = ScriptItem::Kind::kSnap;
      // The name is taken as it stands; its use as a file name is not checked here.
      item.name = word.substr(5);
      items_.push_back(item);
      return;
    }
    Fail("unknown key '" + word + "'");
  }

  const std::string& text_;
  const std::string& name_;
  size_t pos_ = 0;
  int line_ = 1;
  int column_ = 1;
  int tokenLine_ = 1;
  int tokenColumn_ = 1;
  std::vector<ScriptItem> items_;
};

}  // namespace

std::vector<ScriptItem> ParseKeyScript(const std::string& text, const std::string& name) {
  return Parser(text, name).Parse();
}

// Named keys come first, then Alt and Ctrl with a letter, then the key: form, which can express
// any pair. 00/2D gives "Alt-X"; a plain 'a' (61/1E) matches no name and gives "key:61/1E".
std::string KeyToken(uint8_t character, uint8_t scanCode) {
  for (const NamedKey& k : kNamedKeys) {
    if (k.character == character && k.scanCode == scanCode) return k.name;
  }
  for (int letter = 0; letter < 26; ++letter) {
    if (kLetterScan[letter] != scanCode) continue;
    if (character == 0x00) return std::string("Alt-") + static_cast<char>('A' + letter);
    if (character == letter + 1) return std::string("Ctrl-") + static_cast<char>('A' + letter);
  }
  char token[16];
  std::snprintf(token, sizeof token, "key:%02X/%02X", character, scanCode);
  return token;
}

// Mirrors ParseString and must change with it. 61/1E is true; 61/00 is false, because a string
// would give 'a' its scan code.
bool TypedByString(uint8_t character, uint8_t scanCode) {
  if (character == 0) return false;
  const char32_t shown = Cp437ToUnicode(character);
  // The character must survive the trip to Unicode and back, or a string holding it would type
  // another code.
  if (shown < 0x20 || shown == 0x7F || UnicodeToCp437(shown) != character) return false;
  return scanCode == (character < 0x80 ? ScanCodeOf(character) : 0);
}

}  // namespace host
