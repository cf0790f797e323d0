// The screen dump of a headless run: "=== NAME", 25 rows of 80 glyphs in
// UTF-8 (code page 437 as in the terminal, code 0 as a blank), "---
// attributes", 25 rows of 160 upper-case hexadecimal digits.
#pragma once
#include <cstdint>
#include <string>

namespace host {

std::string FormatScreenDump(const std::string& name, const uint8_t* cells);

}  // namespace host
