/*
 * Puts text, decimal counts and hexadecimal bytes straight into text memory, two bytes per cell:
 * character, then attribute. SelectTextScreen must run first, since its stored flag decides which
 * segment each later cell goes to.
 */
#include "setup_diag/adapter/screen_cells.h"

#include "platform/platform.h"
#include "setup_diag/adapter/adapter_layer_state.h"

namespace {

constexpr int kColumns = 80;
constexpr int kCells = 80 * 25;
constexpr uint8_t kCountAttribute = 0x0F;
constexpr uint16_t kColourSegment = 0xB800;
constexpr uint16_t kMonoSegment = 0xB000;

// Writes one cell. Cells run on from one row into the next (there is no
// clipping), but nothing is written outside the screen.
void PutCell(int row, int column, uint8_t character, uint8_t attribute) {
  // Row 12, column 42 is cell 1002, at byte offset 2004.
  const int cell = row * kColumns + column;
  if (cell < 0 || cell >= kCells) return;
  uint8_t* memory = platform::GetVideo().TextMemory(
      adapterLayer.monochrome ? kMonoSegment : kColourSegment);
  if (memory == nullptr) return;
  memory[cell * 2] = character;
  memory[cell * 2 + 1] = attribute;
}

// Digits come out last first and are placed leftwards from the column: 42 in width 3 gives '2',
// then '4' to its left, then a blank. The blanks wipe a longer number shown before. Zero still
// yields one digit, and a value too long for the field loses its leading digits, so 1234 in width
// 3 shows 234.
void PutNumber(int row, int column, uint32_t value, int width) {
  char digits[10];
  int count = 0;
  do {
    digits[count++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0 && count < width);
  for (int i = 0; i < width; ++i) {
    const uint8_t character = i < count ? static_cast<uint8_t>(digits[i]) : ' ';
    PutCell(row, column - i, character, kCountAttribute);
  }
}

}  // namespace

void SelectTextScreen() {
  adapterLayer.monochrome = platform::GetVideo().GetVideoMode() == 7;
}

void PutText(uint8_t row, uint8_t column, uint8_t attribute, const char* text) {
  int cellColumn = column;
  for (const char* p = text; *p != '$' && *p != '\0'; ++p) {
    PutCell(row, cellColumn++, static_cast<uint8_t>(*p), attribute);
  }
}

void PutCount(uint8_t row, uint8_t column, uint32_t value) {
  PutNumber(row, column, value, 10);
}

void PutCount3(uint8_t row, uint8_t column, uint32_t value) {
  PutNumber(row, column, value, 3);
}

void PutHexByte(uint8_t row, uint8_t column, uint8_t value) {
  static constexpr char kHexDigits[] = "0123456789ABCDEF";
  // The two digits also stay in the shared hexText until the next call.
  adapterLayer.hexText[0] = kHexDigits[value >> 4];
  adapterLayer.hexText[1] = kHexDigits[value & 0x0F];
  PutCell(row, column, static_cast<uint8_t>(adapterLayer.hexText[0]),
          kCountAttribute);
  PutCell(row, column + 1, static_cast<uint8_t>(adapterLayer.hexText[1]),
          kCountAttribute);
}
