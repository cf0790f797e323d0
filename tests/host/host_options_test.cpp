// The host's command line: the options for the settings that are also
// environment variables, --help and --version, and where the DOS command
// line begins.
#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ < 13
// GCC 12, optimising, takes the moves of std::function inside std::regex's
// automaton for reads of an uninitialised member (a false positive).
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "host/session/host_options.h"
#include "tests/support/program_run.h"

namespace host {
namespace {

namespace fs = std::filesystem;
using testing_support::RunRequest;
using testing_support::RunResult;
using Settings = std::vector<std::pair<std::string, std::string>>;

HostOptions Parse(std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), "parvolin");
  std::vector<char*> argv;
  for (std::string& a : arguments) argv.push_back(a.data());
  argv.push_back(nullptr);
  return ParseHostOptions(static_cast<int>(arguments.size()), argv.data());
}

TEST(HostOptions, TheOptionsEndWhereTheDosCommandLineBegins) {
  using Action = HostOptions::Action;
  struct Case {
    std::vector<std::string> arguments;
    Action action;
    Settings settings;
    int dosArguments;
  };
  const Case cases[] = {
      {{}, Action::kRun, {}, 1},
      {{"/T"}, Action::kRun, {}, 1},
      {{"-T"}, Action::kRun, {}, 1},  // the DOS program's own "-" switch
      {{"--T"}, Action::kRun, {}, 1},  // leading "-"s are DOS's too
      {{"X", "--state=s"}, Action::kRun, {}, 1},  // options only come first
      {{"--state=s", "X"}, Action::kRun, {{"PARVO_STATE", "s"}}, 2},
      {{"--machine", "m.json", "--keys", "k"},
       Action::kRun,
       {{"PARVO_MACHINE", "m.json"}, {"PARVO_KEYS", "k"}},
       5},
      {{"--screen=a=b", "--record=r", "--shots="},
       Action::kRun,
       {{"PARVO_SCREEN", "a=b"}, {"PARVO_RECORD", "r"}, {"PARVO_SHOTS", ""}},
       4},
      {{"--state=a", "--state=b"}, Action::kRun, {{"PARVO_STATE", "a"}, {"PARVO_STATE", "b"}}, 3},
      {{"--", "--help"}, Action::kRun, {}, 2},
      {{"--shots", "--", "/T"}, Action::kRun, {{"PARVO_SHOTS", "--"}}, 3},
      {{"--", "--", "/T"}, Action::kRun, {}, 2},
      {{"--help", "--keys"}, Action::kHelp, {}, 1},
      {{"--keys=k", "--version"}, Action::kVersion, {{"PARVO_KEYS", "k"}}, 1},
      {{"--keys"}, Action::kBad, {}, 1},
      {{"--state=s", "--record"}, Action::kBad, {{"PARVO_STATE", "s"}}, 1},
  };
  for (const Case& c : cases) {
    std::string line;
    for (const std::string& a : c.arguments) line += " " + a;
    SCOPED_TRACE("parvolin" + line);
    const HostOptions options = Parse(c.arguments);
    EXPECT_EQ(options.action, c.action);
    EXPECT_EQ(options.settings, c.settings);
    if (c.action == Action::kRun) {
      EXPECT_EQ(options.dosArguments, c.dosArguments);
    }
    EXPECT_EQ(options.problem.empty(), c.action != Action::kBad) << options.problem;
  }
}

