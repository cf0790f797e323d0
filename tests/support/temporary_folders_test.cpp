#include "tests/support/temporary_folders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/program_run.h"
#include "tests/support/shell.h"

namespace testing_support {
namespace {
namespace fs = std::filesystem;

// What is left under a folder: every file, relative to it, sorted.
std::vector<std::string> FilesUnder(const std::string& folder) {
  std::vector<std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (entry.is_regular_file()) files.push_back(fs::relative(entry.path(), folder).string());
  }
  std::sort(files.begin(), files.end());
  return files;
}

struct ProbeCase {
  std::string name;
  std::string fail;                // the probe test asked to fail, "" for none
  std::string folder;              // its folder in the program's: suite and test by number
  std::vector<std::string> left;   // the files left under the program's folder
};

class TemporaryFoldersOfAProbe : public ::testing::TestWithParam<ProbeCase> {};

// The probe's tests each leave files (one in a read-only folder) in their
// TMPDIR; a run leaves exactly the folders of what failed, and names them.
TEST_P(TemporaryFoldersOfAProbe, AreRemovedUnlessTheirTestFails) {
  const ProbeCase& c = GetParam();
  const std::string outside = MakeTempDir("probe");
  const std::string output =
      Shell("TMPDIR='" + outside + "' PARVO_PROBE_FAIL='" + c.fail + "' '" PARVO_PROBE "' 2>&1; echo status $?");
  EXPECT_NE(output.find(c.fail.empty() ? "status 0" : "status 1"), std::string::npos) << output;

  std::vector<std::string> programs;
  for (const auto& entry : fs::directory_iterator(outside)) programs.push_back(entry.path().string());
  if (c.left.empty()) {
    EXPECT_TRUE(programs.empty()) << output;
    return;
  }
  ASSERT_EQ(programs.size(), 1u) << output;
  EXPECT_EQ(FilesUnder(programs[0]), c.left) << output;
  EXPECT_NE(output.find(c.fail + " left its temporary files in " + programs[0] + "/" + c.folder + "\n"),
            std::string::npos)
      << output;
}

INSTANTIATE_TEST_SUITE_P(
    Runs, TemporaryFoldersOfAProbe,
    ::testing::Values(ProbeCase{"AllPass", "", "", {}},
                      ProbeCase{"PlainTestFails", "Probe.Fails", "s1/t2", {"s1/t2/locked/inside", "s1/t2/test-file"}},
                      ProbeCase{"TestOfASuiteFails",
                                "Shared.Second",
                                "s2/t2",
                                {"s2/locked/inside", "s2/suite-file", "s2/t2/locked/inside", "s2/t2/test-file"}}),
    [](const ::testing::TestParamInfo<ProbeCase>& param) { return param.param.name; });

TEST(TemporaryFolders, EveryTestHasATemporaryFolderOfItsOwn) {
  const char* folder = std::getenv("TMPDIR");
  ASSERT_NE(folder, nullptr);
  EXPECT_EQ(fs::path(folder).filename().string()[0], 't');
  EXPECT_EQ(fs::path(folder).parent_path().filename().string()[0], 's');
  EXPECT_EQ(fs::path(folder).parent_path().parent_path().filename().string().rfind("parvo-tests-", 0), 0u);
  EXPECT_TRUE(fs::is_directory(folder));
  EXPECT_TRUE(fs::is_empty(folder));
}

}  // namespace
}  // namespace testing_support
