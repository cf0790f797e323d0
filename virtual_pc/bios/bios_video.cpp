/*
 * Keeps text screens as pairs of character and attribute bytes, with a cursor position for each
 * page and one cursor shape shared by them all. Cell reads and writes look up their page with a
 * bounds check and start at that page's stored cursor, which they leave where it is. Teletype
 * output works on page 0 alone, moves the cursor itself and scrolls when a new line is due on the
 * bottom row. Snapshots carry the memory and the cursors, but not the mode or the bell count.
 */
#include "virtual_pc/bios/bios_video.h"

#include <algorithm>
#include <cstring>

namespace vpc {

BiosVideo::BiosVideo(uint8_t mode)
    : mode_(mode),
      memory_(static_cast<size_t>(mode == 7 ? kPageBytes : 8 * kPageBytes)),
      // The BIOS's underline cursor: lines 6-7 on colour, 11-12 on monochrome.
      cursorStart_(mode == 7 ? 0x0B : 0x06),
      cursorEnd_(mode == 7 ? 0x0C : 0x07) {
  // The step of 2 covers whole cells, and the loop also fills the 96 bytes of each page that lie
  // beyond its 4000 bytes of visible cells.
  for (size_t i = 0; i < memory_.size(); i += 2) {
    memory_[i] = 0x20;
    memory_[i + 1] = 0x07;
  }
}

const uint8_t* BiosVideo::Screen() const { return memory_.data(); }
uint8_t* BiosVideo::MutableScreen() { return memory_.data(); }

uint8_t* BiosVideo::TextMemory(uint16_t segment) {
  if (segment == (Monochrome() ? 0xB000 : 0xB800)) return memory_.data();
  return nullptr;
}

// Callers take null as "no such page" and skip the access. Pages lie 4096 bytes apart although
// their cells need 4000, so page 1 starts at byte 4096.
uint8_t* BiosVideo::PageMemory(uint8_t page) {
  if (page >= PageCount()) return nullptr;
  return memory_.data() + static_cast<size_t>(page) * kPageBytes;
}

void BiosVideo::SetCursorShape(uint8_t startLine, uint8_t endLine) {
  cursorStart_ = startLine;
  cursorEnd_ = endLine;
}

// The position is stored as given, even off the screen; the methods that turn it into a memory
// offset clamp or bound it themselves.
void BiosVideo::SetCursorPosition(uint8_t page, uint8_t row, uint8_t column) {
  if (page >= PageCount()) return;
  cursorRow_[page] = row;
  cursorColumn_[page] = column;
}

platform::CursorState BiosVideo::GetCursor(uint8_t page) {
  if (page >= PageCount()) page = 0;
  return {cursorStart_, cursorEnd_, cursorRow_[page], cursorColumn_[page]};
}

void BiosVideo::ScrollUp(uint8_t lines, uint8_t attribute, uint8_t top, uint8_t left,
                         uint8_t bottom, uint8_t right) {
  bottom = std::min<uint8_t>(bottom, kRows - 1);
  right = std::min<uint8_t>(right, kColumns - 1);
  if (top > bottom || left > right) return;
  uint8_t* screen = memory_.data();  // function 06h works on the active page
  const int height = bottom - top + 1;
  // A count of 0, or one that reaches the window's height, clears the window: for rows 5 to 9 the
  // shift becomes 5, so each source row falls below the window and blanks are written.
  const int shift = (lines == 0 || lines >= height) ? height : lines;
  // Rows must go from top to bottom, because each source row lies below its target and has to be
  // read before it is overwritten.
  for (int row = top; row <= bottom; ++row) {
    const int from = row + shift;
    for (int column = left; column <= right; ++column) {
      uint8_t* cell = screen + (row * kColumns + column) * 2;
      if (from <= bottom) {
        const uint8_t* source = screen + (from * kColumns + column) * 2;
        cell[0] = source[0];
        cell[1] = source[1];
      } else {
        cell[0] = 0x20;
        cell[1] = attribute;
      }
    }
  }
}

uint16_t BiosVideo::ReadCharAttrAtCursor(uint8_t page) {
  uint8_t* memory = PageMemory(page);
  if (memory == nullptr) return 0;
  const int row = std::min<int>(cursorRow_[page], kRows - 1);
  const int column = std::min<int>(cursorColumn_[page], kColumns - 1);
  const uint8_t* cell = memory + (row * kColumns + column) * 2;
  // The attribute goes in the high byte: a 41h with attribute 07h gives 0741h.
  return static_cast<uint16_t>(cell[1] << 8 | cell[0]);
}

// A null attribute keeps the attributes already in the cells. The page ends at cell 2000, so a
// count of 5 from row 24, column 78 (cell 1998) writes two cells.
void BiosVideo::WriteCells(uint8_t page, uint8_t character, const uint8_t* attribute,
                           uint16_t count) {
  uint8_t* memory = PageMemory(page);
  if (memory == nullptr) return;
  // From the cursor on, row after row; the count is cut at the page's end.
  int cell = cursorRow_[page] * kColumns + cursorColumn_[page];
  for (uint16_t i = 0; i < count && cell < kColumns * kRows; ++i, ++cell) {
    memory[cell * 2] = character;
    if (attribute != nullptr) memory[cell * 2 + 1] = *attribute;
  }
}

void BiosVideo::WriteCharAttr(uint8_t page, uint8_t character, uint8_t attribute,
                              uint16_t count) {
  WriteCells(page, character, &attribute, count);
}

void BiosVideo::WriteChar(uint8_t page, uint8_t character, uint16_t count) {
  WriteCells(page, character, nullptr, count);
}

void BiosVideo::Teletype(uint8_t character) {
  uint8_t& row = cursorRow_[0];
  uint8_t& column = cursorColumn_[0];
  // The stored cursor may lie off the screen, so it is pulled back before it serves as an index.
  if (row >= kRows) row = kRows - 1;
  if (column >= kColumns) column = kColumns - 1;
  bool newLine = false;
  switch (character) {
    case 0x07:  // bell: sounds, nothing on the screen
      ++bellsRung_;
      return;
    case 0x08:
      if (column > 0) --column;
      return;
    case 0x0D:
      column = 0;
      return;
    case 0x0A:
      newLine = true;
      break;
    default: {
      uint8_t* cell = memory_.data() + (row * kColumns + column) * 2;
      cell[0] = character;  // the attribute of the cell stays
      // The wrap happens as soon as column 79 is written, not when the next character arrives.
      if (++column >= kColumns) {
        column = 0;
        newLine = true;
      }
      break;
    }
  }
  if (!newLine) return;
  if (row < kRows - 1) {
    ++row;
    return;
  }
  // Scrolling fills the new bottom row with the attribute under the cursor.
  const uint8_t attribute = memory_[(row * kColumns + column) * 2 + 1];
  ScrollUp(1, attribute, 0, 0, kRows - 1, kColumns - 1);
}

void BiosVideo::SaveTo(Snapshot& snapshot) const {
  snapshot["video.memory"] = memory_;
  std::vector<uint8_t> cursor{cursorStart_, cursorEnd_};
  cursor.insert(cursor.end(), cursorRow_.begin(), cursorRow_.end());
  cursor.insert(cursor.end(), cursorColumn_.begin(), cursorColumn_.end());
  snapshot["video.cursor"] = cursor;
}

void BiosVideo::RestoreFrom(const Snapshot& snapshot) {
  if (auto it = snapshot.find("video.memory"); it != snapshot.end()) {
    // std::copy_n, not memcpy: an empty part has no data pointer at all.
    std::copy_n(it->second.begin(), std::min(memory_.size(), it->second.size()), memory_.begin());
  }
  // The record is 2 shape bytes, then 8 rows and 8 columns, 18 in all; a shorter one leaves the
  // cursors as they are.
  if (auto it = snapshot.find("video.cursor"); it != snapshot.end() && it->second.size() >= 18) {
    const std::vector<uint8_t>& c = it->second;
    cursorStart_ = c[0];
    cursorEnd_ = c[1];
    std::copy(c.begin() + 2, c.begin() + 10, cursorRow_.begin());
    std::copy(c.begin() + 10, c.begin() + 18, cursorColumn_.begin());
  }
}

}  // namespace vpc
