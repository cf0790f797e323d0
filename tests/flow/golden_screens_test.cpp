// Whole screens compared with golden dumps (tests/flow/golden), where the
// entire screen is the clearest statement of what the user must see. Each
// golden dump is painted by the script of the same name beside it from the
// windows' descriptions (docs/parvolin-flow.md), not taken from a run.
#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/flow/screen_run.h"

namespace {

using namespace flow_screens;

ScreenDump Golden(const std::string& name) {
  // In the source tree (PARVO_SOURCE, or the one built from): __FILE__ may
  // be relative to the build folder (ccache's CCACHE_BASEDIR makes it so).
  const std::string folder = testing_support::SourceDir() + "/tests/flow/";
  const auto dumps = testing_support::ParseDumps(
      testing_support::ReadFile(folder + "golden/" + name + ".screen"));
  if (dumps.empty()) {
    ADD_FAILURE() << "no golden screen " << name;
    return {};
  }
  return dumps.front();
}

void ExpectSameScreen(const ScreenDump& actual, const ScreenDump& golden) {
  ASSERT_EQ(actual.rows.size(), golden.rows.size());
  for (size_t row = 0; row < golden.rows.size(); ++row) {
    EXPECT_EQ(actual.Row(static_cast<int>(row)), golden.Row(static_cast<int>(row)))
        << "characters of row " << row;
    EXPECT_EQ(actual.attrs[row], golden.attrs[row]) << "attributes of row " << row;
  }
}

TEST(GoldenScreens, MainMenuOfTheDefaultBoardOverTheDesktop) {
  const RunResult run = RunParvolin(Machine{}, "Space snap:menu Esc Enter");
  ASSERT_EQ(run.exitStatus, 0) << run.standardError;
  ExpectSameScreen(run.Screen("menu"), Golden("main_menu"));
}

}  // namespace
