// Whatever a program writes, the board stays a board: arbitrary sequences of
// port accesses in every width, with time passing, never leave the model in
// a state it cannot answer from (the sanitizer builds catch what a plain
// build would not).
#include <random>

#include <gtest/gtest.h>

#include "tests/lan_board/register_sequences.h"
#include "virtual_pc/lan_board/identity.h"

namespace board_test {
namespace {

TEST(Robustness, ArbitraryPortTrafficKeepsTheBoardAnswering) {
  BoardRig rig(R"({"segment": "ptp:///nonexistent/folder/wire"})");
  std::mt19937 random(12345);
  const unsigned widths[] = {1, 2, 4};
  for (int i = 0; i < 200000; ++i) {
    const uint16_t offset = static_cast<uint16_t>(random() % 0x20);
    const unsigned width = widths[random() % 3];
    if (random() % 2) {
      rig.ioBus().Write(static_cast<uint16_t>(rig.base + offset), static_cast<uint32_t>(random()),
                        width);
    } else {
      rig.ioBus().Read(static_cast<uint16_t>(rig.base + offset), width);
    }
    if (random() % 64 == 0) rig.Wait(random() % (2 * vpc::kMillisecond));
  }
  // A reset and the resting state bring it back to what the probe expects.
  ResetAdapter(rig);
  rig.Out8(port::kCommand, 0x21);
  EXPECT_EQ(rig.In8(port::kCommand), 0x21);
  EXPECT_EQ(rig.In16(0x0A), lan_board::ADAPTER_ID_WORD);
  InitAdapter(rig);
  EXPECT_TRUE(RegisterTest(rig));
}

TEST(Robustness, RingRegistersOutsideTheBufferDoNotReachBeyondIt) {
  BoardRig rig;
  InitAdapter(rig);
  // PSTART above PSTOP, CURR outside the ring, a remote DMA wrapping at 0.
  rig.Out8(port::kPstart, 0xF0);
  rig.Out8(port::kPstop, 0x10);
  rig.Out8(port::kCommand, 0x61);
  rig.Out8(port::kCurr, 0xFF);
  rig.Out8(port::kCommand, 0x21);
  rig.Out8(port::kDcr, 0x49);
  rig.Out16(port::kRsar0, 0xFFFE);
  rig.Out16(port::kRbcr0, 0xFFFF);
  rig.Out8(port::kCommand, 0x12);
  for (int i = 0; i < 40000; ++i) rig.Out32(port::kData, 0xDEADBEEF);
  rig.Out8(port::kCommand, 0x0A);
  for (int i = 0; i < 40000; ++i) rig.In32(port::kData);
  rig.Out8(port::kTpsr, 0xFF);
  rig.Out16(port::kTbcr0, 0xFFFF);
  rig.Out8(port::kTcr, 0x02);
  rig.Out8(port::kCommand, 0x26);
  rig.Wait(100 * vpc::kMillisecond);
  EXPECT_EQ(rig.In8(port::kIsr) & 0x02, 0x02);
}

}  // namespace
}  // namespace board_test
