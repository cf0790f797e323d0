// The selection bar of the Main Topics and exit menus.
#pragma once
#include <cstdint>

namespace parvoset {

// Runs the bar over `count` items of `width` cells, item k at
// (row + step * k, col), starting on item `start`. Returns 0 for Esc,
// item + 1 for Enter, item - 255 for F1 and item - 511 for Alt-H, as 16-bit
// values. The bar's attributes stay on the screen.
int16_t BarMenu(int row, int col, int step, int width, int count, int start,
                uint8_t attr);

// What a BarMenu result asks for, and on which item.
enum class BarChoice { kEscape, kSelect, kHelp };
struct BarResult {
  BarChoice choice;
  int item;  // for kSelect and kHelp
};
BarResult DecodeBarResult(int16_t result);

}  // namespace parvoset
