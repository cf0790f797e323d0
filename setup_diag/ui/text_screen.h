// The 80 x 25 text screen of two-byte cells (character, attribute), written
// directly in video memory, and the few BIOS cursor services the program uses.
#pragma once
#include <cstdint>

inline constexpr int kScreenRows = 25;
inline constexpr int kScreenColumns = 80;

inline constexpr uint16_t kColourTextSegment = 0xB800;
inline constexpr uint16_t kMonochromeTextSegment = 0xB000;

// Screen selection, made once by start-up after the video-mode check.
// TextScreen stays null until then: nothing may draw before it is chosen.
extern uint8_t* TextScreen;
// 1 for the colour screen (modes 2 and 3), 0 for monochrome (mode 7).
extern uint16_t ColourDisplay;

// Chooses the screen of an accepted video mode (2, 3 or 7): B000h and
// monochrome for 7, B800h and colour otherwise.
void ChooseTextScreen(uint8_t videoMode);
bool TextScreenChosen();

// Cell access; cells outside the screen are ignored (reads give 0).
void PutCell(int16_t row, int16_t column, uint8_t character, uint8_t attribute);
void PutCellChar(int16_t row, int16_t column, uint8_t character);
void PutCellAttr(int16_t row, int16_t column, uint8_t attribute);
uint8_t CellChar(int16_t row, int16_t column);
uint8_t CellAttr(int16_t row, int16_t column);
// Writes text from a cell with one attribute (clipped at the right edge).
void PutText(int16_t row, int16_t column, const char* text, uint8_t attribute);

// Every cell a blank (20h) with attribute 07h.
void ClearScreen();
// Every cell B1h with attribute 7Eh: the desktop behind all windows.
void PaintDesktop();

// BIOS cursor shape: start line 20h switches the cursor off; RestoreCursor
// gives the usual underline (0Dh-0Eh).
void HideCursor();
void RestoreCursor();
// BIOS int 10h 02h, 09h (count 1, cursor stays) and 0Ah (count 1, keeps the
// cell's attribute): the line editors' visible cursor.
void SetCursorPosition(uint8_t row, uint8_t column, uint8_t page);
void WriteCharAttrAtCursor(uint8_t page, uint8_t character, uint8_t attribute);
void WriteCharAtCursor(uint8_t page, uint8_t character);
