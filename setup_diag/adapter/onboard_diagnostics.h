// The on-board diagnostics as the front end calls them: test cycles of the
// five tests (reset, registers, loopback, cable, RAM), each writing its pass
// and fail counts into rows 13-17 of the on-board diagnostics window.
#pragma once
#include <cstdint>

// The low bytes of the ten test counters (pass before fail, in test order),
// as the test log reports them.
struct TestResultBytes {
  uint8_t counts[10];
};

// Runs cycles until a keystroke is waiting (at least one); the key is left in
// the BIOS buffer. A non-zero clearFlag zeroes the counters first.
void RunOnboardDiagnostics(uint16_t ioBase, uint8_t clearFlag);
// Zeroes the counters, runs exactly 255 cycles without looking at the
// keyboard and hands back the low bytes of the counters.
void RunOnboardBatch(uint16_t ioBase, TestResultBytes* results);
