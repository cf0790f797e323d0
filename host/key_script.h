// The key script of a headless run (PARVO_KEYS): named keys, quoted strings,
// wait:SECONDS and snap:NAME, separated by white space.
#pragma once
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "virtual_pc/core/printable_text.h"

namespace host {

struct ScriptItem {
  enum class Kind { kKey, kWait, kSnap };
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

}  // namespace host
