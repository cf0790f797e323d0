/*
 * Keeps a stack of nested folders in step with GoogleTest's events, with TMPDIR naming the
 * innermost. Enter pushes a folder as a suite or test starts, and Leave pops it at the matching
 * end, removing it unless something in it failed. A suite or program counts as failed when one of
 * its tests does, so the folders around a kept one stay too. The TMPDIR found at the start is put
 * back last.
 */
#include "tests/support/temporary_folders.h"

#include "tests/support/short_folders.h"

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

namespace testing_support {
namespace fs = std::filesystem;

void RemoveTree(const std::string& path) {
  std::error_code ignored;
  // A read-only folder would keep what is in it.
  for (auto it = fs::recursive_directory_iterator(path, ignored); it != fs::recursive_directory_iterator();
       it.increment(ignored)) {
    // Setting permissions follows links, so links are skipped, or a target outside the tree would
    // change. A folder is opened up here before the increment goes down into it.
    if (!it->is_symlink(ignored)) {
      fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    }
  }
  fs::remove_all(path, ignored);
}

void TemporaryFolders::Enter(const std::string& name) {
  std::string folder = folders_.back() + "/" + name;
  std::error_code e;
  fs::create_directories(folder, e);
  folders_.push_back(folder);
  setenv("TMPDIR", folder.c_str(), 1);
  EnterShortFolderLevel();
}

void TemporaryFolders::Leave(bool failed, const std::string& what) {
  LeaveShortFolderLevel(failed && !what.empty());
  // A failure with an empty `what` keeps the folder silently, as when only a test inside failed
  // and has already named its own.
  if (failed && !what.empty()) {
    std::printf("[   KEPT   ] %s left its temporary files in %s\n", what.c_str(), folders_.back().c_str());
    std::fflush(stdout);
  } else if (!failed) {
    RemoveTree(folders_.back());
  }
  folders_.pop_back();
  if (!folders_.empty()) setenv("TMPDIR", folders_.back().c_str(), 1);
}

void TemporaryFolders::OnTestProgramStart(const ::testing::UnitTest&) {
  const char* outside = std::getenv("TMPDIR");
  hadOutside_ = outside != nullptr;
  outside_ = hadOutside_ ? outside : "";
  std::string pattern = (outside_.empty() ? std::string("/tmp") : outside_) + "/parvo-tests-XXXXXX";
  // On success mkdtemp writes the chosen name over the X's, so pattern is then the real path.
  if (mkdtemp(pattern.data()) == nullptr) {
    std::perror(("the tests' temporary folder " + pattern).c_str());
    std::exit(1);
  }
  folders_ = {pattern};
  setenv("TMPDIR", pattern.c_str(), 1);
}

void TemporaryFolders::OnTestSuiteStart(const ::testing::TestSuite&) {
  // Numbers restart in each suite: the second suite's first test gets s2/t1.
  tests_ = 0;
  Enter("s" + std::to_string(++suites_));
}

void TemporaryFolders::OnTestStart(const ::testing::TestInfo&) { Enter("t" + std::to_string(++tests_)); }

void TemporaryFolders::OnTestEnd(const ::testing::TestInfo& test) {
  Leave(test.result()->Failed(), std::string(test.test_suite_name()) + "." + test.name());
}

void TemporaryFolders::OnTestSuiteEnd(const ::testing::TestSuite& suite) {
  // A failed test keeps the suite's folder, which holds its own; the suite
  // speaks only of what failed outside its tests (SetUpTestSuite).
  Leave(suite.Failed(), suite.ad_hoc_test_result().Failed() ? std::string("the test suite ") + suite.name() : "");
}

void TemporaryFolders::OnTestProgramEnd(const ::testing::UnitTest& unit) {
  if (folders_.empty()) return;
  Leave(unit.Failed(), unit.ad_hoc_test_result().Failed() ? "the test program" : "");
  if (hadOutside_) {
    setenv("TMPDIR", outside_.c_str(), 1);
  } else {
    unsetenv("TMPDIR");
  }
}

}  // namespace testing_support
