/*
 * Checks and converts names between host spelling, the canonical DOS form NAME.EXT and the
 * blank-padded form used for matching. A search turns its argument into a pattern with FcbPattern
 * and each name into the same layout with FcbForm, so that FcbMatches can compare position by
 * position. Refused input gives an empty optional, not an exception.
 */
#include "virtual_pc/dos/dos_names.h"

#include <cstring>

namespace vpc {
namespace {

constexpr size_t kNameLength = 8;
constexpr size_t kExtensionLength = 3;

// Characters that separate or quote on the DOS command line, or that DOS
// keeps for wildcards and paths.
constexpr const char* kRefused = "\"*+,/:;<=>?[\\]|.";

bool IsWildcard(char c) { return c == '*' || c == '?'; }

// Splits "NAME.EXT" at its dot; false for a second dot.
bool Split(std::string_view component, std::string_view* name,
           std::string_view* extension) {
  // A name without a dot and one ending in a dot both yield an empty extension. "A.B.C" fails, and
  // so does "..", whose extension would be a dot.
  size_t dot = component.find('.');
  if (dot == std::string_view::npos) {
    *name = component;
    *extension = {};
    return true;
  }
  *name = component.substr(0, dot);
  *extension = component.substr(dot + 1);
  return extension->find('.') == std::string_view::npos;
}

char Upper(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }

}  // namespace

bool IsDosNameCharacter(char c) {
  unsigned char u = static_cast<unsigned char>(c);
  // The range test comes first and also rules out NUL, which strchr would find at the end of the
  // list.
  return u > 0x20 && u < 0x7F && std::strchr(kRefused, c) == nullptr;
}

std::string UpperAscii(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) c = Upper(c);
  return upper;
}

// DOS keeps names blank padded, so blanks at the end of the name or of the
// extension are padding, not part of the name.
static std::string_view TrimTrailingBlanks(std::string_view part) {
  while (!part.empty() && part.back() == ' ') part.remove_suffix(1);
  return part;
}

std::optional<std::string> CanonicalDosName(std::string_view component) {
  std::string_view name, extension;
  if (!Split(component, &name, &extension)) return std::nullopt;
  // Must precede the character check, which refuses blanks; those inside a name are still refused.
  name = TrimTrailingBlanks(name);
  extension = TrimTrailingBlanks(extension);
  // This turns away "." and names such as ".txt".
  if (name.empty()) return std::nullopt;
  for (char c : name) {
    if (!IsDosNameCharacter(c)) return std::nullopt;
  }
  for (char c : extension) {
    if (!IsDosNameCharacter(c)) return std::nullopt;
  }
  // Long parts are cut, not refused: "longfilename.text" becomes "LONGFILE.TEX".
  std::string result = UpperAscii(name.substr(0, kNameLength));
  if (!extension.empty()) {
    result += '.';
    result += UpperAscii(extension.substr(0, kExtensionLength));
  }
  return result;
}

bool IsHostNameVisible(std::string_view hostName) {
  std::optional<std::string> canonical = CanonicalDosName(hostName);
  // Only case may differ. A name that had to be cut, or that ends in a dot, no longer equals its
  // canonical form and stays hidden.
  return canonical && *canonical == UpperAscii(hostName);
}

bool IsDeviceName(std::string_view canonicalName) {
  static constexpr const char* kDevices[] = {
      "CON",  "PRN",  "AUX",  "NUL",  "CLOCK$", "COM1",
      "COM2", "COM3", "COM4", "LPT1", "LPT2",   "LPT3"};
  // The extension doesn't count, so "NUL.TXT" is a device too. The comparison needs capitals, as
  // CanonicalDosName returns them.
  std::string_view base = canonicalName.substr(0, canonicalName.find('.'));
  for (const char* device : kDevices) {
    if (base == device) return true;
  }
  return false;
}

namespace {
// Fills one field of the 11-character form; false for a refused character.
bool FillField(std::string_view part, char* field, size_t width) {
  size_t at = 0;
  for (char c : part) {
    // Characters past the width are ignored without being checked.
    if (at == width) break;
    if (c == '*') {
      while (at < width) field[at++] = '?';
      break;
    }
    if (!IsWildcard(c) && !IsDosNameCharacter(c)) return false;
    field[at++] = Upper(c);
  }
  while (at < width) field[at++] = ' ';
  return true;
}
}  // namespace

std::optional<FcbName> FcbPattern(std::string_view component) {
  std::string_view name, extension;
  if (!Split(component, &name, &extension)) return std::nullopt;
  name = TrimTrailingBlanks(name);
  extension = TrimTrailingBlanks(extension);
  FcbName pattern;
  // The fields are filled separately, so a star in the name doesn't reach the extension: "*.C"
  // gives eight question marks, then "C" and two blanks.
  if (!FillField(name, pattern.data(), kNameLength) ||
      !FillField(extension, pattern.data() + kNameLength, kExtensionLength)) {
    return std::nullopt;
  }
  return pattern;
}

// Expects a name already in canonical form, as it neither checks nor capitalizes.
FcbName FcbForm(std::string_view name) {
  FcbName form;
  form.fill(' ');
  // Splitting at the dot would lose these two directory entries, so they are copied as they are.
  if (name == "." || name == "..") {
    std::memcpy(form.data(), name.data(), name.size());
    return form;
  }
  std::string_view base = name.substr(0, name.find('.'));
  std::memcpy(form.data(), base.data(), std::min(base.size(), kNameLength));
  // True only if a dot was found, which makes the position after it valid.
  if (base.size() < name.size()) {
    std::string_view extension = name.substr(base.size() + 1);
    std::memcpy(form.data() + kNameLength, extension.data(),
                std::min(extension.size(), kExtensionLength));
  }
  return form;
}

bool FcbMatches(const FcbName& pattern, const FcbName& name) {
  for (size_t i = 0; i < pattern.size(); ++i) {
    // A question mark also matches padding, so "A?" finds "A" as well as "AB".
    if (pattern[i] != '?' && pattern[i] != name[i]) return false;
  }
  return true;
}

}  // namespace vpc
