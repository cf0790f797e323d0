/*
 * Opens, draws and closes windows over whatever the screen shows. Opening copies the covered cells
 * to a heap block owned by the Window record, then draws; closing writes them back and frees the
 * block. Both directions walk the cells through the same function, so a slot means the same cell
 * each time. Drawing is a separate step that can be repeated on an open window without touching
 * the saved cells.
 */
#include "setup_diag/ui/window.h"

#include <cstring>
#include <new>

#include "setup_diag/program/program_exit.h"
#include "setup_diag/ui/text_screen.h"

namespace {

constexpr uint8_t kSide = 0xBA;
constexpr uint8_t kEdge = 0xCD;
constexpr uint8_t kTopLeft = 0xC9;
constexpr uint8_t kTopRight = 0xBB;
constexpr uint8_t kBottomLeft = 0xC8;
constexpr uint8_t kBottomRight = 0xBC;
constexpr uint8_t kTitleLeft = 0xB5;
constexpr uint8_t kTitleRight = 0xC6;

// The shadow reaches one row below and two columns right of the box. A window 8,10 to 12,70 saves
// 6 rows of 63 columns, 756 bytes in all.
int SavedRows(const Window& w) { return w.bottom - w.top + 2; }
int SavedColumns(const Window& w) { return w.right - w.left + 3; }

bool OnScreen(int row, int column) {
  return row >= 0 && row < kScreenRows && column >= 0 && column < kScreenColumns;
}

// The save area holds the rows top..bottom+1 of each column left..right+2,
// column after column; cells off the screen keep their slot but are skipped.
template <typename CellAction>
void ForEachSavedCell(const Window& w, CellAction action) {
  // The slot advances for off-screen cells too, so it depends on the geometry alone and
  // SaveAreaSize needs no clipping. A bar on row 24 has its shadow on row 25, which is counted but
  // not touched.
  int slot = 0;
  for (int column = w.left; column <= w.right + 2; ++column) {
    for (int row = w.top; row <= w.bottom + 1; ++row, ++slot) {
      if (OnScreen(row, column)) action(row, column, slot);
    }
  }
}

void DrawFrame(const Window& w) {
  const uint8_t attr = w.frameAttr;
  for (int16_t row = w.top + 1; row <= w.bottom - 1; ++row) {
    PutCell(row, w.left, kSide, attr);
    PutCell(row, w.right, kSide, attr);
  }
  for (int16_t column = w.left + 1; column <= w.right - 1; ++column) {
    PutCell(w.top, column, kEdge, attr);
    PutCell(w.bottom, column, kEdge, attr);
  }
  PutCell(w.top, w.left, kTopLeft, attr);
  PutCell(w.top, w.right, kTopRight, attr);
  PutCell(w.bottom, w.left, kBottomLeft, attr);
  PutCell(w.bottom, w.right, kBottomRight, attr);

  const size_t length = w.title ? std::strlen(w.title) : 0;
  if (length == 0) return;
  // The title is centred by this formula, kept for its exact columns.
  const uint16_t span = static_cast<uint16_t>(w.right - w.left - length + 1);
  // Example: a 13-character title on columns 10 to 70 gives span 48 and c = 24 + 10 - 1 = 33. The
  // left cap goes to 33, the title to 34-46, the zero cell to 47 and the right cap to 48, all over
  // the edge drawn above.
  const int16_t c = static_cast<int16_t>((span >> 1) + w.left - 1);
  const int16_t n = static_cast<int16_t>(length);
  PutCell(w.top, c, kTitleLeft, attr);
  for (int16_t i = 0; i < n; ++i) {
    PutCell(w.top, c + 1 + i, static_cast<uint8_t>(w.title[i]), attr);
  }
  PutCell(w.top, c + n + 1, 0x00, attr);
  PutCell(w.top, c + n + 2, kTitleRight, attr);
}

void DrawShadow(const Window& w) {
  // Only attributes change, so the text under the shadow stays readable in the shadow colour.
  for (int16_t column = w.left + 1; column <= w.right + 2; ++column) {
    PutCellAttr(w.bottom + 1, column, w.shadowAttr);
  }
  for (int16_t row = w.top + 1; row <= w.bottom; ++row) {
    PutCellAttr(row, w.right + 1, w.shadowAttr);
    PutCellAttr(row, w.right + 2, w.shadowAttr);
  }
}

}  // namespace

int SaveAreaSize(const Window& w) { return SavedRows(w) * SavedColumns(w) * 2; }

void OpenWindow(Window& w) {
  // A second open would replace saveArea, losing the first block and the cells in it.
  if (w.isOpen == 1) FatalExit(kFatalCannotOpenWindow);
  uint8_t* area = new (std::nothrow) uint8_t[SaveAreaSize(w)];
  if (area == nullptr) FatalExit(kFatalCannotOpenWindow);
  w.saveArea = area;
  w.isOpen = 1;
  ForEachSavedCell(w, [&](int row, int column, int slot) {
    area[slot * 2] = CellChar(static_cast<int16_t>(row), static_cast<int16_t>(column));
    area[slot * 2 + 1] = CellAttr(static_cast<int16_t>(row), static_cast<int16_t>(column));
  });
  // Must follow the save, or the window's own cells would be stored as the background.
  DrawWindow(w);
}

void CloseWindow(Window& w) {
  if (w.isOpen == 0) FatalExit(kFatalCannotCloseWindow);
  const uint8_t* area = w.saveArea;
  ForEachSavedCell(w, [&](int row, int column, int slot) {
    PutCell(static_cast<int16_t>(row), static_cast<int16_t>(column), area[slot * 2],
            area[slot * 2 + 1]);
  });
  delete[] w.saveArea;
  w.saveArea = nullptr;
  w.isOpen = 0;
}

void DrawWindow(const Window& w) {
  const int width = w.right - w.left + 1;
  for (int16_t row = w.top; row <= w.bottom; ++row) {
    for (int16_t column = w.left; column <= w.right; ++column) {
      const int index = (row - w.top) * width + (column - w.left);
      PutCell(row, column, static_cast<uint8_t>(w.text[index]), w.textAttr);
    }
  }
  // The frame comes after the text and covers its outermost rows and columns, so a framed window's
  // text block needs those cells only as filler.
  if (w.framed == 1) DrawFrame(w);
  DrawShadow(w);
}
