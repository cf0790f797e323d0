// Text memory and the BIOS video functions over it.
#include <gtest/gtest.h>

#include "tests/virtual_pc/test_machine.h"

namespace {

// A cell is two bytes, character first and attribute second: row 3, column 78 is cell 318, with
// its character at byte 636 and its attribute at 637.
uint8_t CharAt(const uint8_t* screen, int row, int column) { return screen[(row * 80 + column) * 2]; }
uint8_t AttrAt(const uint8_t* screen, int row, int column) {
  return screen[(row * 80 + column) * 2 + 1];
}

TEST(VideoTest, EachModeHasOnlyItsAdaptersMemory) {
  struct Case {
    int mode;
    uint16_t present;
    uint16_t absent;
  };
  // The adapter is fixed when the machine is built, so each mode needs a fresh one.
  for (const Case c : {Case{3, 0xB800, 0xB000}, Case{2, 0xB800, 0xB000}, Case{7, 0xB000, 0xB800}}) {
    auto machine = vpc_test::MakeMachine("\"video_mode\": " + std::to_string(c.mode));
    platform::Video& video = *machine->Services().video;
    EXPECT_EQ(video.GetVideoMode(), c.mode);
    EXPECT_EQ(video.TextMemory(c.present), machine->Screen()) << c.mode;
    EXPECT_EQ(video.TextMemory(c.absent), nullptr) << c.mode;
    EXPECT_EQ(machine->Monochrome(), c.mode == 7);
  }
}

TEST(VideoTest, WriteCharAttrRepeatsFromTheCursorWithoutMovingIt) {
  auto machine = vpc_test::MakeMachine();
  platform::Video& video = *machine->Services().video;
  // Two cells before the end of row 3, so a count of 4 fills columns 78 and 79 and then columns 0
  // and 1 of row 4; column 2 must still be blank.
  video.SetCursorPosition(0, 3, 78);
  video.WriteCharAttr(0, 0xC4, 0x1F, 4);
  const uint8_t* screen = machine->Screen();
  EXPECT_EQ(CharAt(screen, 3, 78), 0xC4);
  EXPECT_EQ(CharAt(screen, 3, 79), 0xC4);
  EXPECT_EQ(CharAt(screen, 4, 0), 0xC4) << "runs on into the next row";
  EXPECT_EQ(AttrAt(screen, 4, 1), 0x1F);
  EXPECT_EQ(CharAt(screen, 4, 2), 0x20);
  const platform::CursorState cursor = video.GetCursor(0);
  EXPECT_EQ(cursor.row, 3);
  EXPECT_EQ(cursor.column, 78);
  video.WriteChar(0, 'x', 1);
  EXPECT_EQ(video.ReadCharAttrAtCursor(0), 0x1F00 | 'x') << "function 0Ah keeps the attribute";
}

TEST(VideoTest, ScrollUpMovesTheWindowAndBlanksWhatItUncovers) {
  auto machine = vpc_test::MakeMachine();
  platform::Video& video = *machine->Services().video;
  uint8_t* screen = video.TextMemory(0xB800);
  // Letters the rows in column 10: row 5 holds 'F', row 7 'H', row 9 'J' and row 10 'K', so each
  // expected letter tells which row it came from.
  for (int row = 0; row < 25; ++row) screen[(row * 80 + 10) * 2] = static_cast<uint8_t>('A' + row);
  // Rows 5 to 9 move up by two: row 5 takes 'H' from row 7, row 7 takes 'J' from row 9, and rows 8
  // and 9 are blanked with attribute 0x4E.
  video.ScrollUp(2, 0x4E, 5, 10, 9, 20);
  EXPECT_EQ(CharAt(screen, 5, 10), 'H');
  EXPECT_EQ(CharAt(screen, 7, 10), 'J');
  EXPECT_EQ(CharAt(screen, 8, 10), ' ');
  EXPECT_EQ(AttrAt(screen, 9, 20), 0x4E);
  EXPECT_EQ(CharAt(screen, 10, 10), 'K') << "rows below the window stay";
  EXPECT_EQ(AttrAt(screen, 9, 21), 0x07) << "columns beside it stay";
  video.ScrollUp(0, 0x07, 0, 0, 24, 79);  // 0 lines: clear
  EXPECT_EQ(CharAt(screen, 12, 10), ' ');
}

TEST(VideoTest, ConsoleOutputIsATeletypeAtTheCursor) {
  auto machine = vpc_test::MakeMachine();
  const platform::Services s = machine->Services();
  s.video->SetCursorPosition(0, 24, 0);
  machine->Services().video->TextMemory(0xB800)[0] = 'T';  // row 0 scrolls away
  // On row 24, 'c' replaces 'b' after the backspace, and the line feed scrolls "ac" up to row 23.
  // 'X' then lands at column 0 of row 24, and the bell leaves the cursor at column 1.
  for (const char c : std::string("ab\bc\r\nX\a")) s.console->DirectOutput(static_cast<uint8_t>(c));
  const uint8_t* screen = machine->Screen();
  EXPECT_EQ(CharAt(screen, 23, 0), 'a');
  EXPECT_EQ(CharAt(screen, 23, 1), 'c') << "backspace moves back without erasing";
  EXPECT_EQ(CharAt(screen, 24, 0), 'X');
  EXPECT_NE(CharAt(screen, 0, 0), 'T');
  const platform::CursorState cursor = s.video->GetCursor(0);
  EXPECT_EQ(cursor.row, 24);
  EXPECT_EQ(cursor.column, 1);
}

TEST(VideoTest, TheCursorShapeIsKeptAsSet) {
  auto machine = vpc_test::MakeMachine();
  platform::Video& video = *machine->Services().video;
  // The values must come back unmasked, with no check that the start line lies above the end line:
  // here 0x20 is set with an end of 0.
  video.SetCursorShape(0x20, 0x00);
  EXPECT_EQ(machine->Cursor().startLine, 0x20);
  video.SetCursorShape(0x0D, 0x0E);
  EXPECT_EQ(machine->Cursor().startLine, 0x0D);
  EXPECT_EQ(machine->Cursor().endLine, 0x0E);
}

// A snapshot from a hand-over file is outside input: parts of any length,
// an empty one too, are taken as far as they go.
TEST(VideoTest, ASnapshotsTextMemoryOfAnyLengthIsTakenAsFarAsItGoes) {
  // Nothing, half a cell, exactly one 80x25 screen (4000 bytes), and more than the 32768 bytes of
  // the colour adapter.
  for (size_t length : {size_t{0}, size_t{1}, size_t{4000}, size_t{40000}}) {
    auto machine = vpc_test::MakeMachine();
    vpc::Snapshot snapshot = machine->SaveSnapshot();
    // Read before restoring, because an empty part must leave this character in place.
    const uint8_t before = CharAt(machine->Screen(), 0, 0);
    snapshot["video.memory"] = std::vector<uint8_t>(length, 'A');
    machine->RestoreSnapshot(snapshot);
    EXPECT_EQ(CharAt(machine->Screen(), 0, 0), length > 0 ? 'A' : before) << length;
  }
}

}  // namespace

// A front end sounds the console's bells as they come, whichever way the
// program wrote them; standard output keeps its bytes for the shell.
TEST(VideoTest, BellsWrittenToTheConsoleAreCounted) {
  auto machine = vpc_test::MakeMachine();
  const platform::Services services = machine->Services();
  // Three bells here and one through DirectOutput make the four expected; the 25 bytes include the
  // bells, which must stay in the captured output.
  services.process->WriteStandardOutput("\a\a\a Can't open log file !", 25);
  services.console->DirectOutput(0x07);
  services.console->DirectOutput('A');
  EXPECT_EQ(machine->BellsRung(), 4u);
  EXPECT_EQ(machine->StandardOutput(), "\a\a\a Can't open log file !");
  // The 'A' in the first cell also shows that the text sent to standard output did not move the
  // screen cursor.
  EXPECT_EQ(CharAt(machine->Screen(), 0, 0), 'A') << "the bell takes no cell";
}
