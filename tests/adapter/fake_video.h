// A text screen of its own for tests of the screen-cell operations: video
// memory for both segments and a settable video mode.
#pragma once
#include <cstdint>
#include <cstring>
#include <string>

#include "platform/platform.h"

namespace adapter_test {

// Only direct writes to video memory leave a trace here; the cursor, scroll and character calls do
// nothing. Text and Attr read the cells back.
class FakeVideo : public platform::Video {
 public:
  FakeVideo() {
    std::memset(colour_, 0, sizeof colour_);
    std::memset(mono_, 0, sizeof mono_);
  }
  // Other segments give null, so callers must use B800h or B000h.
  uint8_t* TextMemory(uint16_t segment) override {
    if (segment == 0xB800) return colour_;
    if (segment == 0xB000) return mono_;
    return nullptr;
  }
  uint8_t GetVideoMode() override { return mode; }
  void SetCursorShape(uint8_t, uint8_t) override {}
  void SetCursorPosition(uint8_t, uint8_t, uint8_t) override {}
  platform::CursorState GetCursor(uint8_t) override { return {}; }
  void ScrollUp(uint8_t, uint8_t, uint8_t, uint8_t, uint8_t, uint8_t) override {}
  uint16_t ReadCharAttrAtCursor(uint8_t) override { return 0; }
  void WriteCharAttr(uint8_t, uint8_t, uint8_t, uint16_t) override {}
  void WriteChar(uint8_t, uint8_t, uint16_t) override {}

  std::string Text(bool monochrome, int row, int column, int length) const {
    const uint8_t* memory = monochrome ? mono_ : colour_;
    std::string text;
    for (int i = 0; i < length; ++i) {
      // A cell is two bytes, character then attribute: row 7, column 32 is cell 592, so its
      // character is at byte 1184 and its attribute at 1185. Positions are not range-checked.
      text += static_cast<char>(memory[(row * 80 + column + i) * 2]);
    }
    return text;
  }
  uint8_t Attr(bool monochrome, int row, int column) const {
    const uint8_t* memory = monochrome ? mono_ : colour_;
    return memory[(row * 80 + column) * 2 + 1];
  }

  // Tests may set this, but Text and Attr ignore it and follow their own monochrome argument.
  uint8_t mode = 3;

 private:
  // 80 columns by 25 rows, two bytes a cell.
  uint8_t colour_[4000];
  uint8_t mono_[4000];
};

}  // namespace adapter_test
