// The dump format of headless runs, as tests and users read it back.
#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "host/screen/screen_dump.h"
#include "tests/support/program_run.h"

namespace {

// The 80 x 25 text screen as 4000 bytes, two to a cell in row order: the character code at the
// even offset, its attribute at the odd one.
std::vector<uint8_t> BlankScreen() {
  std::vector<uint8_t> cells(4000);
  for (size_t i = 0; i < cells.size(); i += 2) {
    cells[i] = 0x20;
    cells[i + 1] = 0x07;
  }
  return cells;
}

TEST(ScreenDumpTest, HasANameLineRowsOfGlyphsAndRowsOfHexAttributes) {
  std::vector<uint8_t> cells = BlankScreen();
  cells[0] = 0xC9;  // ╔
  cells[1] = 0x1F;
  cells[2] = 0x00;  // code 0 shows as a blank
  cells[3] = 0xAB;
  // Row 24, column 79 is cell 1999, so this is byte 3998, the last character on the screen; a dump
  // that stops a cell early loses the Z.
  cells[(24 * 80 + 79) * 2] = 'Z';
  const std::string dump = host::FormatScreenDump("main", cells.data());
  std::istringstream in(dump);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  // The rows below are indexed up to 51, so a wrong count has to end the test here.
  ASSERT_EQ(lines.size(), 1u + 25 + 1 + 25);
  EXPECT_EQ(lines[0], "=== main");
  // The first glyph is one cell but three bytes of UTF-8; the cell with code 0 is among the 79
  // spaces.
  EXPECT_EQ(lines[1], "\xE2\x95\x94" + std::string(79, ' '));
  EXPECT_EQ(lines[25], std::string(79, ' ') + "Z");
  EXPECT_EQ(lines[26], "--- attributes");
  EXPECT_EQ(lines[27].size(), 160u);
  // The blank shown for code 0 keeps its own attribute, AB.
  EXPECT_EQ(lines[27].substr(0, 6), "1FAB07");
  for (int row = 28; row <= 51; ++row) {
    std::string expected;
    for (int c = 0; c < 80; ++c) expected += "07";
    EXPECT_EQ(lines[row], expected) << row;
  }
}

TEST(ScreenDumpTest, ReadsBackCellForCell) {
  std::vector<uint8_t> cells(4000);
  for (size_t i = 0; i < 2000; ++i) {
    // Both multipliers are odd, so 2000 cells go through all 256 codes and all 256 attributes;
    // cell 73, for one, gets 73 * 7 + 1 = 512, which is code 0.
    cells[2 * i] = static_cast<uint8_t>(i * 7 + 1);
    cells[2 * i + 1] = static_cast<uint8_t>(i * 13);
  }
  const auto dumps = testing_support::ParseDumps(host::FormatScreenDump("a", cells.data()) +
                                                 host::FormatScreenDump("b", BlankScreen().data()));
  ASSERT_EQ(dumps.size(), 2u);
  EXPECT_EQ(dumps[1].name, "b");
  for (int row = 0; row < 25; ++row) {
    for (int column = 0; column < 80; ++column) {
      const size_t i = static_cast<size_t>(row * 80 + column);
      const uint8_t character = cells[2 * i];
      // Code 0 is the one code that does not survive the trip: it is written as a space and reads
      // back as 20h.
      const uint8_t shown = character == 0 ? 0x20 : character;
      EXPECT_EQ(dumps[0].Char(row, column), shown) << row << "," << column;
      EXPECT_EQ(dumps[0].Attr(row, column), cells[2 * i + 1]);
    }
  }
}

// Dumps that cannot be written (a full disk, here a file-size limit below
// one dump) are said to be lost, once, however many there were; the run
// goes on to its end.
TEST(ScreenDumpTest, DumpsLostOnAFullDiskAreSaidOnce) {
  const std::string state = testing_support::MakeTempDir("state");
  testing_support::RunRequest made;  // the state directory made whole first
  made.keys = "";
  made.stateDir = state;
  testing_support::RunProgram(made);
  testing_support::RunRequest request;
  request.keys = "snap:a snap:b Space snap:c";
  request.stateDir = state;
  request.workDir = testing_support::MakeTempDir("work");
  request.env = {{"PARVO_SCREEN", request.workDir + "/screens"}};
  // The attribute rows alone take 25 * 161 = 4025 bytes, so not even the first dump fits.
  request.fileSizeLimit = 1024;
  const auto run = testing_support::RunProgram(request);
  // The whole text is compared, so a second line about lost dumps, for b or c, would fail here.
  EXPECT_EQ(run.standardError, "parvolin: " + request.workDir +
                                   "/screens: cannot be written: File too large\n"
                                   "parvolin: the key script is used up and the program waits "
                                   "for a key\n");
  EXPECT_EQ(run.exitStatus, 124) << "the script ended while the program waited for a key";
}

}  // namespace
