/*
 * Runs the board search against a fake PC and checks what the user sees during it, how a range of
 * ports is judged free, and what is left in PCI configuration space when no adapter answers. Each
 * case builds its own FakePc before calling the code under test, then reads the results back from
 * the fake's screen, keys and PCI functions.
 */
#include <gtest/gtest.h>

#include "setup_diag/program/board_table.h"
#include "setup_diag/flow/discovery.h"
#include "setup_diag/ui/text_screen.h"
#include "tests/ui/fake_pc.h"

namespace {

using namespace fake_pc;

TEST(DiscoveryTest, ScanRunsUnderTheScanningWindowAndTriesAllSixteenIndices) {
  FakePc pc;
  ChooseTextScreen(3);
  std::vector<ScreenBytes> atFind;
  // Copies the screen from inside each find call, so the number of copies is also the number of
  // indices tried.
  pc.pci.onFind = [&] { atFind.push_back(pc.Screen()); };
  pc.Press({kEnter, kSpace});
  try {
    DiscoverBoards();
    FAIL() << "returned without a board";
  } catch (const ProgramEnded& end) {
    EXPECT_EQ(end.status, 0);
  }
  ASSERT_EQ(atFind.size(), 16u);
  const ScreenBytes& scanning = atFind.front();
  EXPECT_EQ(TextIn(scanning, 11, 15, 52), "Wait While Scanning Slots ..........................");
  for (int row = 10; row <= 12; ++row) {
    for (int column = 10; column <= 70; ++column) ASSERT_EQ(AttrIn(scanning, row, column), 0xCF);
  }
  EXPECT_EQ(AttrIn(scanning, 13, 11), 0x07);
  EXPECT_EQ(CharIn(scanning, 10, 10), ' ');
  // The no-board message waited for Space; Enter did not end it.
  EXPECT_EQ(pc.keys.screenAtKey.size(), 2u);
  EXPECT_EQ(TextIn(pc.keys.screenAtKey[1], 9, 13, 11), "There is no");
  EXPECT_EQ(boardTable.boardCount, 0);
}

TEST(DiscoveryTest, IsIoRangeFreeComparesEveryPortWithTheFirst) {
  // A range is 32 ports long: from 0x1000 it ends at 0x101F, so an answer at 0x1020 does not
  // matter. The range at 0xFFE0 ends on the last 16-bit port, where an end computed as 0xFFE0 +
  // 0x20 would wrap to 0.
  struct {
    uint16_t base;
    uint16_t answeringPort;  // 0: none
    bool free;
  } cases[] = {{0x1000, 0, true}, {0x1000, 0x1000, false}, {0x1000, 0x101F, false},
               {0x1000, 0x1020, true}, {0xFFE0, 0, true}, {0xFFE0, 0xFFFF, false}};
  for (const auto& c : cases) {
    FakePc pc;
    if (c.answeringPort != 0) pc.ports.values[c.answeringPort] = 0x12;
    EXPECT_EQ(IsIoRangeFree(c.base), c.free) << std::hex << c.base << " " << c.answeringPort;
  }
}

TEST(DiscoveryTest, NothingAnsweringAnywhereMeansNoNewBase) {
  FakePc pc;
  pc.pci.functions.resize(1);
  EXPECT_EQ(ProbeAdapterAt(0x6100), kProbeWrongId);
  EXPECT_EQ(RelocateAdapterIo(0x6100, 0), 0);
  // Every candidate was tried and the old base put back each time.
  EXPECT_EQ(pc.pci.functions[0].config[0x10], 0x00);
  // The base address is stored low byte first, so 0x6100 reads back as 0x00 at offset 0x10 and
  // 0x61 here.
  EXPECT_EQ(pc.pci.functions[0].config[0x11], 0x61);
}

}  // namespace
