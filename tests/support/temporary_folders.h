// Every test runs with TMPDIR naming a folder of its own, so that whatever
// it (or a program it starts) makes there goes when the test passes: the
// suite would otherwise leave hundreds of folders behind per run. A failed
// test keeps its folder and says where it is, for a look at what it left.
//
// The folders nest: one for the test program, in it one per test suite
// (what SetUpTestSuite makes, shared by the suite's tests), in that one
// per test. They are numbered, not named after the tests, to keep paths
// short; sockets go in short folders of their own all the same
// (tests/support/short_folders.h), as TMPDIR itself may be long.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace testing_support {

class TemporaryFolders : public ::testing::EmptyTestEventListener {
 public:
  void OnTestProgramStart(const ::testing::UnitTest& unit) override;
  void OnTestSuiteStart(const ::testing::TestSuite& suite) override;
  void OnTestStart(const ::testing::TestInfo& test) override;
  void OnTestEnd(const ::testing::TestInfo& test) override;
  void OnTestSuiteEnd(const ::testing::TestSuite& suite) override;
  void OnTestProgramEnd(const ::testing::UnitTest& unit) override;

 private:
  // Makes the next folder down and points TMPDIR at it.
  void Enter(const std::string& name);
  // Removes the innermost folder, or keeps it when `failed` (and says so
  // when `what` is not empty), and points TMPDIR at the one around it.
  void Leave(bool failed, const std::string& what);

  std::vector<std::string> folders_;  // outermost first; TMPDIR is the last
  int suites_ = 0;                    // suites begun so far
  int tests_ = 0;                     // tests begun so far in this suite
  std::string outside_;               // TMPDIR as the program found it (may be unset)
  bool hadOutside_ = false;
};

// Removes a tree, even one with read-only files or folders in it.
void RemoveTree(const std::string& path);

}  // namespace testing_support
