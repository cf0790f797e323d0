// The on-board test sequences at register level: a healthy board gives the
// readings the diagnostics expect, and each fault of the fault lab makes the
// fitting test read differently while the others still pass.
#include <gtest/gtest.h>

#include "tests/lan_board/register_sequences.h"
#include "tests/support/case_names.h"

namespace board_test {
namespace {

// One reset serves the whole table, so whatever registers and RAM a step leaves behind are still
// there when the next one runs.
TEST(LoopbackSteps, HealthyBoardGivesEveryStepsReading) {
  BoardRig rig;
  ASSERT_TRUE(ResetAdapter(rig));
  InitAdapter(rig);
  for (size_t i = 0; i < kLoopbackSteps.size(); ++i) {
    SCOPED_TRACE("step " + std::to_string(i + 1));
    const LoopbackReading r = LoopbackTransmit(rig, kLoopbackSteps[i].options);
    EXPECT_TRUE(r.rstSeen);
    EXPECT_FALSE(r.timedOut);
    EXPECT_TRUE(StepPasses(kLoopbackSteps[i], r))
        << "ISR " << std::hex << int(r.isr) << " RSR " << int(r.rsr);
  }
}

TEST(LoopbackSteps, WordWideFrameReadsBackCrcCountStatusAndLastByte) {
  BoardRig rig;
  InitAdapter(rig);
  // The last two options are DCR and TCR: 41h is word-wide with loopback selected, 02h is internal
  // loopback with the CRC appended by the transmitter.
  const LoopbackReading r = LoopbackTransmit(rig, {true, false, 0x41, 0x02});
  EXPECT_EQ(r.fifo, kExpectedFifo);
  EXPECT_EQ(r.isr, 0x02) << "no PRX in loopback";
  EXPECT_EQ(r.rsr, 0x01);
  EXPECT_EQ(r.tsr, 0x01);
}

TEST(LoopbackSteps, LoopbackWritesNothingIntoTheRing) {
  BoardRig rig;
  InitAdapter(rig);
  LoopbackTransmit(rig, {true, false, 0x41, 0x04});
  // CURR is on page 1 and the top two command bits pick the page, so 61h goes there and 21h comes
  // back, with the controller stopped both times. A stored frame would have moved CURR past 47h.
  rig.Out8(port::kCommand, 0x61);
  EXPECT_EQ(rig.In8(port::kCurr), 0x47);
  rig.Out8(port::kCommand, 0x21);
  // The page CURR names still holds what the RAM had (zeros at power-up).
  rig.Out8(port::kDcr, 0x41);
  // The 16-bit writes fill register pairs: 4700h puts 00h in RSAR0 and 47h in RSAR1. The count of
  // 4 matches the one 32-bit read below, and 0Ah starts the remote read.
  rig.Out16(port::kRsar0, 0x4700);
  rig.Out16(port::kRbcr0, 4);
  rig.Out8(port::kCommand, 0x0A);
  EXPECT_EQ(rig.In32(port::kData), 0u);
}

TEST(LoopbackSteps, TransmitterShowsTxpWhileTheFrameIsOnItsWay) {
  BoardRig rig;
  InitAdapter(rig);
  rig.Out8(port::kCommand, 0x22);
  rig.Out8(port::kTbcr0, 0x00);
  // TBCR is now 0200h, 512 bytes, of which word-wide loopback serializes half. The frame takes
  // (260 * 8 + 160) bits * 100 ns = 224 us, inside the 250 us wait; with all 512 bytes sent it
  // would take 428.8 us and TXP would still be set.
  rig.Out8(port::kTbcr1, 0x02);
  rig.Out8(port::kCommand, 0x26);
  EXPECT_EQ(rig.In8(port::kCommand) & 0x04, 0x04);
  EXPECT_EQ(rig.In8(port::kIsr) & 0x02, 0);
  // 256 bytes and the CRC with preamble and gap at 10 Mbit/s: about 0.23 ms.
  rig.Wait(250 * vpc::kMicrosecond);
  EXPECT_EQ(rig.In8(port::kCommand) & 0x04, 0);
  EXPECT_EQ(rig.In8(port::kIsr) & 0x02, 0x02);
}

struct CableCase {
  const char* cable;
  CableResult result;
  // 01h is a frame sent, 0Ch is ABT (08h) with COL (04h), and 50h is what a transmission without
  // carrier leaves.
  uint8_t tsr;
};

class CableTestReading : public ::testing::TestWithParam<CableCase> {};

TEST_P(CableTestReading, FollowsTheCable) {
  BoardRig rig(std::string(R"({"cable": ")") + GetParam().cable + "\"}");
  InitAdapter(rig);
  const CableReading r = CableTest(rig);
  EXPECT_EQ(r.result, GetParam().result);
  EXPECT_EQ(r.tsr, GetParam().tsr);
}

INSTANTIATE_TEST_SUITE_P(Cables, CableTestReading,
                         ::testing::Values(CableCase{"ok", CableResult::kPass, 0x01},
                                           CableCase{"none", CableResult::kFail, 0x50},
                                           CableCase{"collisions", CableResult::kFail, 0x0C}),
    [](const ::testing::TestParamInfo<CableCase>& param) { return testing_support::CaseName(param.param.cable); });

// gtest registers the parameterized suite as Cables/CableTestReading, so these plain TESTs can
// share the name. Without the prefix, two fixture classes would meet in one suite and gtest would
// fail them.
TEST(CableTestReading, SkippedWithLinkTestDisabledAndMediumRegisterKept) {
  BoardRig rig(R"({"eeprom": ["0x0040"]})");
  InitAdapter(rig);
  EXPECT_EQ(CableTest(rig).result, CableResult::kSkipped);
  // E1h selects page 3, where the medium register is read.
  rig.Out8(port::kCommand, 0xE1);
  EXPECT_EQ(rig.In8(port::kMediumConfig) & 0xC0, 0x40);
}

TEST(CableTestReading, InternalLoopbackDoesNotNeedTheCable) {
  BoardRig rig(R"({"cable": "none"})");
  InitAdapter(rig);
  EXPECT_EQ(LoopbackTest(rig), 0);
}

// One on-board test cycle, as the diagnostics run it.
struct CycleOutcome {
  bool reset;
  bool registers;
  int loopbackFailingStep;  // 0: passed
  CableResult cable;
  bool ram;
};

// Nothing returns early: a failed reset is recorded and the later tests still run, which the
// reset_never case depends on. InitAdapter must follow the reset, because the tests after it work
// on the registers it sets up.
CycleOutcome RunCycle(BoardRig& rig) {
  CycleOutcome o;
  o.reset = ResetAdapter(rig);
  InitAdapter(rig);
  o.registers = RegisterTest(rig);
  o.loopbackFailingStep = LoopbackTest(rig);
  o.cable = CableTest(rig).result;
  o.ram = RamTest(rig);
  return o;
}

struct FaultCase {
  const char* name;
  // Placed between braces as it stands, so an empty string gives {}, a board without faults.
  const char* boardKeys;  // JSON members added to the board's entry
  CycleOutcome expected;
};

constexpr CycleOutcome kHealthy{true, true, 0, CableResult::kPass, true};

class FaultLab : public ::testing::TestWithParam<FaultCase> {};

TEST_P(FaultLab, OnlyTheFittingTestReadsDifferently) {
  BoardRig rig(std::string("{") + GetParam().boardKeys + "}");
  // Twice: a fault must show in every cycle, not only in the first.
  for (int cycle = 0; cycle < 2; ++cycle) {
    SCOPED_TRACE("cycle " + std::to_string(cycle + 1));
    // Both cycles use the same rig, so the second starts from what the first left in the board.
    const CycleOutcome o = RunCycle(rig);
    const CycleOutcome& e = GetParam().expected;
    EXPECT_EQ(o.reset, e.reset);
    EXPECT_EQ(o.registers, e.registers);
    EXPECT_EQ(o.loopbackFailingStep, e.loopbackFailingStep);
    EXPECT_EQ(o.cable, e.cable);
    EXPECT_EQ(o.ram, e.ram);
  }
}

// The expected values are in CycleOutcome's order: reset, registers, failing loopback step, cable,
// RAM. Page 0 offset 3 is BNRY and mask 16 its bit 4; page 1 offset 13 is MAR5, as MAR0 is at
// offset 8, and mask 128 its bit 7. The RAM fault at 6ABCh shows in the RAM test alone, while the
// one at 4003h also spoils the loopback frame's destination address, so step 1 fails too.
INSTANTIATE_TEST_SUITE_P(
    Faults, FaultLab,
    ::testing::Values(
        FaultCase{"healthy", "", kHealthy},
        // The loopback's own wait for RST runs out, but the frames still
        // loop back: only the reset test reads differently.
        FaultCase{"reset_never", R"("faults": {"reset": "never"})",
                  {false, true, 0, CableResult::kPass, true}},
        FaultCase{"stuck_bnry_bit", R"("faults": {"stuck_bit": {"page": 0, "offset": 3, "mask": 16}})",
                  {true, false, 0, CableResult::kPass, true}},
        FaultCase{"stuck_mar_bit", R"("faults": {"stuck_bit": {"page": 1, "offset": 13, "mask": 128}})",
                  {true, false, 0, CableResult::kPass, true}},
        FaultCase{"ram_bit_high_in_buffer",
                  R"("faults": {"ram_bit": {"address": "0x6ABC", "mask": 4}})",
                  {true, true, 0, CableResult::kPass, false}},
        FaultCase{"ram_bit_in_frame_destination",
                  R"("faults": {"ram_bit": {"address": "0x4003", "mask": 2}})",
                  {true, true, 1, CableResult::kPass, false}},
        FaultCase{"crc_broken", R"("faults": {"crc": "broken"})",
                  {true, true, 1, CableResult::kPass, true}},
        FaultCase{"address_filter_broken", R"("faults": {"address_filter": "broken"})",
                  {true, true, 1, CableResult::kPass, true}},
        FaultCase{"no_cable", R"("cable": "none")", {true, true, 0, CableResult::kFail, true}},
        FaultCase{"colliding_cable", R"("cable": "collisions")",
                  {true, true, 0, CableResult::kFail, true}}),
    [](const ::testing::TestParamInfo<FaultCase>& param) { return std::string(param.param.name); });

TEST(FaultLab, BrokenCrcGeneratorSendsADifferentCheckSequence) {
  BoardRig rig(R"({"faults": {"crc": "broken"}})");
  InitAdapter(rig);
  const LoopbackReading r = LoopbackTransmit(rig, {true, false, 0x41, 0x02});
  const std::array<uint8_t, 4> crc = {r.fifo[0], r.fifo[1], r.fifo[2], r.fifo[3]};
  // The extra parentheses keep the commas inside the braces from splitting the macro's arguments.
  EXPECT_NE(crc, (std::array<uint8_t, 4>{0x9A, 0x6C, 0xE9, 0x80}));
  // Count, status and last byte still come through.
  EXPECT_EQ(r.fifo[4], 0x04);
  EXPECT_EQ(r.fifo[5], 0x01);
  EXPECT_EQ(r.fifo[7], 0xFE);
}

TEST(FaultLab, BrokenCheckerRejectsTheHostsCorrectTrailer) {
  BoardRig rig(R"({"faults": {"crc": "broken"}})");
  InitAdapter(rig);
  // TCR 05h has bit 0 set, so the transmitter appends no CRC and the frame ends in the trailer the
  // host wrote. The reading therefore depends on the checker and not on the generator.
  const LoopbackReading r = LoopbackTransmit(rig, {true, true, 0x43, 0x05});
  // PTX (02h) and RXE (04h): the frame was sent, but reception ended in an error.
  EXPECT_EQ(r.isr, 0x06);
  EXPECT_EQ(r.rsr, 0x02);
}

TEST(FaultLab, FrameNotForTheStationLeavesStatusAndCountersAlone) {
  BoardRig rig;
  InitAdapter(rig);
  // Step 5 leaves RSR = CRC error and one CRC error counted.
  LoopbackTransmit(rig, {true, false, 0x43, 0x05});
  const LoopbackReading r = LoopbackTransmit(rig, {false, false, 0x43, 0x05});
  EXPECT_EQ(r.isr, 0x02);
  // This 02h is left from the frame before; a refused frame does not update RSR.
  EXPECT_EQ(r.rsr, 0x02);
  // Reading clears the counter, so the order of these two reads matters. Had the second frame been
  // counted as well, this one would give 2.
  EXPECT_EQ(rig.In8(port::read::kCntr1), 1) << "only the earlier CRC error";
  EXPECT_EQ(rig.In8(port::read::kCntr1), 0) << "and reading cleared it";
}

}  // namespace
}  // namespace board_test
