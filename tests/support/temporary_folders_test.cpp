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
  const std::string test = c.fail.substr(c.fail.find('.') + 1);
  const std::string suite = c.fail.substr(0, c.fail.find('.'));
  EXPECT_NE(output.find(c.fail + " left its temporary files in " + programs[0] + "/" + suite + "/" + test + "\n"),
            std::string::npos)
      << output;
}

INSTANTIATE_TEST_SUITE_P(
    Runs, TemporaryFoldersOfAProbe,
    ::testing::Values(ProbeCase{"AllPass", "", {}},
                      ProbeCase{"PlainTestFails", "Probe.Fails", {"Probe/Fails/locked/inside", "Probe/Fails/test-file"}},
                      ProbeCase{"TestOfASuiteFails",
                                "Shared.Second",
                                {"Shared/Second/locked/inside", "Shared/Second/test-file", "Shared/locked/inside",
                                 "Shared/suite-file"}}),
    [](const ::testing::TestParamInfo<ProbeCase>& param) { return param.param.name; });

TEST(TemporaryFolders, NamesAreSingleFileNames) {
  EXPECT_EQ(FolderName("Runs/Suite"), "Runs_Suite");
  EXPECT_EQ(FolderName("Name/0 with blanks"), "Name_0_with_blanks");
  EXPECT_EQ(FolderName(".."), "_..");
  EXPECT_EQ(FolderName(""), "_");
  EXPECT_EQ(FolderName(std::string(300, 'x')).size(), 120u);
}

TEST(TemporaryFolders, EveryTestHasATemporaryFolderOfItsOwn) {
  const char* folder = std::getenv("TMPDIR");
  ASSERT_NE(folder, nullptr);
  EXPECT_EQ(fs::path(folder).filename(), "EveryTestHasATemporaryFolderOfItsOwn");
  EXPECT_EQ(fs::path(folder).parent_path().filename(), "TemporaryFolders");
  EXPECT_TRUE(fs::is_directory(folder));
}

}  // namespace
}  // namespace testing_support
