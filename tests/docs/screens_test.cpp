// scripts/screenshots, run with the programs under test, makes exactly the
// pictures of docs/screens/ (pixel for pixel, the same set) and exactly
// docs/screens.md.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include "host/screen/png_file.h"
#include "tests/support/program_run.h"

namespace {

namespace fs = std::filesystem;

// Collects bare file names rather than paths, so that the sets of two different folders can be
// compared directly. Subfolders are not entered, and a folder that is missing throws, which fails
// the test.
std::set<std::string> Pictures(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (entry.path().extension() == ".png") names.insert(entry.path().filename().string());
  }
  return names;
}

TEST(Screenshots, ReproduceTheGalleryExactly) {
  const std::string source = testing_support::SourceDir();
  const std::string made = testing_support::MakeTempDir("screens");
  // The gallery is written next to its pictures folder, as docs/screens.md
  // is next to docs/screens/.
  const std::string command = "'" + source + "/scripts/screenshots' --bin '" +
                              testing_support::BinDir() + "' --out '" + made + "/screens' --gallery '" +
                              made + "/screens.md' > '" + made + "/log' 2>&1";
  // Both output streams of the script go to the log, so its text is the only account of why a run
  // failed.
  ASSERT_EQ(std::system(command.c_str()), 0) << testing_support::ReadFile(made + "/log");

  EXPECT_EQ(testing_support::ReadFile(made + "/screens.md"),
            testing_support::ReadFile(source + "/docs/screens.md"))
      << "docs/screens.md is not what scripts/screenshots writes: run it";
  const std::set<std::string> kept = Pictures(source + "/docs/screens");
  const std::set<std::string> fresh = Pictures(made + "/screens");
  EXPECT_EQ(fresh, kept) << "docs/screens/ does not hold the table's pictures: run scripts/screenshots";
  for (const std::string& name : fresh) {
    // A picture without a kept counterpart has already failed the comparison of the sets, which
    // does not stop the test. Reading it here would only end the loop early and hide differences
    // in the pictures after it.
    if (!kept.count(name)) continue;
    host::Picture want;
    host::Picture got;
    std::string problem;
    ASSERT_TRUE(host::ReadPng(source + "/docs/screens/" + name, &want, &problem)) << problem;
    ASSERT_TRUE(host::ReadPng(made + "/screens/" + name, &got, &problem)) << problem;
    // The size is checked against fixed numbers as well, because a made and a kept picture that
    // were both wrong in the same way would still equal each other.
    EXPECT_EQ(got.width, 720) << name;
    EXPECT_EQ(got.height, 400) << name;
    EXPECT_TRUE(got.width == want.width && got.height == want.height && got.pixels == want.pixels)
        << name << " differs from docs/screens/" << name;
  }
}

}  // namespace
