// Assertions on dumped screens shared by the screen tests.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>

#include "tests/support/program_run.h"

namespace testing_support {

// Attribute of every cell of a row segment.
inline ::testing::AssertionResult AttrsAre(const ScreenDump& s, int row, int left, int right,
                                           uint8_t attribute) {
  for (int column = left; column <= right; ++column) {
    if (s.Attr(row, column) != attribute) {
      return ::testing::AssertionFailure() << "cell " << row << "," << column << " has "
                                           << std::hex << int(s.Attr(row, column));
    }
  }
  return ::testing::AssertionSuccess();
}

}  // namespace testing_support
