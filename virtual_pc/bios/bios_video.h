// Text video memory and the BIOS video service over it. A colour adapter
// (every mode but 7) has 32 KB at B800h, eight pages of 4 KB; the
// monochrome adapter (mode 7) has one page at B000h. Only the memory of the
// adapter the mode belongs to exists.
#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "platform/video.h"
#include "virtual_pc/core/snapshot.h"

namespace vpc {

class BiosVideo : public platform::Video, public SnapshotPart {
 public:
  static constexpr int kColumns = 80;
  static constexpr int kRows = 25;
  static constexpr int kPageBytes = 4096;
  static constexpr int kScreenBytes = kColumns * kRows * 2;

  explicit BiosVideo(uint8_t mode);

  bool Monochrome() const { return mode_ == 7; }
  // Page 0 of the current adapter: what the display shows.
  const uint8_t* Screen() const;
  uint8_t* MutableScreen();

  // Teletype output at the cursor of page 0 (the console's way of writing).
  void Teletype(uint8_t character);
  // Bell characters the console has been given so far.
  uint64_t BellsRung() const { return bellsRung_; }

  // platform::Video
  uint8_t* TextMemory(uint16_t segment) override;
  uint8_t GetVideoMode() override { return mode_; }
  void SetCursorShape(uint8_t startLine, uint8_t endLine) override;
  void SetCursorPosition(uint8_t page, uint8_t row, uint8_t column) override;
  platform::CursorState GetCursor(uint8_t page) override;
  void ScrollUp(uint8_t lines, uint8_t attribute, uint8_t top, uint8_t left,
                uint8_t bottom, uint8_t right) override;
  uint16_t ReadCharAttrAtCursor(uint8_t page) override;
  void WriteCharAttr(uint8_t page, uint8_t character, uint8_t attribute,
                     uint16_t count) override;
  void WriteChar(uint8_t page, uint8_t character, uint16_t count) override;

  void SaveTo(Snapshot& snapshot) const override;
  void RestoreFrom(const Snapshot& snapshot) override;

 private:
  uint64_t bellsRung_ = 0;
  int PageCount() const { return Monochrome() ? 1 : 8; }
  uint8_t* PageMemory(uint8_t page);
  void WriteCells(uint8_t page, uint8_t character, const uint8_t* attribute,
                  uint16_t count);

  uint8_t mode_;
  std::vector<uint8_t> memory_;  // the adapter's memory
  uint8_t cursorStart_;
  uint8_t cursorEnd_;
  std::array<uint8_t, 8> cursorRow_{};
  std::array<uint8_t, 8> cursorColumn_{};
};

}  // namespace vpc
