/*
 * Turns row and column into bytes of video memory for the rest of the program. Start-up picks the
 * memory once from the video mode; after that the cell functions go through one bounds check, and
 * the fills and text output are built on them. Before the choice, writes are dropped and reads
 * give 0. The cursor functions bypass the cell memory and go to the platform's video service.
 */
#include "setup_diag/ui/text_screen.h"

#include "platform/platform.h"
#include "setup_diag/program/program_exit.h"

uint8_t* TextScreen = nullptr;
uint16_t ColourDisplay = 1;

void ChooseTextScreen(uint8_t videoMode) {
  // Registering the hook before TextScreen is set is harmless: with a null screen ClearScreen
  // writes nothing.
  SetScreenExitHook(ClearScreen);
  const bool monochrome = videoMode == 7;
  ColourDisplay = monochrome ? 0 : 1;
  TextScreen = platform::GetVideo().TextMemory(monochrome ? kMonochromeTextSegment
                                                          : kColourTextSegment);
}

bool TextScreenChosen() { return TextScreen != nullptr; }

namespace {

// Byte address of a cell, or null when it is off the screen or no screen is chosen. Row 24, column
// 79 gives (24 * 80 + 79) * 2 = 3998, the last cell of the 4000-byte page.
uint8_t* CellAt(int16_t row, int16_t column) {
  if (TextScreen == nullptr || row < 0 || row >= kScreenRows || column < 0 ||
      column >= kScreenColumns) {
    return nullptr;
  }
  return TextScreen + (row * kScreenColumns + column) * 2;
}

void FillScreen(uint8_t character, uint8_t attribute) {
  for (int16_t row = 0; row < kScreenRows; ++row) {
    for (int16_t column = 0; column < kScreenColumns; ++column) {
      PutCell(row, column, character, attribute);
    }
  }
}

}  // namespace

void PutCell(int16_t row, int16_t column, uint8_t character, uint8_t attribute) {
  if (uint8_t* cell = CellAt(row, column)) {
    cell[0] = character;
    cell[1] = attribute;
  }
}

void PutCellChar(int16_t row, int16_t column, uint8_t character) {
  if (uint8_t* cell = CellAt(row, column)) cell[0] = character;
}

void PutCellAttr(int16_t row, int16_t column, uint8_t attribute) {
  if (uint8_t* cell = CellAt(row, column)) cell[1] = attribute;
}

uint8_t CellChar(int16_t row, int16_t column) {
  const uint8_t* cell = CellAt(row, column);
  return cell ? cell[0] : 0;
}

uint8_t CellAttr(int16_t row, int16_t column) {
  const uint8_t* cell = CellAt(row, column);
  return cell ? cell[1] : 0;
}

void PutText(int16_t row, int16_t column, const char* text, uint8_t attribute) {
  // Text past column 79 does not wrap to the next row: PutCell drops each such character while the
  // loop runs on to the terminating zero.
  for (; *text != '\0'; ++text, ++column) {
    PutCell(row, column, static_cast<uint8_t>(*text), attribute);
  }
}

void ClearScreen() { FillScreen(0x20, 0x07); }

void PaintDesktop() { FillScreen(0xB1, 0x7E); }

void HideCursor() { platform::GetVideo().SetCursorShape(0x20, 0x00); }

void RestoreCursor() { platform::GetVideo().SetCursorShape(0x0D, 0x0E); }

void SetCursorPosition(uint8_t row, uint8_t column, uint8_t page) {
  platform::GetVideo().SetCursorPosition(page, row, column);
}

void WriteCharAttrAtCursor(uint8_t page, uint8_t character, uint8_t attribute) {
  platform::GetVideo().WriteCharAttr(page, character, attribute, 1);
}

void WriteCharAtCursor(uint8_t page, uint8_t character) {
  platform::GetVideo().WriteChar(page, character, 1);
}
