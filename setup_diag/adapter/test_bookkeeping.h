// How an on-board test records its outcome: one more on its pass or fail
// counter, and that counter written into the test's screen cell.
#pragma once
#include <cstdint>

void RecordOutcome(bool passed, uint32_t& passCount, uint32_t& failCount,
                   uint8_t row);
