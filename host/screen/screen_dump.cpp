/*
 * Turns the screen's character and attribute pairs into dump text in two passes: the even bytes as
 * UTF-8 glyphs, then the odd bytes as hexadecimal.
 */
#include "host/screen/screen_dump.h"

#include <array>

#include "host/screen/cp437.h"

namespace host {
namespace {

// Built at the first call and shared afterwards; C++ makes this initialisation thread-safe.
const std::array<std::string, 256>& Glyphs() {
  static const std::array<std::string, 256> glyphs = [] {
    std::array<std::string, 256> table;
    for (int i = 0; i < 256; ++i) table[i] = Cp437ToUtf8(static_cast<uint8_t>(i));
    return table;
  }();
  return glyphs;
}

}  // namespace

std::string FormatScreenDump(const std::string& name, const uint8_t* cells) {
  static const char* const kHex = "0123456789ABCDEF";
  const auto& glyphs = Glyphs();
  std::string out;
  // Only a size hint: the string still grows when many glyphs need several bytes.
  out.reserve(4 + name.size() + 25 * 100 + 16 + 25 * 161);
  out += "=== ";
  out += name;
  out += '\n';
  for (int row = 0; row < 25; ++row) {
    for (int column = 0; column < 80; ++column) out += glyphs[cells[(row * 80 + column) * 2]];
    out += '\n';
  }
  out += "--- attributes\n";
  for (int row = 0; row < 25; ++row) {
    for (int column = 0; column < 80; ++column) {
      const uint8_t attribute = cells[(row * 80 + column) * 2 + 1];
      // High nibble first: attribute 0x1F gives "1F".
      out += kHex[attribute >> 4];
      out += kHex[attribute & 15];
    }
    out += '\n';
  }
  return out;
}

}  // namespace host
