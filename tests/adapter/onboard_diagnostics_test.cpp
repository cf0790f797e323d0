/*
 * Runs the on-board adapter tests against an emulated machine whose JSON keys describe the board,
 * including the faults to plant in it. A test boots that machine, runs either the whole
 * diagnostics or one adapter test, then checks the pass and fail counts, the text screen and the
 * controller's registers. Results travel through the global adapterLayer, which the code under
 * test fills and Counts() flattens for comparison with what CountsOf() builds. A run of
 * RunOnboardDiagnostics ends once a key is waiting, so a key must be pressed beforehand or
 * scheduled.
 */
#include "setup_diag/adapter/onboard_diagnostics.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>

#include "setup_diag/adapter/adapter_layer_state.h"
#include "setup_diag/adapter/onboard_tests.h"
#include "setup_diag/adapter/register_interface.h"
#include "tests/adapter/adapter_machine.h"

namespace {

using adapter_test::kIoBase;
using adapter_test::OneBoardMachine;

// What one test did in one cycle.
enum Outcome { kPass, kFail, kSkipped };

// Pass and fail counts, in the order of the tests.
std::array<uint32_t, 10> Counts() {
  // The order must match CountsOf: the pass count of test n sits at index 2n and its fail count at
  // 2n + 1.
  const TestCounters& c = adapterLayer.counters;
  return {c.resetPass,    c.resetFail,    c.registerPass, c.registerFail,
          c.loopbackPass, c.loopbackFail, c.cablePass,    c.cableFail,
          c.ramPass,      c.ramFail};
}

// Builds the expected counts for a run in which each test had the same outcome in every cycle.
// With kFail for the cable test (index 3) and one cycle, counts[7] becomes 1 and counts[6] stays
// 0. A skipped test matches neither condition, so both of its counts stay 0.
std::array<uint32_t, 10> CountsOf(const std::array<Outcome, 5>& outcomes,
                                  uint32_t cycles) {
  std::array<uint32_t, 10> counts = {};
  for (int test = 0; test < 5; ++test) {
    if (outcomes[test] == kPass) counts[2 * test] = cycles;
    if (outcomes[test] == kFail) counts[2 * test + 1] = cycles;
  }
  return counts;
}

class OnboardDiagnosticsTest : public adapter_test::MachineFixture {
 protected:
  // Leaves a key in the BIOS buffer, so that a call runs exactly one cycle.
  void KeyWaiting() {
    machine_->PressKey(' ', 0x39);
    ASSERT_TRUE(platform::GetKeyboard().KeyAvailable(nullptr));
  }
  // The zeros and dashes the diagnostics window shows before the tests run.
  void DrawEmptyCells() {
    for (int row = kResetRow; row <= kRamRow; ++row) {
      // The cable row starts with dashes so that a skipped cable test can be told from one that
      // wrote a zero.
      const std::string cell = row == kCableRow ? "-" : "0";
      PutScreenText(row, kPassColumn, cell);
      PutScreenText(row, kFailColumn, cell);
    }
  }
};

TEST_F(OnboardDiagnosticsTest, HealthyBoardPassesEveryTestAndLeavesTheKey) {
  Boot(OneBoardMachine());
  KeyWaiting();
  RunOnboardDiagnostics(kIoBase, 1);
  EXPECT_EQ(Counts(), CountsOf({kPass, kPass, kPass, kPass, kPass}, 1));
  EXPECT_EQ(In8(0x00), 0x21);
  // The run only looks at the key and must not consume it; the caller still finds it in the
  // buffer.
  uint16_t key = 0;
  ASSERT_TRUE(platform::GetKeyboard().KeyAvailable(&key));
  EXPECT_EQ(key & 0xFF, ' ');
}

TEST_F(OnboardDiagnosticsTest, CyclesGoOnUntilAKeyArrives) {
  Boot(OneBoardMachine());
  // A key pressed a quarter of a second into the run: several cycles.
  machine_->GetClock().Schedule(250 * vpc::kMillisecond,
                                [this] { machine_->PressKey(0x1B, 0x01); });
  RunOnboardDiagnostics(kIoBase, 1);
  // How many cycles fit before the key depends on emulated time, so the reset count serves as the
  // reference for the other tests.
  const uint32_t cycles = adapterLayer.counters.resetPass;
  EXPECT_GT(cycles, 1u);
  EXPECT_EQ(Counts(), CountsOf({kPass, kPass, kPass, kPass, kPass}, cycles));
  const std::string digits = std::to_string(cycles);
  // The count is right-aligned over columns 43 to 52: 12 cycles would show as eight spaces and
  // "12".
  EXPECT_EQ(ScreenText(kRamRow, 43, 10),
            std::string(10 - digits.size(), ' ') + digits);
  uint16_t key = 0;
  ASSERT_TRUE(platform::GetKeyboard().KeyAvailable(&key));
  EXPECT_EQ(key & 0xFF, 0x1B);
}

TEST_F(OnboardDiagnosticsTest, CountsAccumulateUntilACallClearsThem) {
  Boot(OneBoardMachine());
  KeyWaiting();
  RunOnboardDiagnostics(kIoBase, 1);
  // The key from KeyWaiting is still in the buffer, so each of these calls runs one cycle. A
  // second argument of 0 keeps the earlier counts, giving 1 + 1 = 2; the 1 in the next call clears
  // them first.
  RunOnboardDiagnostics(kIoBase, 0);
  EXPECT_EQ(Counts(), CountsOf({kPass, kPass, kPass, kPass, kPass}, 2));
  RunOnboardDiagnostics(kIoBase, 1);
  EXPECT_EQ(Counts(), CountsOf({kPass, kPass, kPass, kPass, kPass}, 1));
}

TEST_F(OnboardDiagnosticsTest, WritesHeadingsAndCountsIntoTheWindowCells) {
  Boot(OneBoardMachine("\"cable\": \"none\""));
  DrawEmptyCells();
  KeyWaiting();
  RunOnboardDiagnostics(kIoBase, 1);
  EXPECT_EQ(ScreenText(12, 42, 12), " Pass Count ");
  EXPECT_EQ(ScreenAttr(12, 42), 0x2F);
  EXPECT_EQ(ScreenText(12, 58, 12), " Fail Count ");
  // Column 69 is the heading's last cell (58 + 12 - 1), so the colour is checked at its far end.
  EXPECT_EQ(ScreenAttr(12, 69), 0x4F);
  for (int row : {kResetRow, kRegisterRow, kLoopbackRow, kRamRow}) {
    EXPECT_EQ(ScreenText(row, 43, 10), "         1") << row;
    EXPECT_EQ(ScreenAttr(row, 52), 0x0F) << row;
    EXPECT_EQ(ScreenText(row, kFailColumn, 1), "0") << row;  // not rewritten
  }
  // The cable test writes both of its counters whatever the outcome.
  EXPECT_EQ(ScreenText(kCableRow, 43, 10), "         0");
  EXPECT_EQ(ScreenText(kCableRow, 59, 10), "         1");
}

struct FaultCase {
  const char* name;
  // A JSON fragment merged into the board's description; an empty one leaves the board healthy.
  const char* boardKeys;
  std::array<Outcome, 5> outcomes;  // reset, registers, loopback, cable, RAM
};

class FaultLabTest : public OnboardDiagnosticsTest,
                     public ::testing::WithParamInterface<FaultCase> {};

TEST_P(FaultLabTest, ExactlyTheFittingTestFails) {
  Boot(OneBoardMachine(GetParam().boardKeys));
  DrawEmptyCells();
  KeyWaiting();
  RunOnboardDiagnostics(kIoBase, 1);
  EXPECT_EQ(Counts(), CountsOf(GetParam().outcomes, 1));
  EXPECT_EQ(In8(0x00), 0x21);
  // Zero counts alone would not show that the window was left alone, so the dashes drawn
  // beforehand must still be there.
  if (GetParam().outcomes[3] == kSkipped) {
    EXPECT_EQ(ScreenText(kCableRow, kPassColumn, 1), "-");
    EXPECT_EQ(ScreenText(kCableRow, kFailColumn, 1), "-");
  }
}

// Most faults trip a single test, but a bad RAM bit at 4011h lies in the transmit buffer starting
// at page 40h, so both loopback and RAM fail. At 7F00h, in the last ring page, only the RAM test
// meets it.
INSTANTIATE_TEST_SUITE_P(
    Faults, FaultLabTest,
    ::testing::Values(
        FaultCase{"healthy", "", {kPass, kPass, kPass, kPass, kPass}},
        FaultCase{"reset_never", "\"faults\": {\"reset\": \"never\"}",
                  {kFail, kPass, kPass, kPass, kPass}},
        FaultCase{"stuck_bit_page1",
                  "\"faults\": {\"stuck_bit\": "
                  "{\"page\": 1, \"offset\": 12, \"mask\": 128}}",
                  {kPass, kFail, kPass, kPass, kPass}},
        FaultCase{"crc_broken", "\"faults\": {\"crc\": \"broken\"}",
                  {kPass, kPass, kFail, kPass, kPass}},
        FaultCase{"address_filter_broken",
                  "\"faults\": {\"address_filter\": \"broken\"}",
                  {kPass, kPass, kFail, kPass, kPass}},
        // A byte the loopback frame sends (the odd byte of a word).
        FaultCase{"ram_bit_in_frame",
                  "\"faults\": {\"ram_bit\": "
                  "{\"address\": \"0x4011\", \"mask\": \"0x10\"}}",
                  {kPass, kPass, kFail, kPass, kFail}},
        FaultCase{"ram_bit_elsewhere",
                  "\"faults\": {\"ram_bit\": "
                  "{\"address\": \"0x7F00\", \"mask\": 1}}",
                  {kPass, kPass, kPass, kPass, kFail}},
        FaultCase{"cable_none", "\"cable\": \"none\"",
                  {kPass, kPass, kPass, kFail, kPass}},
        FaultCase{"cable_collisions", "\"cable\": \"collisions\"",
                  {kPass, kPass, kPass, kFail, kPass}},
        FaultCase{"link_test_disabled", "\"eeprom\": [\"0x0040\"]",
                  {kPass, kPass, kPass, kSkipped, kPass}}),
    [](const ::testing::TestParamInfo<FaultCase>& param) {
      return std::string(param.param.name);
    });

TEST_F(OnboardDiagnosticsTest, RegisterFailureInFirstPatternSkipsTheSecond) {
  // PAR0 bit 1 reads 0: 5Ah (bit 1 set) already fails.
  Boot(OneBoardMachine(
      "\"faults\": {\"stuck_bit\": {\"page\": 1, \"offset\": 1, \"mask\": 2}}"));
  // RegisterTest is called directly here, so the test itself must set the I/O base, clear the
  // counts and prepare the ring and controller.
  adapterLayer.ioBase = kIoBase;
  adapterLayer.counters = {};
  ApplyRingLayout();
  InitAdapter();
  RegisterTest();
  EXPECT_EQ(adapterLayer.counters.registerFail, 1u);
  EXPECT_EQ(In8(0x00), 0x21);
  EXPECT_EQ(In8(0x03), 0x5A);  // BNRY still holds the first pattern
}

// 5Ah has bit 0 clear, so the stuck bit does not show; A5h has it set and reads back as A4h. BNRY
// holding A5h proves that the second pattern was reached.
TEST_F(OnboardDiagnosticsTest, RegisterFailureInSecondPatternFails) {
  // MAR7 bit 0 reads 0: 5Ah passes, A5h fails.
  Boot(OneBoardMachine(
      "\"faults\": {\"stuck_bit\": {\"page\": 1, \"offset\": 15, \"mask\": 1}}"));
  adapterLayer.ioBase = kIoBase;
  adapterLayer.counters = {};
  ApplyRingLayout();
  InitAdapter();
  RegisterTest();
  EXPECT_EQ(adapterLayer.counters.registerFail, 1u);
  EXPECT_EQ(In8(0x03), 0xA5);
}

TEST_F(OnboardDiagnosticsTest, LoopbackTestHandsItsLastChoicesToTheCableTest) {
  Boot(OneBoardMachine());
  adapterLayer.ioBase = kIoBase;
  ApplyRingLayout();
  ASSERT_TRUE(ResetAdapter());
  InitAdapter();
  LoopbackTest();
  EXPECT_FALSE(adapterLayer.loopback.useTestAddress);
  EXPECT_FALSE(adapterLayer.loopback.addTrailer);
  EXPECT_FALSE(adapterLayer.loopback.timedOut);
}

TEST_F(OnboardDiagnosticsTest, LoopbackTestStopsAtTheFirstFailingStep) {
  // A wrong CRC generator already shows in the FIFO of the first step.
  Boot(OneBoardMachine("\"faults\": {\"crc\": \"broken\"}"));
  adapterLayer.ioBase = kIoBase;
  adapterLayer.counters = {};
  ApplyRingLayout();
  ASSERT_TRUE(ResetAdapter());
  InitAdapter();
  LoopbackTest();
  EXPECT_EQ(adapterLayer.counters.loopbackFail, 1u);
  // These settings are those of the step that failed. A run through all steps ends with
  // useTestAddress false, so true here shows that the later steps never ran.
  EXPECT_TRUE(adapterLayer.loopback.useTestAddress);
  EXPECT_FALSE(adapterLayer.loopback.addTrailer);
  EXPECT_EQ(adapterLayer.loopback.dataConfig, 0x41);
  EXPECT_EQ(adapterLayer.loopback.transmitConfig, 0x02);
  EXPECT_TRUE(adapterLayer.loopback.fifoMismatch);
  // The failure comes from the FIFO comparison, not from a transmission that did not finish.
  EXPECT_FALSE(adapterLayer.loopback.timedOut);
}

TEST_F(OnboardDiagnosticsTest, CableTestPutsTheMediumRegisterBack) {
  Boot(OneBoardMachine("\"eeprom\": [\"0x00C0\"]"));
  const uint8_t before = MediumRegister();
  // Both top bits must be set beforehand, or a cable test that left them cleared would go
  // unnoticed.
  EXPECT_EQ(before & 0xC0, 0xC0);
  KeyWaiting();
  RunOnboardDiagnostics(kIoBase, 1);
  EXPECT_EQ(MediumRegister(), before);
}

TEST_F(OnboardDiagnosticsTest, BatchRunsExactly255CyclesAndReportsLowBytes) {
  Boot(OneBoardMachine("\"cable\": \"none\""));
  KeyWaiting();  // the batch does not look at the keyboard
  // A stale count shows whether the batch clears the counters: without that, resetPass would end
  // at 1255 and its low byte would be 231.
  adapterLayer.counters.resetPass = 1000;
  TestResultBytes results = {};
  RunOnboardBatch(kIoBase, &results);
  // Pass and fail alternate in the same test order as Counts(). With no cable, the cable pair is 0
  // and 255, and 255 is the largest count a byte can hold.
  const uint8_t expected[10] = {255, 0, 255, 0, 255, 0, 0, 255, 255, 0};
  for (int i = 0; i < 10; ++i) EXPECT_EQ(results.counts[i], expected[i]) << i;
  EXPECT_EQ(adapterLayer.counters.resetPass, 255u);
  EXPECT_EQ(In8(0x00), 0x21);
}

}  // namespace
