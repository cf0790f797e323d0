// The five on-board tests and the loopback transmission they share. Each test
// adds to its own counters in adapterLayer.counters and writes the changed
// counter into its screen cell.
#pragma once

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
constexpr unsigned char kResetRow = 13;
constexpr unsigned char kRegisterRow = 14;
constexpr unsigned char kLoopbackRow = 15;
constexpr unsigned char kCableRow = 16;
constexpr unsigned char kRamRow = 17;
constexpr unsigned char kPassColumn = 52;
constexpr unsigned char kFailColumn = 68;
