/*
 * Checks that text windows draw the expected cells on a fake PC and give back what they covered.
 * The tests build a Window with MakeWindow or MakeHotkeyBar, pass it to OpenWindow and
 * CloseWindow, and read the fake video memory, often against a snapshot taken before opening. The
 * screen and the save area each window carries are the shared state, so overlapping windows are
 * closed last opened first. Misuse is seen as a ProgramEnded exception, which the fault tests
 * catch.
 */
#include <gtest/gtest.h>

#include "setup_diag/ui/window.h"
#include "tests/ui/toolkit_fixture.h"

namespace {

using fake_pc::ProgramEnded;

// Rows and columns match the window with both edges counted: rows 5 to 20 make 16, columns 10 to
// 70 make 61. Text positions count from the window's corner, so {1, 2} lands on screen row 6,
// column 12.
constexpr TextBlock<16, 61> kLargeText{{{1, 2, "large"}}};
constexpr TextBlock<6, 30> kSmallText{{{2, 3, "small"}}};
constexpr TextBlock<8, 41> kMenuText;
constexpr TextBlock<1, 80> kBarText{{{0, 26, "Press Space Bar To Continue"}}};

Window MakeLarge(uint16_t framed = 1) {
  return MakeWindow(5, 10, 20, 70, WindowStyle{framed, 0x2F, 0x2E, 0x07}, " Help ",
                    kLargeText);
}

using WindowTest = ToolkitTest;

TEST_F(WindowTest, OverlappingWindowsClosedInReverseOrderRestoreEveryCell) {
  const auto before = pc.Screen();
  // The windows share columns 50 to 70 of rows 15 to 20, so the small one saves cells that belong
  // to the large one. Closing the large one first would let the small one put those cells back on
  // the screen.
  Window large = MakeLarge();
  Window small = MakeWindow(15, 50, 20, 79, WindowStyle{1, 0x4F, 0x4F, 0x07},
                            " Warning ", kSmallText);
  OpenWindow(large);
  const auto withLarge = pc.Screen();
  OpenWindow(small);
  CloseWindow(small);
  EXPECT_EQ(pc.Screen(), withLarge);
  CloseWindow(large);
  EXPECT_EQ(pc.Screen(), before);
  EXPECT_EQ(large.isOpen, 0);
  EXPECT_EQ(large.saveArea, nullptr);
}

TEST_F(WindowTest, ShadowChangesOnlyTheAttributesOfItsCells) {
  const auto before = pc.Screen();
  Window large = MakeLarge();
  OpenWindow(large);
  for (int row = 0; row < 25; ++row) {
    for (int column = 0; column < 80; ++column) {
      const bool inside = row >= 5 && row <= 20 && column >= 10 && column <= 70;
      if (inside) continue;
      // The shadow lies one row below and two columns to the right. The pattern's attributes run
      // from 0x11 to 0x17, so 0x07 can't be there by chance.
      const bool shadow = (row == 21 && column >= 11 && column <= 72) ||
                          (row >= 6 && row <= 20 && (column == 71 || column == 72));
      SCOPED_TRACE(testing::Message() << "row " << row << " column " << column);
      EXPECT_EQ(pc.Char(row, column), fake_pc::CharIn(before, row, column));
      EXPECT_EQ(pc.Attr(row, column),
                shadow ? 0x07 : fake_pc::AttrIn(before, row, column));
    }
  }
  CloseWindow(large);
}

TEST_F(WindowTest, FrameTextAndTitleAreDrawnWithTheirAttributes) {
  Window large = MakeLarge();
  OpenWindow(large);
  EXPECT_EQ(pc.Char(5, 10), 0xC9);
  EXPECT_EQ(pc.Char(5, 70), 0xBB);
  EXPECT_EQ(pc.Char(20, 10), 0xC8);
  EXPECT_EQ(pc.Char(20, 70), 0xBC);
  EXPECT_EQ(pc.Char(12, 10), 0xBA);
  EXPECT_EQ(pc.Char(12, 70), 0xBA);
  EXPECT_EQ(pc.Char(20, 40), 0xCD);
  EXPECT_EQ(pc.Attr(20, 40), 0x2E);
  EXPECT_EQ(pc.Text(6, 12, 5), "large");
  EXPECT_EQ(pc.Attr(6, 12), 0x2F);
  EXPECT_EQ(pc.Char(6, 11), ' ');
  CloseWindow(large);
}

TEST_F(WindowTest, TitleStandsWhereTheCentringFormulaPutsIt) {
  Window menu = MakeWindow(6, 18, 13, 58, WindowStyle{1, 0x3F, 0x3B, 0x07},
                           "  Main Menu ", kMenuText);
  OpenWindow(menu);
  EXPECT_EQ(pc.Char(6, 30), 0xCD);
  // The 12 title characters fill columns 32 to 43. With the end piece on the left, the zero cell
  // at 44 and the end piece at 45, the title takes 15 cells, all in the frame's attribute.
  EXPECT_EQ(pc.Char(6, 31), 0xB5);
  EXPECT_EQ(pc.Text(6, 32, 12), "  Main Menu ");
  EXPECT_EQ(pc.Char(6, 44), 0x00);
  EXPECT_EQ(pc.Char(6, 45), 0xC6);
  EXPECT_EQ(pc.Char(6, 46), 0xCD);
  for (int column = 31; column <= 45; ++column) EXPECT_EQ(pc.Attr(6, column), 0x3B);
  CloseWindow(menu);
}

TEST_F(WindowTest, EmptyTitleGivesAFullTopEdge) {
  Window menu =
      MakeWindow(6, 18, 13, 58, WindowStyle{1, 0x3F, 0x3B, 0x07}, "", kMenuText);
  OpenWindow(menu);
  for (int column = 19; column <= 57; ++column) EXPECT_EQ(pc.Char(6, column), 0xCD);
  CloseWindow(menu);
}

TEST_F(WindowTest, UnframedWindowGetsNeitherFrameNorTitleButAShadow) {
  Window plain = MakeLarge(0);
  OpenWindow(plain);
  EXPECT_EQ(pc.Char(5, 10), ' ');
  EXPECT_EQ(pc.Attr(5, 10), 0x2F);
  // Columns 37 to 42 are where the six characters of " Help " would be centred: the middle column
  // 40 less 3.
  EXPECT_EQ(pc.Text(5, 37, 6), std::string(6, ' '));
  EXPECT_EQ(pc.Attr(21, 11), 0x07);
  CloseWindow(plain);
}

TEST_F(WindowTest, BarOnRow24SavesOnlyRow24AndShowsNoShadow) {
  const auto before = pc.Screen();
  Window bar = MakeHotkeyBar(kBarText, 0x70);
  OpenWindow(bar);
  const auto open = pc.Screen();
  // The shadow would fall on row 25, which is off the screen, so rows 0 to 23 must keep their
  // attributes.
  for (int row = 0; row < 24; ++row) {
    for (int column = 0; column < 80; ++column) {
      EXPECT_EQ(fake_pc::AttrIn(open, row, column), fake_pc::AttrIn(before, row, column));
    }
  }
  EXPECT_EQ(pc.Text(24, 26, 27), "Press Space Bar To Continue");
  EXPECT_EQ(pc.Attr(24, 0), 0x70);
  EXPECT_EQ(pc.Attr(24, 79), 0x70);
  CloseWindow(bar);
  EXPECT_EQ(pc.Screen(), before);
}

TEST_F(WindowTest, SaveAreaHoldsTheCoveredCellsColumnByColumn) {
  Window small = MakeWindow(2, 3, 7, 32, WindowStyle{1, 0x4F, 0x4F, 0x07}, "", kSmallText);
  const auto before = pc.Screen();
  OpenWindow(small);
  // The window is 30 by 6 cells; the shadow adds two columns and one row, and each cell takes a
  // character and an attribute byte: 448 bytes.
  ASSERT_EQ(SaveAreaSize(small), 32 * 7 * 2);
  constexpr int kRows = 7;  // rows 2 to 8
  for (int column = 3; column <= 34; ++column) {
    for (int row = 2; row <= 8; ++row) {
      // Rows vary fastest. Row 3, column 4 gives slot 1 * 7 + 1 = 8, that is bytes 16 and 17.
      const int slot = (column - 3) * kRows + (row - 2);
      EXPECT_EQ(small.saveArea[slot * 2], fake_pc::CharIn(before, row, column));
      EXPECT_EQ(small.saveArea[slot * 2 + 1], fake_pc::AttrIn(before, row, column));
    }
  }
  CloseWindow(small);
}

TEST_F(WindowTest, RedrawingAfterOthersCameAndWentStillRestoresTheFirstBackground) {
  const auto before = pc.Screen();
  Window large = MakeLarge();
  Window small = MakeWindow(8, 20, 13, 49, WindowStyle{1, 0x4F, 0x4F, 0x07}, "", kSmallText);
  OpenWindow(large);
  OpenWindow(small);
  CloseWindow(small);
  // Drawing again must not save again, or closing would bring back the window's own cells instead
  // of the background.
  DrawWindow(large);
  CloseWindow(large);
  EXPECT_EQ(pc.Screen(), before);
}

struct FatalCase {
  const char* name;
  bool openTwice;
  const char* message;
};

class WindowFaultTest : public ToolkitTest,
                        public ::testing::WithParamInterface<FatalCase> {};

TEST_P(WindowFaultTest, EndsWithTheMessageOnABlankScreen) {
  Window large = MakeLarge();
  try {
    OpenWindow(large);
    if (GetParam().openTwice) {
      OpenWindow(large);
    } else {
      CloseWindow(large);
      CloseWindow(large);
    }
    FAIL() << "the program went on";
  } catch (const ProgramEnded& end) {
    // The program ends with status 0 even after a fault, so only the message tells the two cases
    // apart.
    EXPECT_EQ(end.status, 0);
  }
  EXPECT_EQ(pc.process.standardOutput, GetParam().message);
  for (int row = 0; row < 25; ++row) {
    for (int column = 0; column < 80; ++column) {
      ASSERT_EQ(pc.Char(row, column), 0x20);
      ASSERT_EQ(pc.Attr(row, column), 0x07);
    }
  }
  EXPECT_EQ(pc.video.cursor.startLine, 0x0D);
  EXPECT_EQ(pc.video.cursor.endLine, 0x0E);
  // After the second open the first save area is still held; after a close the pointer is null and
  // this does nothing.
  delete[] large.saveArea;
}

INSTANTIATE_TEST_SUITE_P(
    OpenAndClose, WindowFaultTest,
    ::testing::Values(FatalCase{"OpenedTwice", true, "\a\a\a Cannot Opend Window !"},
                      FatalCase{"ClosedTwice", false,
                                "\a\a\a Cannot Close a non-active window !"}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(WindowTest, MonochromeModeDrawsIntoTheMonochromeBuffer) {
  UseMode(7);
  EXPECT_EQ(ColourDisplay, 0);
  Window large = MakeLarge();
  OpenWindow(large);
  EXPECT_EQ(pc.video.mono[(5 * 80 + 10) * 2], 0xC9);
  // SetUp filled the colour buffer in mode 3. Its characters stay within 0x21 to 0x7A, so 0xC9
  // there could only come from a window drawn into the wrong buffer.
  EXPECT_NE(pc.video.colour[(5 * 80 + 10) * 2], 0xC9);
  CloseWindow(large);
}

}  // namespace
