// A test program for tests/support/temporary_folders_test.cpp: each test
// leaves a file and a read-only folder in its TMPDIR, and fails when
// PARVO_PROBE_FAIL names it (SUITE.NAME).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace {

void LeaveFiles(const std::string& name) {
  const std::string folder = std::getenv("TMPDIR");
  std::ofstream(folder + "/" + name) << "left behind\n";
  const std::string locked = folder + "/locked";
  ::mkdir(locked.c_str(), 0700);
  std::ofstream(locked + "/inside") << "left behind\n";
  ::chmod(locked.c_str(), 0500);
}

void FailIfNamed() {
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  const char* fail = std::getenv("PARVO_PROBE_FAIL");
  const std::string name = std::string(test->test_suite_name()) + "." + test->name();
  if (fail != nullptr && name == fail) FAIL() << "asked to fail";
}

class Shared : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { LeaveFiles("suite-file"); }
};

TEST(Probe, Passes) {
  LeaveFiles("test-file");
  FailIfNamed();
}

TEST(Probe, Fails) {
  LeaveFiles("test-file");
  FailIfNamed();
}

TEST_F(Shared, First) {
  LeaveFiles("test-file");
  FailIfNamed();
}

TEST_F(Shared, Second) {
  LeaveFiles("test-file");
  FailIfNamed();
}

}  // namespace
