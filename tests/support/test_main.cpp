// The main of every test program: GoogleTest and GoogleMock, and the
// temporary folders of the tests, removed when a test passes.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/support/temporary_folders.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleMock(&argc, argv);
  ::testing::UnitTest::GetInstance()->listeners().Append(new testing_support::TemporaryFolders);
  return RUN_ALL_TESTS();
}
