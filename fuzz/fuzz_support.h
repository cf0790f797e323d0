// What every fuzz target shares: a finding is reported by aborting with a
// line on standard error, so that libFuzzer keeps the input that did it.
#pragma once
#include <cstdio>
#include <cstdlib>
#include <string>

namespace fuzz {

[[noreturn]] inline void Finding(const std::string& what) {
  std::fprintf(stderr, "FINDING: %s\n", what.c_str());
  std::abort();
}

inline void Expect(bool condition, const std::string& what) {
  if (!condition) Finding(what);
}

// A message meant for one line of a terminal: no control character (C0,
// DEL) anywhere in it.
inline bool IsOneCleanLine(const std::string& message) {
  for (unsigned char c : message) {
    if (c < 0x20 || c == 0x7F) return false;
  }
  return true;
}

}  // namespace fuzz
