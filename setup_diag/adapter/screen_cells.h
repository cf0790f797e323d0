// Direct writes into fixed cells of the 80x25 text screen, with which the
// adapter layer shows its counters and status words while a test runs. They
// never open windows: the front end opens them beforehand.
#pragma once
#include <cstdint>

// Picks the monochrome text buffer in video mode 7, the colour one otherwise.
void SelectTextScreen();
// Writes the text up to (not including) its terminating '$' from the given
// cell on, every cell with `attribute`.
void PutText(uint8_t row, uint8_t column, uint8_t attribute, const char* text);
// Decimal, right-aligned so its last digit lands in `column`, in a field of
// ten cells ending there; blanks to the left; attribute 0Fh.
void PutCount(uint8_t row, uint8_t column, uint32_t value);
// The same in a three-cell field.
void PutCount3(uint8_t row, uint8_t column, uint32_t value);
// Two upper-case hexadecimal digits at `column` and the next, attribute 0Fh.
void PutHexByte(uint8_t row, uint8_t column, uint8_t value);
