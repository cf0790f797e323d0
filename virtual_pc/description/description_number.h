// Numbers in a machine description. Every key that holds a number, the
// machine's own and each board's alike, takes it the same way: a JSON
// number (a whole one; 7.0 is 7, as JSON has one kind of number) or a
// string in decimal ("24832"), with 0x ("0x6100") or with an h suffix
// ("6100h"), at most kMaxNumberDigits digits.
#pragma once
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>

namespace vpc {

inline constexpr size_t kMaxNumberDigits = 16;

// The number a string spells, or nothing when it is no number of the rule.
std::optional<uint64_t> ParseNumberText(const std::string& text);

// A range as the messages give it: "0-19", or "0x0-0x1800AF" above a byte.
std::string RangeText(uint64_t low, uint64_t high);

// A description value as a number from low to high. Nothing, with the
// problem in *problem ("\"three\" is not a number", "300 is out of range
// (0-19)", ...), when it is not one; the caller names the key.
template <class Json>
std::optional<uint64_t> ReadDescriptionNumber(const Json& value, uint64_t low, uint64_t high,
                                              std::string* problem) {
  uint64_t number = 0;
  if (value.is_number_unsigned()) {
    number = value.template get<uint64_t>();
  } else if (value.is_number_integer()) {
    // -0 is 0.
    if (value.template get<int64_t>() < 0) {
      *problem = "must not be negative";
      return std::nullopt;
    }
    number = static_cast<uint64_t>(value.template get<int64_t>());
  } else if (value.is_number_float()) {
    const double real = value.template get<double>();
    if (real < 0) {
      *problem = "must not be negative";
      return std::nullopt;
    }
    if (real != std::floor(real)) {
      *problem = "must be a whole number";
      return std::nullopt;
    }
    if (real > static_cast<double>(high)) {
      *problem = "is out of range (" + RangeText(low, high) + ")";
      return std::nullopt;
    }
    number = static_cast<uint64_t>(real);
  } else if (value.is_string()) {
    const std::string text = value.template get<std::string>();
    const std::optional<uint64_t> parsed = ParseNumberText(text);
    if (!parsed) {
      *problem = "\"" + text + "\" is not a number";
      return std::nullopt;
    }
    number = *parsed;
  } else {
    *problem = "must be a number";
    return std::nullopt;
  }
  if (number < low || number > high) {
    *problem = std::to_string(number) + " is out of range (" + RangeText(low, high) + ")";
    return std::nullopt;
  }
  return number;
}

}  // namespace vpc
