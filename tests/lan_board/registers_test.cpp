// The register file: pages, the identification word, wide accesses, ISR
// and RST, the tally counters and the reset port.
#include <gtest/gtest.h>

#include "tests/lan_board/register_sequences.h"
#include "virtual_pc/lan_board/identity.h"
#include "tests/support/case_names.h"

namespace board_test {
namespace {

TEST(Registers, IdentificationWordAtPage0OffsetAWhileStopped) {
  BoardRig rig;
  rig.Out8(port::kCommand, 0x21);
  EXPECT_EQ(rig.In16(port::read::kId0), lan_board::ADAPTER_ID_WORD);
  EXPECT_EQ(rig.In8(port::read::kId0), lan_board::ADAPTER_ID_WORD & 0xFF);
  EXPECT_EQ(rig.In8(port::read::kId1), lan_board::ADAPTER_ID_WORD >> 8);
}

TEST(Registers, CommandRegisterReadsBackInEveryPage) {
  BoardRig rig;
  for (uint8_t value : {0x21, 0x61, 0xA1, 0xE1}) {
    rig.Out8(port::kCommand, value);
    EXPECT_EQ(rig.In8(port::kCommand), value);
  }
}

TEST(Registers, PagesKeepTheirOwnContents) {
  BoardRig rig;
  // PSTART (page 0 write) and PAR0 (page 1) share offset 01h.
  rig.Out8(port::kCommand, 0x21);
  rig.Out8(0x01, 0x46);
  rig.Out8(port::kCommand, 0x61);
  rig.Out8(0x01, 0x12);
  EXPECT_EQ(rig.In8(0x01), 0x12);
  // Page 2 reads back what page 0 takes as a write, so 46h here shows that the page 1 write to the
  // same offset did not reach PSTART.
  rig.Out8(port::kCommand, 0xA1);
  EXPECT_EQ(rig.In8(0x01), 0x46) << "PSTART reads back in page 2";
  rig.Out8(port::kCommand, 0x61);
  EXPECT_EQ(rig.In8(0x01), 0x12);
}

TEST(Registers, SixteenBitAccessCoversTwoRegistersLowByteFirst) {
  BoardRig rig;
  rig.Out8(port::kCommand, 0x61);
  // The low byte goes to the lower offset: 5AA5h gives A5h at 02h and 5Ah at 03h. Page 1 serves
  // for this because its registers read back what was written.
  rig.Out16(0x02, 0x5AA5);
  EXPECT_EQ(rig.In8(0x02), 0xA5);
  EXPECT_EQ(rig.In8(0x03), 0x5A);
  rig.Out16(0x0C, 0x1234);
  EXPECT_EQ(rig.In16(0x0C), 0x1234);
  EXPECT_EQ(rig.In8(0x0D), 0x12);
}

TEST(Registers, ProbePatternsHoldInStationAddressAndMulticastRegisters) {
  BoardRig rig;
  for (uint16_t pattern : {0x5A5A, 0xA5A5}) {
    rig.Out8(port::kCommand, 0x61);
    rig.Out8(0x01, static_cast<uint8_t>(pattern));
    // The word writes cover 02h-05h, 08h-09h and 0Ch-0Dh; CURR at 07h is left out.
    for (uint16_t offset : {0x02, 0x04, 0x08, 0x0C}) rig.Out16(offset, pattern);
    EXPECT_EQ(rig.In8(0x01), static_cast<uint8_t>(pattern));
    for (uint16_t offset : {0x02, 0x04, 0x08, 0x0C}) EXPECT_EQ(rig.In16(offset), pattern);
  }
}

TEST(Registers, IsrBitsClearWhereOneIsWrittenButRstStaysWhileStopped) {
  BoardRig rig;
  InitAdapter(rig);
  // A remote read of count 0 completes at once: RDC.
  rig.Out16(port::kRbcr0, 0);
  rig.Out8(port::kCommand, 0x0A);
  // The read command started the controller, which dropped RST. Stopping it raises RST again, so
  // C0h is RST (80h) together with RDC (40h).
  rig.Out8(port::kCommand, 0x21);
  EXPECT_EQ(rig.In8(port::kIsr), 0xC0);
  rig.Out8(port::kIsr, 0x3F);
  EXPECT_EQ(rig.In8(port::kIsr), 0xC0) << "writing 0 to RDC keeps it";
  rig.Out8(port::kIsr, 0xFF);
  EXPECT_EQ(rig.In8(port::kIsr), 0x80) << "RST is not cleared by writing";
}

TEST(Registers, RstClearsOnStartAndReturnsOnStop) {
  BoardRig rig;
  rig.Out8(port::kCommand, 0x21);
  EXPECT_EQ(rig.In8(port::kIsr) & 0x80, 0x80);
  rig.Out8(port::kCommand, 0x22);
  EXPECT_EQ(rig.In8(port::kIsr) & 0x80, 0);
  rig.Out8(port::kCommand, 0x21);
  EXPECT_EQ(rig.In8(port::kIsr) & 0x80, 0x80);
}

TEST(Registers, StopDuringATransmissionShowsRstWhenTheFrameIsOut) {
  BoardRig rig;
  InitAdapter(rig);
  rig.Out8(port::kCommand, 0x22);
  // The count is 0400h, 1024 bytes, about 0.82 ms at 10 Mbit/s: long enough for the stop to arrive
  // while the frame is going out, short enough to end within the millisecond waited. 82h is then
  // RST with the sent bit.
  rig.Out8(port::kTbcr0, 0x00);
  rig.Out8(port::kTbcr1, 0x04);
  rig.Out8(port::kCommand, 0x26);
  rig.Out8(port::kCommand, 0x21);
  EXPECT_EQ(rig.In8(port::kIsr) & 0x80, 0);
  rig.Wait(vpc::kMillisecond);
  EXPECT_EQ(rig.In8(port::kIsr) & 0x82, 0x82);
}

TEST(Registers, ResetPortRaisesRstAfterARealisticDelay) {
  BoardRig rig;
  // Starting the controller clears RST, so a bit seen later was raised anew.
  rig.Out8(port::kCommand, 0x22);
  const uint8_t b = rig.In8(port::kReset);
  rig.Out8(port::kReset, b);
  rig.Out8(port::kCommand, 0x21);
  EXPECT_EQ(rig.In8(port::kIsr) & 0x80, 0) << "not at once";
  const vpc::Nanoseconds start = rig.clock().Now();
  // The time limit ends the loop when RST does not come; the read in the condition does the
  // polling.
  while (!(rig.In8(port::kIsr) & 0x80) && rig.clock().Now() - start < kTick) {
  }
  const vpc::Nanoseconds took = rig.clock().Now() - start;
  EXPECT_GT(took, 500 * vpc::kMicrosecond);
  EXPECT_LT(took, 5 * vpc::kMillisecond);
}

TEST(Registers, ResetStopsTheControllerMasksInterruptsAndSelectsLoopback) {
  BoardRig rig;
  InitAdapter(rig);
  // Each register gets a value that the reset has to change: interrupts enabled in IMR, TCR out of
  // loopback, and the command register on page 1 and started.
  rig.Out8(port::kImr, 0x1F);
  rig.Out8(port::kTcr, 0x00);
  rig.Out8(port::kCommand, 0x62);
  rig.Out8(port::kReset, rig.In8(port::kReset));
  EXPECT_EQ(rig.In8(port::kCommand), 0x21);
  // IMR and TCR can only be written on page 0; page 2 is where they read back.
  rig.Out8(port::kCommand, 0xA1);
  EXPECT_EQ(rig.In8(port::page2_read::kImr), 0x00);
  EXPECT_EQ(rig.In8(port::page2_read::kTcr) & 0x06, 0x02) << "internal loopback";
}

TEST(Registers, TallyCountersClearAsTheyAreRead) {
  BoardRig rig;
  InitAdapter(rig);
  // Two frames without their CRC: two CRC errors.
  LoopbackTransmit(rig, {true, false, 0x43, 0x05});
  LoopbackTransmit(rig, {true, false, 0x43, 0x05});
  // LoopbackTransmit leaves page 0 selected, where the counters are read. It does not read them
  // itself, so both frames are still counted here.
  EXPECT_EQ(rig.In8(port::read::kCntr0), 0) << "frame alignment";
  EXPECT_EQ(rig.In8(port::read::kCntr1), 2) << "CRC";
  EXPECT_EQ(rig.In8(port::read::kCntr2), 0) << "missed";
  EXPECT_EQ(rig.In8(port::read::kCntr1), 0);
}

TEST(Registers, UnusedPortsReadZeroAndDoNotDisturbTheController) {
  BoardRig rig;
  // Offsets 11h-1Eh lie between the data port and the reset port, which are left out because
  // accesses there do have an effect.
  for (uint16_t offset = 0x11; offset < 0x1F; ++offset) {
    rig.Out8(offset, 0x55);
    EXPECT_EQ(rig.In8(offset), 0x00);
  }
  // No command was written in this test, so 21h is the value the rig started with.
  EXPECT_EQ(rig.In8(port::kCommand), 0x21);
}

struct StuckBitCase {
  uint8_t page;
  uint8_t offset;
  uint8_t mask;
};

class StuckBit : public ::testing::TestWithParam<StuckBitCase> {};

TEST_P(StuckBit, ThoseBitsReadZeroInThatPageOnly) {
  const StuckBitCase c = GetParam();
  // The numbers go into the JSON in decimal: page 1, offset 0Fh and mask 18h become 1, 15 and 24.
  BoardRig rig(R"({"faults": {"stuck_bit": {"page": )" + std::to_string(c.page) +
               R"(, "offset": )" + std::to_string(c.offset) + R"(, "mask": )" +
               std::to_string(c.mask) + "}}}");
  // Page 1 registers are all read/write: use them as the witness.
  rig.Out8(port::kCommand, 0x61);
  rig.Out8(c.offset, 0xFF);
  const uint8_t page1 = rig.In8(c.offset);
  // A mask of 18h leaves E7h. The cast drops the upper bits that ~ sets once the mask is widened
  // to int.
  EXPECT_EQ(page1, c.page == 1 ? static_cast<uint8_t>(~c.mask) : 0xFF);
  rig.Out8(port::kCommand, 0x21);
  rig.Out8(0x03, 0xFF);
  // Many page 0 offsets reach one register when written and another when read. BNRY at 03h reads
  // back what was written, so it can serve as the page 0 witness.
  if (c.offset == 0x03) {
    EXPECT_EQ(rig.In8(0x03), c.page == 0 ? static_cast<uint8_t>(~c.mask) : 0xFF);
  }
}

// The page 2 case must show up in neither check: pages 1 and 0 both still read FFh at 03h.
INSTANTIATE_TEST_SUITE_P(Faults, StuckBit,
                         ::testing::Values(StuckBitCase{1, 0x03, 0x01}, StuckBitCase{0, 0x03, 0x80},
                                           StuckBitCase{1, 0x0F, 0x18}, StuckBitCase{2, 0x03, 0xFF}),
    [](const ::testing::TestParamInfo<StuckBitCase>& param) {
      return "Page" + std::to_string(param.param.page) + "Register" + testing_support::Hex(param.param.offset) + "Mask" +
             testing_support::Hex(param.param.mask);
    });

}  // namespace
}  // namespace board_test
