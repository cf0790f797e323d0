// A virtual PC built inside a test, with drive C in a fresh folder.
#pragma once
#include <memory>
#include <string>

#include "platform/platform.h"
#include "tests/support/program_run.h"
#include "virtual_pc/machine/machine.h"

namespace vpc_test {

// `extraKeys` is spliced into the description object, e.g.
// R"("ticks": 5, "video_mode": 7)".
inline std::unique_ptr<vpc::Machine> MakeMachine(const std::string& extraKeys = "") {
  const std::string folder = testing_support::MakeTempDir("vpc");
  const std::string json = "{\"drives\": {\"C\": \"" + folder + "\"}" +
                           (extraKeys.empty() ? "" : ", " + extraKeys) + "}";
  return vpc::Machine::Create(json, "test.json", folder, folder);
}

}  // namespace vpc_test
