/*
 * Drives the on-board tests in one of two ways: cycles until a key is waiting, or a fixed batch
 * whose counters are handed back as bytes. Both store the I/O base and stop the controller before
 * the first cycle, and stop it again after the last. Results travel through the shared counters in
 * adapterLayer, not through return values.
 */
#include "setup_diag/adapter/onboard_diagnostics.h"

#include "platform/platform.h"
#include "setup_diag/adapter/adapter_layer_state.h"
#include "setup_diag/adapter/adapter_registers.h"
#include "setup_diag/adapter/onboard_tests.h"
#include "setup_diag/adapter/register_interface.h"
#include "setup_diag/adapter/screen_cells.h"

using namespace adapter_regs;

namespace {

constexpr int kBatchCycles = 255;

// Column headings over the counters, on the row above the five test lines.
constexpr uint8_t kHeadingRow = 12;
constexpr uint8_t kPassHeadingColumn = 42;
constexpr uint8_t kPassHeadingAttribute = 0x2F;
constexpr uint8_t kFailHeadingColumn = 58;
constexpr uint8_t kFailHeadingAttribute = 0x4F;

void StartOnboardRun(uint16_t ioBase) {
  adapterLayer.ioBase = ioBase;
  WriteRegister(kCr, kCrStopped);
  SelectTextScreen();
  PutText(kHeadingRow, kPassHeadingColumn, kPassHeadingAttribute,
          " Pass Count $");
  PutText(kHeadingRow, kFailHeadingColumn, kFailHeadingAttribute,
          " Fail Count $");
}

}  // namespace

// The ring layout comes first because InitAdapter loads CURR from it. InitAdapter follows the
// reset test, so the later tests start from a freshly programmed controller.
void RunTestCycle() {
  ApplyRingLayout();
  ResetTest();
  InitAdapter();
  RegisterTest();
  LoopbackTest();
  CableTest();
  RamTest();
}

void RunOnboardDiagnostics(uint16_t ioBase, uint8_t clearFlag) {
  // With a zero flag the counts of an earlier run go on rising.
  if (clearFlag != 0) adapterLayer.counters = {};
  StartOnboardRun(ioBase);
  do {
    RunTestCycle();
  } while (!platform::GetKeyboard().KeyAvailable(nullptr));
  WriteRegister(kCr, kCrStopped);
}

void RunOnboardBatch(uint16_t ioBase, TestResultBytes* results) {
  adapterLayer.counters = {};
  StartOnboardRun(ioBase);
  for (int cycle = 0; cycle < kBatchCycles; ++cycle) RunTestCycle();
  WriteRegister(kCr, kCrStopped);
  const TestCounters& c = adapterLayer.counters;
  const uint32_t counts[10] = {c.resetPass,    c.resetFail,    c.registerPass,
                               c.registerFail, c.loopbackPass, c.loopbackFail,
                               c.cablePass,    c.cableFail,    c.ramPass,
                               c.ramFail};
  for (int i = 0; i < 10; ++i) {
    // A test that records one outcome per cycle reaches at most 255, so the low byte still holds
    // its whole count.
    results->counts[i] = static_cast<uint8_t>(counts[i] & 0xFF);
  }
}
