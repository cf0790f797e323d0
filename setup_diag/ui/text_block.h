// Text blocks of windows and key legends, built at compile time from
// (row, column, text) placements so that the tables read like the screens
// they describe. Cells no placement writes stay blank.
#pragma once
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string_view>

struct TextPlacement {
  int16_t row;     // inside the block, from 0
  int16_t column;  // inside the block, from 0
  std::string_view text;  // code page 437 bytes ("\x18" for the up arrow)
};

// Deliberately not constexpr: reaching it while a block is built at compile
// time stops the build, which is how a text that does not fit is caught. A
// block built at run time skips such a placement.
inline void TextPlacementOutsideBlock() {}

template <int Rows, int Columns>
struct TextBlock {
  static constexpr int kRows = Rows;
  static constexpr int kColumns = Columns;
  char cells[Rows * Columns + 1] = {};

  constexpr TextBlock() {
    for (int i = 0; i < Rows * Columns; ++i) cells[i] = ' ';
  }
  // Placements in block coordinates.
  constexpr TextBlock(std::initializer_list<TextPlacement> placements)
      : TextBlock(0, 0, placements) {}
  // Placements in screen coordinates of a block whose top-left cell is on
  // screen at (originRow, originColumn).
  constexpr TextBlock(int16_t originRow, int16_t originColumn,
                      std::initializer_list<TextPlacement> placements)
      : TextBlock() {
    for (const TextPlacement& p : placements) {
      const int row = p.row - originRow;
      const int column = p.column - originColumn;
      if (row < 0 || row >= Rows || column < 0 ||
          column + static_cast<int>(p.text.size()) > Columns) {
        TextPlacementOutsideBlock();
        continue;
      }
      for (size_t i = 0; i < p.text.size(); ++i) {
        cells[row * Columns + column + static_cast<int>(i)] = p.text[i];
      }
    }
  }

  constexpr const char* data() const { return cells; }
  char* Row(int row) { return cells + row * Columns; }
};

// The 80-character key legend of a hotkey bar on row 24.
using LegendText = TextBlock<1, 80>;
