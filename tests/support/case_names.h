// Names of the cases of parameterised tests, so that a test's name says
// which case it is (and stays the same from build to build) instead of
// carrying an index or the bytes of its parameter.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <string_view>

namespace testing_support {

// A character that cannot stand in a test name, spelled out.
inline std::string Spelled(char c) {
  static constexpr struct {
    char c;
    const char* name;
  } kNames[] = {{'/', "Slash"}, {'\\', "Backslash"}, {'?', "Query"},      {'-', "Dash"},
                {':', "Colon"}, {'.', "Dot"},        {',', "Comma"},      {'[', "Open"},
                {']', "Close"}, {'"', "Quote"},      {'\'', "Apostrophe"}, {';', "Semicolon"},
                {'_', "_"}};
  for (const auto& n : kNames) {
    if (n.c == c) return n.name;
  }
  char hex[8];
  std::snprintf(hex, sizeof hex, "X%02X", static_cast<unsigned char>(c));
  return hex;
}

// A text as a test name (letters, digits and '_' only): letters and digits
// stay, runs of blanks become one '_', other characters are spelled out
// ("/?" is "SlashQuery", "C:\\DIR" "CColonBackslashDIR").
inline std::string CaseName(std::string_view text) {
  std::string name;
  bool blank = false;
  for (const char c : text) {
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
      blank = !name.empty();
      continue;
    }
    if (blank) name += '_';
    blank = false;
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) {
      name += c;
      continue;
    }
    name += Spelled(c);
  }
  return name.empty() ? "Empty" : name;
}

// A number in hexadecimal, upper case, at least `digits` digits.
inline std::string Hex(unsigned value, int digits = 2) {
  char text[16];
  std::snprintf(text, sizeof text, "%0*X", digits, value);
  return text;
}

// For cases with a `name` member.
struct NamedCase {
  template <class Case>
  std::string operator()(const ::testing::TestParamInfo<Case>& param) const {
    return std::string(param.param.name);
  }
};

// For cases that are a text (an argument, a file name).
struct TextCase {
  template <class Case>
  std::string operator()(const ::testing::TestParamInfo<Case>& param) const {
    return CaseName(param.param);
  }
};

}  // namespace testing_support
