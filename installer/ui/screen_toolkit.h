// Parvoset's own screen toolkit: it writes straight into the 80 x 25 text
// screen and keeps no window stack; every screen is redrawn by its owner.
#pragma once
#include <cstdint>

namespace parvoset {

inline constexpr int kScreenRows = 25;
inline constexpr int kScreenColumns = 80;
inline constexpr uint8_t kBlank = 0x20;
inline constexpr uint8_t kShade = 0xB0;

// The fixed attribute palette.
inline constexpr uint8_t kAttrPlain = 0x07;          // clear at start and end
inline constexpr uint8_t kAttrBackground = 0x12;     // shading and box interiors
inline constexpr uint8_t kAttrLegend = 0x5F;         // bottom key-legend row
inline constexpr uint8_t kAttrHeaderFill = 0x30;     // rows 0-3
inline constexpr uint8_t kAttrHeaderFrame = 0x31;    // header frame and titles
inline constexpr uint8_t kAttrBoxFrame = 0x1E;       // topic, list and guide boxes
inline constexpr uint8_t kAttrAlertFrame = 0x1C;     // warning, query, exit boxes
inline constexpr uint8_t kAttrItem = 0x1F;           // topic items, list rows
inline constexpr uint8_t kAttrHighlight = 0x3F;      // highlighted list row
inline constexpr uint8_t kAttrBar = 0x71;            // topic and exit selection bar
inline constexpr uint8_t kAttrPrompt = 0x0E;         // dialog prompts and results
inline constexpr uint8_t kAttrField = 0x72;          // the directory input field

enum FrameStyle : uint8_t { kFrameDouble = 0, kFrameSingle = 1 };

// Picks the text buffer the BIOS video mode implies (B000h in mode 7,
// B800h otherwise). Called once at start.
void SelectTextBuffer();

void FillCells(int row, int col, int rows, int cols, uint8_t character,
               uint8_t attr);
void DrawFrame(int row, int col, int height, int width, FrameStyle style,
               bool separator, uint8_t attr);
// attr 0 keeps the attributes of the cells written.
void WriteText(int row, int col, const char* text, uint8_t attr);
void WriteTextN(int row, int col, const char* text, int max, uint8_t attr);
void ScrollClear(uint8_t attr);
void PlaceCursor(int row, int col);
void CursorShape(bool visible);

// Attribute byte of one cell and its replacement (the selection bar).
uint8_t CellAttr(int row, int col);
void SetCellAttr(int row, int col, uint8_t attr);

}  // namespace parvoset
