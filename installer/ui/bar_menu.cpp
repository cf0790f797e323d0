/*
 * Moves a highlight over items already on the screen by changing only cell attributes, and packs
 * the ending key and the item into one number that DecodeBarResult takes apart.
 */
#include "installer/ui/bar_menu.h"

#include "installer/ui/keys.h"
#include "installer/ui/screen_toolkit.h"

namespace parvoset {
namespace {

constexpr int kMaxBarWidth = 80;

}  // namespace

int16_t BarMenu(int row, int col, int step, int width, int count, int start,
                uint8_t attr) {
  // Keeps the loops below within the saved array.
  if (width > kMaxBarWidth) width = kMaxBarWidth;
  uint8_t saved[kMaxBarWidth];
  int current = start;
  for (;;) {
    const int itemRow = row + step * current;
    for (int i = 0; i < width; ++i) {
      saved[i] = CellAttr(itemRow, col + i);
      SetCellAttr(itemRow, col + i, attr);
    }
    int next = current;
    for (;;) {
      const uint16_t key = WaitKeyCode();
      if (key == kKeyUp) {
        next = current == 0 ? count - 1 : current - 1;
        break;
      }
      if (key == kKeyDown) {
        next = current == count - 1 ? 0 : current + 1;
        break;
      }
      if (key == kKeyEnter) return static_cast<int16_t>(current + 1);
      if (key == kKeyEsc) return 0;
      if (key == kKeyF1) return static_cast<int16_t>(current - 255);
      if (key == kKeyAltH) return static_cast<int16_t>(current - 511);
    }
    // Gives the item its own attributes back before the bar moves; the returns above skip this.
    for (int i = 0; i < width; ++i) SetCellAttr(itemRow, col + i, saved[i]);
    current = next;
  }
}

BarResult DecodeBarResult(int16_t result) {
  if (result > 0) return {BarChoice::kSelect, result - 1};
  if (result == 0) return {BarChoice::kEscape, 0};
  // F1 results start at -255, so anything lower came from Alt-H: item 2 gives -509, and -509 + 511
  // is 2 again. This holds for fewer than 255 items.
  if (result < -255) return {BarChoice::kHelp, result + 511};
  return {BarChoice::kHelp, result + 255};
}

}  // namespace parvoset