// Options and variables through the real program: a picture (PARVO_SHOTS)
// or the test log (PARVO_STATE) shows which folder the run took; the
// program's output shows which run the DOS command line chose.
TEST(HostOptions, AnOptionWinsOverItsVariableAndLeavesTheDosCommandLineAlone) {
  struct Case {
    const char* what;
    std::vector<std::string> args;  // "@A@" and "@B@": two fresh folders
    std::map<std::string, std::string> env;
    const char* keys;
    int status;
    const char* fileInA;  // made by the run, and not in B
    const char* output;   // in standard output
  };
  // A run that comes to wait for a key ends with 124 once its script is used up.
  const Case cases[] = {
      {"option", {"--shots", "@A@"}, {}, "snap:s", 124, "s.png", ""},
      {"variable", {}, {{"PARVO_SHOTS", "@A@"}}, "snap:s", 124, "s.png", ""},
      {"both", {"--shots=@A@"}, {{"PARVO_SHOTS", "@B@"}}, "snap:s", 124, "s.png", ""},
      {"state", {"--state", "@A@"}, {{"PARVO_STATE", "@B@"}}, "", 124, "lock", ""},
      {"-- before a DOS argument", {"--shots=@A@", "--", "--help"}, {}, "", 0, "exit.png",
       "The available parameters are:"},
      {"a DOS argument with -", {"--shots=@A@", "-?"}, {}, "", 0, "exit.png",
       "The available parameters are:"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string a = testing_support::MakeTempDir("option_a");
    const std::string b = testing_support::MakeTempDir("option_b");
    const auto place = [&](std::string text) {
      for (const auto& [from, to] : {std::pair{"@A@", a}, std::pair{"@B@", b}}) {
        for (size_t at; (at = text.find(from)) != std::string::npos;) text.replace(at, 3, to);
      }
      return text;
    };
    RunRequest request;
    for (const std::string& arg : c.args) request.args.push_back(place(arg));
    for (const auto& [name, value] : c.env) request.env[name] = place(value);
    request.keys = c.keys;
    const RunResult run = testing_support::RunProgram(request);
    EXPECT_EQ(run.exitStatus, c.status) << run.standardError;
    EXPECT_TRUE(fs::exists(a + "/" + c.fileInA));
    EXPECT_FALSE(fs::exists(b + "/" + c.fileInA));
    EXPECT_NE(run.standardOutput.find(c.output), std::string::npos) << run.standardOutput;
  }
}

// Parvoset's "Parvolin X" runs with what Parvoset was given by option: its
// snap, taken in the child, becomes a picture in the folder of --shots.
TEST(HostOptions, TheProgramStartedOnTheSamePcInheritsTheOptions) {
  const std::string shots = testing_support::MakeTempDir("option_child");
  RunRequest request;
  request.program = "parvoset";
  request.args = {"--shots", shots};
  request.keys = "Enter snap:child";
  const RunResult run = testing_support::RunProgram(request);
  ASSERT_TRUE(run.HasScreen("child")) << run.standardError;
  EXPECT_TRUE(fs::exists(shots + "/child.png"));
}

std::vector<std::string> DocumentedVariables() {
  std::ifstream page(testing_support::SourceDir() + "/docs/man/environment.md");
  std::vector<std::string> names;
  const std::regex entry("^`([A-Z_]+)[`=]");
  const std::regex more("`([A-Z_]+)`");
  for (std::string line; std::getline(page, line);) {
    if (!std::regex_search(line, entry)) continue;
    for (std::sregex_iterator m(line.begin(), line.end(), more), end; m != end; ++m) {
      names.push_back((*m)[1]);
    }
    std::smatch first;
    if (std::regex_search(line, first, entry)) names.push_back(first[1]);
  }
  return names;
}

TEST(HostOptions, HelpAndVersionAnswerWithoutARun) {
  const std::vector<std::string> variables = DocumentedVariables();
  ASSERT_GE(variables.size(), 10u);
  for (const char* program : {"parvolin", "parvoset"}) {
    SCOPED_TRACE(program);
    RunRequest request;
    request.program = program;
    request.args = {"--help"};
    const RunResult help = testing_support::RunProgram(request);
    EXPECT_EQ(help.exitStatus, 0);
    EXPECT_TRUE(help.dumps.empty());  // nothing ran
    EXPECT_EQ(help.standardOutput.rfind(std::string("Usage: ") + program, 0), 0u)
        << help.standardOutput;
    // The emergency key in the first lines, where a reader in trouble looks.
    std::string firstLines = help.standardOutput;
    size_t at = 0;
    for (int line = 0; line < 4 && at != std::string::npos; ++line) at = firstLines.find('\n', at + 1);
    firstLines.resize(at);
    EXPECT_NE(firstLines.find("Ctrl-]"), std::string::npos) << firstLines;
    for (const std::string& variable : variables) {
      EXPECT_NE(help.standardOutput.find(variable), std::string::npos) << variable;
    }
    size_t widest = 0;
    for (size_t from = 0, to; (to = help.standardOutput.find('\n', from)) != std::string::npos;
         from = to + 1) {
      widest = std::max(widest, to - from);
    }
    EXPECT_LE(widest, 79u);

    request.args = {"--version"};
    const RunResult version = testing_support::RunProgram(request);
    EXPECT_EQ(version.exitStatus, 0);
    EXPECT_TRUE(version.dumps.empty());
    EXPECT_TRUE(std::regex_match(version.standardOutput,
                                 std::regex(std::string(program) + " [0-9]+\\.[0-9]+\\.[0-9]+\n")))
        << version.standardOutput;
  }
}

TEST(HostOptions, AnOptionWithoutItsValueIsRefused) {
  RunRequest request;
  request.args = {"--machine"};
  const RunResult run = testing_support::RunProgram(request);
  EXPECT_EQ(run.exitStatus, 2);
  EXPECT_TRUE(run.dumps.empty());
  EXPECT_EQ(run.standardError, "parvolin: --machine needs a FILE (see --help)\n");
}

}  // namespace
}  // namespace host
