// Key scripts and machine descriptions are files a user may not have
// written: whatever they hold, the run is refused before anything is drawn,
// with one line naming the file and the problem and status 2, and nothing of
// the file reaches the terminal raw.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>

#include "tests/support/program_run.h"

namespace {

constexpr size_t kBound = 1 << 20;  // what either file may hold

std::string Repeated(const std::string& text, size_t times) {
  std::string out;
  out.reserve(text.size() * times);
  for (size_t i = 0; i < times; ++i) out += text;
  return out;
}

using testing_support::RunProgram;
using testing_support::RunRequest;

struct Refusal {
  const char* name;
  const char* program;
  // PARVO_KEYS when not the run's own script; "@DIR@": a folder, "@FIFO@": a
  // FIFO nobody writes to, "@BIG@": a file one byte over the bound
  const char* keysFile;
  const char* machineFile;  // PARVO_MACHINE likewise
  std::string machineJson;  // written as the description when given
  const char* keys;         // the script's text
  // The line after "PROGRAM: " ("@FILE@" for the file named), or its end
  // after the run's own folder ("machine.json: ...", "keys.txt: ...").
  std::string message;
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
    std::string path = file;
    if (path == "@DIR@") {
      path = folder;
    } else if (path == "@FIFO@") {
      path = folder + "/fifo";
      EXPECT_EQ(mkfifo(path.c_str(), 0600), 0);
    } else if (path == "@BIG@") {
      path = folder + "/big";
      testing_support::WriteFile(path, "Esc" + std::string(kBound - 2, ' '));
    }
    named = path;
    return path;
  };
  if (*c.keysFile != '\0') request.env["PARVO_KEYS"] = place(c.keysFile);
  if (*c.machineFile != '\0') request.env["PARVO_MACHINE"] = place(c.machineFile);
  const auto result = RunProgram(request);
  EXPECT_EQ(result.exitStatus, 2);
  EXPECT_TRUE(result.dumps.empty());
  EXPECT_TRUE(result.standardOutput.empty());
  std::string message = c.message;  // NOLINT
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
                "@FILE@: is a device, not a key script"},
        Refusal{"EndlessDescription", "parvoset", "", "/dev/zero", "", "Esc",
                "@FILE@: is a device, not a machine description"},
        Refusal{"KeyScriptOneByteTooLarge", "parvolin", "@BIG@", "", "", "",
                "@FILE@: larger than 1 MiB, too large for a key script"},
        Refusal{"DescriptionOneByteTooLarge", "parvoset", "", "@BIG@", "", "Esc",
                "@FILE@: larger than 1 MiB, too large for a machine description"},
        Refusal{"KeyScriptAFifo", "parvolin", "@FIFO@", "", "", "",
                "@FILE@: is a FIFO, not a key script"},
        Refusal{"DescriptionAFifo", "parvoset", "", "@FIFO@", "", "Esc",
                "@FILE@: is a FIFO, not a machine description"},
        Refusal{"DescriptionNestedForEver", "parvolin", "", "",
                "{\"boards\": [" + std::string(100000, '[') + std::string(100000, ']') + "]}",
                "Esc", "machine.json: nested more than 32 levels deep"},
        Refusal{"DescriptionStartingACommand", "parvolin", "", "",
                R"({"boards": [{"io_base": "0x6100", "irq": 11, "segment": "cmd://sleep 20"}]})",
                "Esc",
                "machine.json: boards[0].segment: \"cmd://\" is not a wire; use ptp://, vde://, "
                "vxvde://, udp:// or tap://"},
        // Read in linear time whatever it holds: a list of a third of a
        // million empty objects is refused at once, by its count, and so is
        // one the description has no key for (after the whole of it is
        // read).
        Refusal{"AMegabyteOfEmptyBoards", "parvolin", "", "",
                "{\"boards\": [{}" + Repeated(",{}", 349000) + "]}", "Esc",
                "machine.json: boards: 349001 boards; a PC has room for 16 (PCI devices 10h-1Fh)"},
        Refusal{"AMegabyteOfEmptyObjectsUnderAnUnknownKey", "parvolin", "", "",
                "{\"x\": [{}" + Repeated(",{}", 349000) + "]}", "Esc", "machine.json: x: unknown key"},
        Refusal{"ThirtyOneThousandBoards", "parvolin", "", "",
                "{\"boards\": [{\"io_base\": 768, \"irq\": 5}" +
                    Repeated(",{\"io_base\": 768, \"irq\": 5}", 30999) + "]}",
                "Esc", "machine.json: boards: 31000 boards; a PC has room for 16 (PCI devices 10h-1Fh)"},
        Refusal{"SeventeenBoards", "parvolin", "", "",
                "{\"boards\": [{}" + Repeated(",{}", 16) + "]}", "Esc",
                "machine.json: boards: 17 boards; a PC has room for 16 (PCI devices 10h-1Fh)"},
        Refusal{"SixtyFivePortRanges", "parvolin", "", "",
                "{\"io_devices\": [{}" + Repeated(",{}", 64) + "]}", "Esc",
                "machine.json: io_devices: 65 port ranges; at most 64 are taken"},
        // A value from the file is cut in the message: a key name of most
        // of a megabyte does not make a line of that length.
        Refusal{"AMegabyteKeyName", "parvolin", "", "",
                "{\"" + std::string(1000000, 'k') + "\": 1}", "Esc",
                "machine.json: " + std::string(80, 'k') + "...: unknown key"},
        // A board that cannot get on its wire is refused before the DOS
        // program starts, never a station waiting on no wire.
        Refusal{"ASocketNameTooLong", "parvolin", "", "",
                "{\"boards\": [{\"io_base\": \"0x6100\", \"irq\": 11, \"segment\": \"ptp:///tmp/" +
                    std::string(103, 'w') + "\"}]}",
                "Esc",
                "machine.json: boards[0].segment: \"ptp:///tmp/" + std::string(103, 'w') +
                    "\": the socket's name would be 108 bytes long, more than the 107 a Unix "
                    "socket's name may have; use a shorter folder"},
        Refusal{"ASwitchThatIsNotThere", "parvolin", "", "",
                R"({"boards": [{"io_base": "0x6100", "irq": 11, "segment": "vde:///nonexistent/switch"}]})",
                "Esc",
                "machine.json: boards[0].segment: \"vde:///nonexistent/switch\": no VDE switch is "
                "running there (no /nonexistent/switch/ctl)"},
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
        // Messages that only the runner escapes: a file name from the
        // environment, in a problem of the operating system's.
        Refusal{"KeyScriptNameWithTerminalControl", "parvolin", "/nonexistent/\x1B[7m\nX\xC2\x9F", "", "",
                "", "nonexistent/\\x1B[7m\\x0AX\\xC2\\x9F: cannot be read: No such file or directory"},
        Refusal{"DescriptionNameWithTerminalControl", "parvoset", "", "/nonexistent/\x1B]0;t\a", "",
                "Esc", "nonexistent/\\x1B]0;t\\x07: cannot be read: No such file or directory"},
        Refusal{"TokenWithTerminalControl", "parvolin", "", "", "", "Esc \x1B[7m\nEnter",
                "keys.txt:1:5: unknown key '\\x1B[7m'"}),
    [](const ::testing::TestParamInfo<Refusal>& param) { return param.param.name; });

