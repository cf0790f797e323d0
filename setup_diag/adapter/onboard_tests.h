// The five on-board tests and the loopback transmission they share. Each test
// adds to its own counters in adapterLayer.counters and writes the changed
// counter into its screen cell.
#pragma once
#include <cstdint>

// One test cycle: ring layout, reset test, initialisation, then the register,
// loopback, cable and RAM tests.
void RunTestCycle();

void ResetTest();
void RegisterTest();
void LoopbackTest();
void CableTest();
void RamTest();

// One transmission with adapterLayer.loopback's choices; sets its timedOut
// and fifoMismatch and returns fifoMismatch.
bool LoopbackTransmit();

// Screen cells of the counters.
constexpr uint8_t kResetRow = 13;
constexpr uint8_t kRegisterRow = 14;
constexpr uint8_t kLoopbackRow = 15;
constexpr uint8_t kCableRow = 16;
constexpr uint8_t kRamRow = 17;
constexpr uint8_t kPassColumn = 52;
constexpr uint8_t kFailColumn = 68;
