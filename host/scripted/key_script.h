// The key script of a headless run (PARVO_KEYS): named keys, quoted strings,
// key:CC/SS, wait:SECONDS, snap:NAME and the emergency key Ctrl-], separated
// by white space; '#' where a token could start begins a comment that runs
// to the end of the line.
#pragma once
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "virtual_pc/description/printable_text.h"

namespace host {

struct ScriptItem {
  enum class Kind { kKey, kWait, kSnap, kPowerOff };
  Kind kind = Kind::kKey;
  uint8_t character = 0;  // kKey
  uint8_t scanCode = 0;   // kKey
  double seconds = 0;     // kWait
  std::string name;       // kSnap
};

// A script that cannot be used; the message names the token and where it
// stands ("keys.txt:3:7: unknown key 'Entr'"), control characters in it
// escaped (a token may hold an escape sequence).
class KeyScriptError : public std::runtime_error {
 public:
  explicit KeyScriptError(const std::string& message)
      : std::runtime_error(vpc::PrintableText(message)) {}
};

// `name` is what messages call the script (its file).
std::vector<ScriptItem> ParseKeyScript(const std::string& text, const std::string& name);

// The token that gives a key in a script: its name ("Enter", "Alt-X",
// "Ctrl-C") or, for a key without one, key:CC/SS (character and scan code
// in hexadecimal).
std::string KeyToken(uint8_t character, uint8_t scanCode);

// Whether a quoted string types exactly this key: a character it may hold,
// with the scan code the string gives that character.
bool TypedByString(uint8_t character, uint8_t scanCode);

}  // namespace host