// The bound is what a file may hold: a key script of exactly 1 MiB runs.
TEST(OutsideInput, AKeyScriptOfExactlyTheBoundRuns) {
  const std::string folder = testing_support::MakeTempDir("outside");
  testing_support::WriteFile(folder + "/keys.txt", "Esc" + std::string(kBound - 3, ' '));
  RunRequest request;
  request.env["PARVO_KEYS"] = folder + "/keys.txt";
  const auto result = RunProgram(request);
  EXPECT_EQ(result.standardError, "");
  EXPECT_EQ(result.exitStatus, 0);
}

// A runtime folder that is not the user's alone is refused before the run
// when a board's wire is to be in it, with one line and status 2; the
// board never sits off its wire without a word.
TEST(OutsideInput, ARefusedRuntimeFolderIsOneLineBeforeTheRun) {
  const std::string runtime = testing_support::MakeTempDir("runtime");
  chmod(runtime.c_str(), 0777);
  RunRequest request;
  request.args = {"X"};
  request.keys = "Esc";
  request.machineJson =
      R"({"boards": [{"io_base": "0x6100", "irq": 11, "segment": "ptp://parvo-wire"}]})";
  request.env["XDG_RUNTIME_DIR"] = runtime;
  const auto result = RunProgram(request);
  EXPECT_EQ(result.exitStatus, 2);
  EXPECT_TRUE(result.dumps.empty());
  const std::string line = "/machine.json: boards[0].segment: XDG_RUNTIME_DIR " + runtime +
                           ": others may enter it (mode 0777); a wire's socket must be in a "
                           "folder of this user's alone (mode 0700)\n";
  EXPECT_NE(result.standardError.find(line), std::string::npos) << result.standardError;
  EXPECT_EQ(std::count(result.standardError.begin(), result.standardError.end(), '\n'), 1);
}

}  // namespace
