/*
 * Converts number text to a value and a permitted range back to text; the parser settles the base
 * and strips its marker before it reads any digit.
 */
#include "virtual_pc/description/description_number.h"

#include <cstdio>

namespace vpc {

std::optional<uint64_t> ParseNumberText(const std::string& text) {
  std::string digits = text;
  int base = 10;
  // A bare "0x" is too short to match, stays decimal and is refused at its x.
  if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
    digits = digits.substr(2);
    base = 16;
  } else if (digits.size() > 1 && (digits.back() == 'h' || digits.back() == 'H')) {
    digits.pop_back();
    base = 16;
  }
  // Sixteen digits of either base fit in 64 bits.
  if (digits.empty() || digits.size() > kMaxNumberDigits) return std::nullopt;
  uint64_t number = 0;
  for (char c : digits) {
    // Stays -1 for a sign, a space or a hex letter in decimal text, which refuses the whole
    // string.
    int d = -1;
    if (c >= '0' && c <= '9') d = c - '0';
    if (base == 16 && c >= 'a' && c <= 'f') d = c - 'a' + 10;
    if (base == 16 && c >= 'A' && c <= 'F') d = c - 'A' + 10;
    if (d < 0) return std::nullopt;
    number = number * static_cast<uint64_t>(base) + static_cast<uint64_t>(d);
  }
  return number;
}

std::string RangeText(uint64_t low, uint64_t high) {
  char buffer[64];
  // The upper end alone picks the base for both ends: 0 to 256 gives "0x0-0x100".
  if (high > 255) {
    std::snprintf(buffer, sizeof buffer, "0x%llX-0x%llX", static_cast<unsigned long long>(low),
                  static_cast<unsigned long long>(high));
  } else {
    std::snprintf(buffer, sizeof buffer, "%llu-%llu", static_cast<unsigned long long>(low),
                  static_cast<unsigned long long>(high));
  }
  return buffer;
}

}  // namespace vpc
