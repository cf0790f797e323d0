// Key scripts and machine descriptions are files a user may not have
// written: whatever they hold, the run is refused before anything is drawn,
// with one line naming the file and the problem and status 2, and nothing of
// the file reaches the terminal raw.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/support/program_run.h"

namespace {

using testing_support::RunProgram;
using testing_support::RunRequest;

struct Refusal {
  const char* name;
  const char* program;
  const char* keysFile;     // PARVO_KEYS when not the run's own script; "@DIR@": a folder
  const char* machineFile;  // PARVO_MACHINE likewise
  const char* machineJson;  // written as the description when given
  const char* keys;         // the script's text
  // The line after "PROGRAM: " ("@FILE@" for the file named), or its end
  // after the run's own folder ("machine.json: ...", "keys.txt: ...").
  const char* message;
};

void PrintTo(const Refusal& refusal, std::ostream* out) { *out << refusal.name; }

class RefusalTest : public ::testing::TestWithParam<Refusal> {};

TEST_P(RefusalTest, IsOneLineNamingTheFileWithStatus2) {
  const Refusal& c = GetParam();
  const std::string folder = testing_support::MakeTempDir("outside");
  RunRequest request;
  request.program = c.program;
  request.keys = c.keys;
  request.machineJson = c.machineJson;
  std::string named;
  auto place = [&](const char* file) {
    const std::string path = std::string(file) == "@DIR@" ? folder : std::string(file);
    named = path;
    return path;
  };
  if (*c.keysFile != '\0') request.env["PARVO_KEYS"] = place(c.keysFile);
  if (*c.machineFile != '\0') request.env["PARVO_MACHINE"] = place(c.machineFile);
  const auto result = RunProgram(request);
  EXPECT_EQ(result.exitStatus, 2);
  EXPECT_TRUE(result.dumps.empty());
  EXPECT_TRUE(result.standardOutput.empty());
  std::string message = c.message;
  if (const size_t at = message.find("@FILE@"); at != std::string::npos) {
    message.replace(at, 6, named);
    EXPECT_EQ(result.standardError, std::string(c.program) + ": " + message + "\n");
  } else {
    // The run's own machine.json or keys.txt, in the run's folder.
    EXPECT_NE(result.standardError.find("/" + message + "\n"), std::string::npos)
        << result.standardError;
  }
  EXPECT_EQ(std::count(result.standardError.begin(), result.standardError.end(), '\n'), 1);
  EXPECT_EQ(result.standardError.find('\x1B'), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    OutsideInput, RefusalTest,
    ::testing::Values(
        Refusal{"EndlessKeyScript", "parvolin", "/dev/zero", "", "", "",
                "@FILE@: larger than 1 MiB, too large for a key script"},
        Refusal{"EndlessDescription", "parvoset", "", "/dev/zero", "", "Esc",
                "@FILE@: larger than 1 MiB, too large for a machine description"},
        Refusal{"KeyScriptIsAFolder", "parvolin", "@DIR@", "", "", "",
                "@FILE@: is a directory, not a key script"},
        Refusal{"DescriptionIsAFolder", "parvolin", "", "@DIR@", "", "Esc",
                "@FILE@: is a directory, not a machine description"},
        Refusal{"MissingKeyScript", "parvolin", "/nonexistent/keys.txt", "", "", "",
                "@FILE@: cannot be read: No such file or directory"},
        Refusal{"NumberBeyondTheLibrary", "parvolin", "", "", R"({"ticks": 1e400})", "Esc",
                "machine.json: ticks: 1e400 is out of range"},
        Refusal{"KeyWithTerminalControl", "parvoset", "", "",
                "{\"video_mode\": 3, \"\\u001b[7m\\nX\": 1}", "Esc",
                "machine.json: \\x1B[7m\\x0AX: unknown key"},
        Refusal{"TokenWithTerminalControl", "parvolin", "", "", "", "Esc \x1B[7m\nEnter",
                "keys.txt:1:5: unknown key '\\x1B[7m'"}),
    [](const ::testing::TestParamInfo<Refusal>& param) { return param.param.name; });

}  // namespace
