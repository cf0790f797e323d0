// Where a program finds its driver disk and examples: beside its installed
// place, and the source tree only when it runs from the build tree.
#include <gtest/gtest.h>

#include <filesystem>

#include "host/session/install_layout.h"
#include "tests/support/program_run.h"

namespace {

namespace fs = std::filesystem;

// The program's folder is usr/bin and not the build's bin, so the relative path is taken from
// there: usr/bin with ../share/parvo gives usr/share/parvo, the ".." already resolved. The test
// makes no data folder, so the answer has to come without one being found on disk.
TEST(InstallLayout, AnInstalledProgramLooksBesideItsOwnFolder) {
  const std::string root = testing_support::MakeTempDir("layout");
  fs::create_directories(root + "/usr/bin");
  fs::create_directories(root + "/build/bin");
  EXPECT_EQ(host::SharedDataFolderFor(root + "/usr/bin", root + "/build/bin", "/src",
                                      "../share/parvo"),
            root + "/usr/share/parvo");
  EXPECT_EQ(host::SharedDataFolderFor(root + "/usr/bin", root + "/build/bin", "/src",
                                      "../lib/parvo/data"),
            root + "/usr/lib/parvo/data");
}

TEST(InstallLayout, TheBuildTreeUsesItsSourceTreeHoweverItIsReached) {
  const std::string root = testing_support::MakeTempDir("layout");
  fs::create_directories(root + "/build/bin");
  // link/bin and build/bin are now one folder with two names. Comparing the paths as text would
  // miss that and give link/share/parvo for the second call.
  fs::create_directory_symlink(root + "/build", root + "/link");
  EXPECT_EQ(host::SharedDataFolderFor(root + "/build/bin", root + "/build/bin", "/src",
                                      "../share/parvo"),
            "/src");
  EXPECT_EQ(host::SharedDataFolderFor(root + "/link/bin", root + "/build/bin", "/src",
                                      "../share/parvo"),
            "/src");
}

}  // namespace
