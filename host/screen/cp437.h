// Code page 437 as Unicode, for the terminal and the screen dumps alike.
#pragma once
#include <cstdint>
#include <string>

namespace host {

// The Unicode character a PC shows for a code page 437 byte; code 0 shows as
// a blank, as on the PC's screen.
char32_t Cp437ToUnicode(uint8_t code);
// The same character in UTF-8.
std::string Cp437ToUtf8(uint8_t code);
// The code page 437 byte for a Unicode character, or -1 when there is none.
int UnicodeToCp437(char32_t character);

}  // namespace host
