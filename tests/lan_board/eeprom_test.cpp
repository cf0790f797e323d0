// The 93C46 behind the page-3 EEPROM command register: READ with its dummy
// bit, EWEN/ERASE/WRITE/ERAL/WRAL/EWDS with self-timed programming,
// persistence over power cycles, the auto-load into the medium
// configuration register, and the EEPROM faults.
#include <gtest/gtest.h>

#include "tests/lan_board/register_sequences.h"

namespace board_test {
namespace {

// Works the serial EEPROM bit by bit through one register and checks what the chip answers and
// when. A test builds a BoardRig from a JSON entry and puts an EepromDriver on it; the driver
// sends whole instructions, or the test sets the lines itself with Set. In those values 08h
// selects the chip, 04h is the clock and 02h the data bit going in, while DataOut reads the bit
// coming back. Time is the rig's own clock, which the tests move on with IoDelay and Wait, so
// pulse widths and programming times can be checked exactly. Written contents go to the rig's
// store, where they outlast a power cycle.
constexpr const char* kBoard =
    R"({"node_id": "00:20:18:12:34:56", "eeprom": ["0x4081", "0x2000", "0x1218", "0x5634", "0x0BAD"]})";

// The entry lists five words, so word 5 shows what a cell without a given value holds: FFFFh, as
// if erased.
TEST(Eeprom, ReadsTheWordsItHolds) {
  BoardRig rig(kBoard);
  EepromDriver chip(rig);
  chip.Enter();
  const uint16_t expected[] = {0x4081, 0x2000, 0x1218, 0x5634, 0x0BAD, 0xFFFF};
  for (uint8_t a = 0; a < 6; ++a) EXPECT_EQ(chip.ReadWord(a), expected[a]) << "word " << int(a);
  chip.Leave();
  // Leave has to put the command register back to 21h, which is page 0 with the controller
  // stopped, because page 3 hides the normal registers.
  EXPECT_EQ(rig.In8(port::kCommand), 0x21);
}

TEST(Eeprom, DummyZeroAppearsRightAfterTheLastAddressBit) {
  BoardRig rig(kBoard);
  EepromDriver chip(rig);
  chip.Enter();
  // Selects the chip with the clock low, so that the first rising edge belongs to the first bit of
  // the instruction.
  chip.Set(0x88);
  // Start bit, READ opcode 10, address 000001, the clock left high each time.
  const bool bits[] = {false, true, true, false, false, false, false, false, false, true};
  // The first of the ten bits is a zero ahead of the start bit; the chip waits for the first 1, so
  // it does no harm. Each bit is put on the data line while the clock is low and taken over on the
  // rising edge. The delays keep both halves of the pulse long enough to be seen.
  for (size_t i = 0; i < std::size(bits); ++i) {
    chip.Set(bits[i] ? 0x8A : 0x88);
    rig.IoDelay(4);
    EXPECT_TRUE(chip.DataOut()) << "DO floats during the instruction, bit " << i;
    chip.Set(bits[i] ? 0x8E : 0x8C);
    rig.IoDelay(4);
  }
  EXPECT_FALSE(chip.DataOut()) << "dummy 0 after the last address bit's rising edge";
  // The falling edge changes nothing; the next rising edge gives bit 15.
  chip.Set(0x88);
  rig.IoDelay(4);
  EXPECT_FALSE(chip.DataOut());
  // Word 1 is 2000h, binary 0010 and then zeros, so the third rising edge after the dummy must
  // bring the first 1. If the dummy were missing or doubled, that 1 would come one clock early or
  // late.
  chip.Set(0x8C);
  rig.IoDelay(4);
  EXPECT_FALSE(chip.DataOut()) << "bit 15 of 2000h";
  chip.Set(0x88);
  rig.IoDelay(4);
  chip.Set(0x8C);
  rig.IoDelay(4);
  EXPECT_FALSE(chip.DataOut()) << "bit 14";
  chip.Set(0x88);
  rig.IoDelay(4);
  chip.Set(0x8C);
  rig.IoDelay(4);
  EXPECT_TRUE(chip.DataOut()) << "bit 13";
}

TEST(Eeprom, ClockPulsesTooShortForTheChipAreNotSeen) {
  BoardRig rig(kBoard);
  EepromDriver chip(rig);
  chip.Enter();
  // The whole READ instruction written back to back, no time between edges.
  auto out = [&](uint8_t v) { rig.ioBus().Write(static_cast<uint16_t>(rig.base + 1), v, 1); };
  out(0x88);
  // The bits spell a READ of word 0 and go straight to the I/O bus instead of through Set. Had the
  // chip taken them, data out would now be at the dummy 0; it still floats high.
  for (bool bit : {false, true, true, false, false, false, false, false, false, false}) {
    out(bit ? 0x8A : 0x88);
    out(bit ? 0x8E : 0x8C);
  }
  rig.IoDelay(4);
  EXPECT_TRUE(chip.DataOut()) << "no instruction arrived, so no dummy 0";
}

// WriteWord erases the word first and then writes it, and it times the two cycles apart. The times
// are on the rig's clock.
TEST(Eeprom, WriteAfterEwenTakesEffectWithSelfTimedCycles) {
  BoardRig rig(kBoard);
  EepromDriver chip(rig);
  chip.Enter();
  const auto t = chip.WriteWord(9, 0x5A5A);
  EXPECT_TRUE(t.eraseReady);
  EXPECT_TRUE(t.writeReady);
  // A few milliseconds each, well inside the program's 65536-poll wait.
  EXPECT_GT(t.eraseBusy, 1 * vpc::kMillisecond);
  EXPECT_LT(t.eraseBusy, 10 * vpc::kMillisecond);
  EXPECT_GT(t.writeBusy, 1 * vpc::kMillisecond);
  EXPECT_LT(t.writeBusy, 10 * vpc::kMillisecond);
  EXPECT_EQ(chip.ReadWord(9), 0x5A5A);
  chip.Leave();
}

TEST(Eeprom, BusyReadsZeroWhileSelectedDuringTheCycle) {
  BoardRig rig(kBoard);
  EepromDriver chip(rig);
  chip.Enter();
  chip.Send(0x30);           // EWEN
  // The opcode 11 and the address 000100 make C4h.
  chip.Send(0xC0 + 4);       // ERASE word 4; the cycle starts as CS falls
  chip.Set(0x88);
  rig.IoDelay(4);
  EXPECT_FALSE(chip.DataOut());
  // Deselecting only hides the busy signal; the cycle goes on. After the 5 ms wait below it is
  // over, and selecting the chip again shows it ready.
  chip.Set(0x80);
  rig.IoDelay(4);
  EXPECT_TRUE(chip.DataOut()) << "deselected, DO floats";
  rig.Wait(5 * vpc::kMillisecond);
  chip.Set(0x88);
  rig.IoDelay(4);
  EXPECT_TRUE(chip.DataOut()) << "ready";
  chip.Set(0x80);
  EXPECT_EQ(chip.ReadWord(4), 0xFFFF) << "erased";
}

// The first write comes before any EWEN, so the old 0BADh must survive both its erase and its
// write. The second one is allowed and shows that the chip does work, and the third is refused
// again.
TEST(Eeprom, WritesAreRefusedWithoutEwenAndAfterEwds) {
  BoardRig rig(kBoard);
  EepromDriver chip(rig);
  chip.Enter();
  auto t = chip.WriteWord(4, 0x1111, /*enable=*/false);
  EXPECT_LT(t.writeBusy, 100 * vpc::kMicrosecond) << "no cycle ran";
  EXPECT_EQ(chip.ReadWord(4), 0x0BAD);
  // WriteWord ends with EWDS: a following write without EWEN is refused.
  chip.WriteWord(4, 0x2222);
  EXPECT_EQ(chip.ReadWord(4), 0x2222);
  chip.WriteWord(4, 0x3333, /*enable=*/false);
  EXPECT_EQ(chip.ReadWord(4), 0x2222);
}

// Each erase/write instruction with and without EWEN, checked by reading
// every word back and by how long the chip stays busy.
struct InstructionCase {
  const char* name;
  bool ewen;
  // Two opcode bits and six address bits: C0h + 9 is 11 001001, ERASE of word 9. Under opcode 00
  // the top address bits pick the instruction: 30h is EWEN, 20h ERAL and 10h WRAL.
  uint8_t command;                // after the start bit: opcode, address
  std::optional<uint16_t> data;   // WRITE and WRAL
  int word;                       // the word it changes; -1: every word
  // Not looked at in rows without EWEN, where each word must keep its first value.
  uint16_t value;                 // what that word then holds
  vpc::Nanoseconds busy;          // the self-timed cycle; 0: refused
};

class Instruction : public ::testing::TestWithParam<InstructionCase> {};

// Sends one instruction, times the busy signal, then reads back all 64 words, so that a change to
// a wrong address shows as well as a missing one.
TEST_P(Instruction, ChangesWhatItShouldOnlyAfterEwen) {
  const InstructionCase& c = GetParam();
  // Every word distinct to begin with: word k holds 1100h + k.
  std::string entry = R"({"eeprom": [)";
  for (int k = 0; k < 64; ++k) entry += (k ? ", " : "") + std::to_string(0x1100 + k);
  BoardRig rig(entry + "]}");
  EepromDriver chip(rig);
  chip.Enter();
  if (c.ewen) chip.Send(0x30);
  chip.Send(c.command, c.data);
  // The cycle starts when Send drops chip select, so the time is taken here, before the chip is
  // selected again to watch data out.
  const vpc::Nanoseconds start = rig.clock().Now();
  chip.Set(0x88);
  // Gives up after 20 ms, so that a chip that never gets ready fails the test instead of hanging
  // it. Polling in steps of 100 microseconds can overshoot by one step, hence the 200 microseconds
  // of tolerance below. A refused instruction shows ready at the first look.
  while (!chip.DataOut() && rig.clock().Now() - start < 20 * vpc::kMillisecond) {
    rig.Wait(100 * vpc::kMicrosecond);
  }
  const vpc::Nanoseconds busy = rig.clock().Now() - start;
  // Ends the status check; the next instruction needs a fresh rise of chip select.
  chip.Set(0x80);
  EXPECT_GE(busy + 200 * vpc::kMicrosecond, c.busy) << "busy " << busy;
  EXPECT_LE(busy, c.busy + 200 * vpc::kMicrosecond) << "busy " << busy;
  for (int k = 0; k < 64; ++k) {
    const bool changed = c.ewen && (c.word < 0 || c.word == k);
    EXPECT_EQ(chip.ReadWord(static_cast<uint8_t>(k)), changed ? c.value : 0x1100 + k)
        << "word " << k;
  }
  chip.Leave();
}

// Cycles on one word take 3 ms and those on the whole chip 6 ms. Address 63 is the last one and
// has all six address bits set.
INSTANTIATE_TEST_SUITE_P(
    EraseAndWrite, Instruction,
    ::testing::Values(
        InstructionCase{"erase", true, 0xC0 + 9, std::nullopt, 9, 0xFFFF, 3 * vpc::kMillisecond},
        InstructionCase{"erase_without_ewen", false, 0xC0 + 9, std::nullopt, 9, 0xFFFF, 0},
        InstructionCase{"write", true, 0x40 + 63, 0x5AA5, 63, 0x5AA5, 3 * vpc::kMillisecond},
        InstructionCase{"write_without_ewen", false, 0x40 + 63, 0x5AA5, 63, 0x5AA5, 0},
        InstructionCase{"eral", true, 0x20, std::nullopt, -1, 0xFFFF, 6 * vpc::kMillisecond},
        InstructionCase{"eral_without_ewen", false, 0x20, std::nullopt, -1, 0xFFFF, 0},
        InstructionCase{"wral", true, 0x10, 0x0F0F, -1, 0x0F0F, 6 * vpc::kMillisecond},
        InstructionCase{"wral_without_ewen", false, 0x10, 0x0F0F, -1, 0x0F0F, 0}),
    [](const ::testing::TestParamInfo<InstructionCase>& param) {
      return std::string(param.param.name);
    });

// Keeping the chip selected and the clock running gives the next word without a second dummy bit:
// 2000h and 1218h come out as one 32-bit number.
TEST(Eeprom, SequentialReadRunsIntoTheNextWord) {
  BoardRig rig(kBoard);
  EepromDriver chip(rig);
  chip.Enter();
  ASSERT_EQ(chip.ReadWord(1), 0x2000);
  // Same instruction again, but keep clocking past the first word.
  chip.Set(0x88);
  for (bool bit : {false, true, true, false, false, false, false, false, false, true}) {
    chip.Set(bit ? 0x8A : 0x88);
    rig.IoDelay(4);
    chip.Set(bit ? 0x8E : 0x8C);
    rig.IoDelay(4);
  }
  uint32_t bits = 0;
  for (int i = 0; i < 32; ++i) {
    // The instruction left the clock high, so it has to fall first. The dummy already came with
    // the last address bit, so the first rising edge here gives bit 15.
    chip.Set(0x88);
    rig.IoDelay(4);
    chip.Set(0x8C);
    rig.IoDelay(4);
    bits = bits << 1 | (chip.DataOut() ? 1 : 0);
  }
  EXPECT_EQ(bits, 0x20001218u);
}

TEST(Eeprom, ContentsSurviveAPowerCycle) {
  BoardRig rig(kBoard);
  {
    EepromDriver chip(rig);
    chip.Enter();
    chip.WriteWord(0, 0x00C0);
    chip.WriteWord(63, 0xA5A5);
    chip.Leave();
  }
  EXPECT_TRUE(rig.store().blobs.contains("board0.eeprom"));
  // The entry still says 4081h for word 0, but 00C0h is read afterwards: stored contents go before
  // the list in the description.
  rig.PowerCycle();
  EepromDriver chip(rig);
  chip.Enter();
  EXPECT_EQ(chip.ReadWord(0), 0x00C0);
  EXPECT_EQ(chip.ReadWord(63), 0xA5A5);
  EXPECT_EQ(chip.ReadWord(1), 0x2000) << "untouched words as they were";
  chip.Leave();
  // At power-up the board loaded the new word 0: medium 11.
  rig.Out8(port::kCommand, 0xE1);
  EXPECT_EQ(rig.In8(port::kMediumConfig) & 0xC0, 0xC0);
}

TEST(Eeprom, SecondBoardKeepsItsOwnContents) {
  BoardRig first(kBoard);
  // The second board is built on the first one's rig, with an I/O base, IRQ and index of its own.
  // The index keeps their stored contents apart, and the store has no blob for a chip that was
  // never written.
  BoardRig second(first, R"({"io_base": "0x6200", "irq": 10})", 1);
  {
    EepromDriver chip(first);
    chip.Enter();
    chip.WriteWord(5, 0x1234);
    chip.Leave();
  }
  EepromDriver chip(second);
  chip.Enter();
  EXPECT_EQ(chip.ReadWord(5), 0xFFFF);
  EXPECT_TRUE(first.store().blobs.contains("board0.eeprom"));
  EXPECT_FALSE(first.store().blobs.contains("board1.eeprom"));
}

TEST(AutoLoad, MediumRegisterFollowsWordZeroAfterTheLoad) {
  BoardRig rig(kBoard);
  rig.Out8(port::kCommand, 0xE1);
  // Word 0 is 4081h. Its low byte 81h gives medium 10 and ROM 01; bit 4, full duplex, is not in
  // that byte and comes from the high byte.
  EXPECT_EQ(rig.In8(port::kMediumConfig), 0x91) << "power-up: medium 10, full duplex, ROM 01";
  EepromDriver chip(rig);
  chip.Enter();
  chip.WriteWord(0, 0x0082);
  // 40h starts the auto-load. It takes some time, and the mode bits then fall back to zero by
  // themselves, as the last line checks.
  chip.Set(0x40);
  EXPECT_EQ(rig.In8(port::kMediumConfig) & 0xC0, 0x80) << "not before the load has run";
  rig.Wait(3 * kTick);
  EXPECT_EQ(rig.In8(port::kMediumConfig), 0x82);
  EXPECT_EQ(rig.In8(port::kEepromCommand) & 0xC0, 0x00) << "back to normal operation";
}

TEST(AutoLoad, ReloadsTheStationAddressPromToo) {
  BoardRig rig(kBoard);
  EepromDriver chip(rig);
  chip.Enter();
  // Word 1 holds the first two bytes of the station address, AAh in the low half and BBh in the
  // high half.
  chip.WriteWord(1, 0xBBAA);
  chip.Set(0x40);
  rig.Wait(3 * kTick);
  rig.Out8(port::kCommand, 0x21);
  // Word-wide remote DMA from address 0, where the PROM lies. Address and count must be set before
  // 0Ah starts the read. The PROM shows each byte twice in a word, so four bytes give AAAAh and
  // BBBBh.
  rig.Out8(port::kDcr, 0x49);
  rig.Out16(port::kRsar0, 0x0000);
  rig.Out16(port::kRbcr0, 4);
  rig.Out8(port::kCommand, 0x0A);
  EXPECT_EQ(rig.In16(port::kData), 0xAAAA);
  EXPECT_EQ(rig.In16(port::kData), 0xBBBB);
}

TEST(AutoLoad, MediumRegisterWriteIsKeptUntilTheNextLoad) {
  BoardRig rig(kBoard);
  rig.Out8(port::kCommand, 0xE1);
  rig.Out8(port::kMediumConfig, 0xC0);
  EXPECT_EQ(rig.In8(port::kMediumConfig), 0xC1) << "boot ROM bits are read-only";
  EepromDriver chip(rig);
  // No Enter is needed here, as page 3 is already selected by the E1h above.
  chip.Set(0x40);
  rig.Wait(vpc::kMillisecond);
  EXPECT_EQ(rig.In8(port::kMediumConfig), 0x91);
}

// Data out floats high without a chip, so the bit after the address reads 1 instead of the dummy
// 0, and ReadWord returns no value.
TEST(EepromFaults, AbsentChipFailsTheDummyBitCheck) {
  BoardRig rig(R"({"faults": {"eeprom": "absent"}})");
  EepromDriver chip(rig);
  chip.Enter();
  EXPECT_EQ(chip.ReadWord(0), std::nullopt);
}

// Here the dummy check passes, since a stuck 0 looks just like it. Only the word value and the
// ready signal, which is a 1, give the fault away.
TEST(EepromFaults, DataOutStuckLowReadsZeroWordsAndNeverLooksReady) {
  BoardRig rig(R"({"faults": {"eeprom": "do_low"}})");
  EepromDriver chip(rig);
  chip.Enter();
  EXPECT_EQ(chip.ReadWord(1), 0x0000);
  const auto t = chip.WriteWord(8, 0x5A5A);
  EXPECT_FALSE(t.writeReady);
  EXPECT_EQ(chip.ReadWord(8), 0x0000);
}

TEST(EepromFaults, NoWriteRunsTheCycleButKeepsTheCells) {
  BoardRig rig(R"({"eeprom": [0, 1, 2, 3, 4, 5, 6, 7, 8], "faults": {"eeprom": "no_write"}})");
  EepromDriver chip(rig);
  chip.Enter();
  const auto t = chip.WriteWord(8, 0x5A5A);
  EXPECT_TRUE(t.writeReady);
  EXPECT_GT(t.writeBusy, vpc::kMillisecond);
  // Word 8 starts as 8, so a kept cell differs both from the written value and from an erased one.
  // The timing looks healthy; only reading back shows the fault.
  EXPECT_EQ(chip.ReadWord(8), 8);
  EXPECT_EQ(rig.store().saves, 0);
}

struct EepromTestCase {
  const char* name;
  const char* eepromFault;  // empty: a healthy chip
  bool passes;
};

class WholeEepromTest : public ::testing::TestWithParam<EepromTestCase> {};

TEST_P(WholeEepromTest, PassesOnlyOnAHealthyChipAndRestoresWordsZeroToSeven) {
  std::string entry = R"({"eeprom": ["0x4081", 1, 2, 3, 4, 5, 6, 7, 8, 9])";
  // Tests for an empty string by its first character, and then adds no faults key at all.
  if (*GetParam().eepromFault) {
    entry += std::string(R"(, "faults": {"eeprom": ")") + GetParam().eepromFault + "\"}";
  }
  BoardRig rig(entry + "}");
  EXPECT_EQ(EepromTest(rig), GetParam().passes);
  // The test leaves its pattern A5A5h in the words from 8 up and restores only 0 to 7, so 8 and 63
  // check the two ends of the overwritten range.
  if (GetParam().passes) {
    EepromDriver chip(rig);
    chip.Enter();
    EXPECT_EQ(chip.ReadWord(0), 0x4081);
    EXPECT_EQ(chip.ReadWord(7), 7);
    EXPECT_EQ(chip.ReadWord(8), 0xA5A5);
    EXPECT_EQ(chip.ReadWord(63), 0xA5A5);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Chips, WholeEepromTest,
    // A chip with data out stuck low never looks ready, so each of its
    // writes waits out the whole poll limit; its single-word test above
    // shows that case.
    ::testing::Values(EepromTestCase{"healthy", "", true}, EepromTestCase{"absent", "absent", false},
                      EepromTestCase{"no_write", "no_write", false}),
    [](const ::testing::TestParamInfo<EepromTestCase>& param) {
      return std::string(param.param.name);
    });

TEST(EepromFaults, AbsentChipLoadsAllOnesAtPowerUp) {
  BoardRig rig(R"({"faults": {"eeprom": "absent"}})");
  rig.Out8(port::kCommand, 0xE1);
  // All ones load as D3h, binary 1101 0011: bits 2, 3 and 5 read 0 even so.
  EXPECT_EQ(rig.In8(port::kMediumConfig), 0xD3);
}

}  // namespace
}  // namespace board_test
