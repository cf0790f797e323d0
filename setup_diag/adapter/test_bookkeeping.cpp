/*
 * Adds an outcome to the caller's counter and redraws just that one, leaving the other column as
 * it was.
 */
#include "setup_diag/adapter/test_bookkeeping.h"

#include "setup_diag/adapter/onboard_tests.h"
#include "setup_diag/adapter/screen_cells.h"

void RecordOutcome(bool passed, uint32_t& passCount, uint32_t& failCount,
                   uint8_t row) {
  if (passed) {
    ++passCount;
    PutCount(row, kPassColumn, passCount);
  } else {
    ++failCount;
    PutCount(row, kFailColumn, failCount);
  }
}
