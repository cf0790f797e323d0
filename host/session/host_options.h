// The host's own command line, in front of the DOS program's: --help,
// --version and one option for each setting that is also an environment
// variable (--machine for PARVO_MACHINE, ...). The first argument that is
// none of them, or the one after "--", starts the DOS command line, which
// the program reads by its own rules (so "/T", "-T" and "X" stay DOS's).
#pragma once
#include <string>
#include <utility>
#include <vector>

namespace host {

struct HostOptions {
  enum class Action { kRun, kHelp, kVersion, kBad };
  Action action = Action::kRun;
  // (variable, value) in the order given: the run sets each variable, so an
  // option wins over the variable the caller set, and the program a run
  // starts on the same virtual PC inherits it with the rest of the
  // environment.
  std::vector<std::pair<std::string, std::string>> settings;
  // The index in argv of the first argument of the DOS command line.
  int dosArguments = 1;
  std::string problem;  // kBad: one line, without the program's name
};

HostOptions ParseHostOptions(int argc, char** argv);

// The text of --help and of --version for "parvolin" or "parvoset".
std::string HostHelp(const std::string& program);
std::string HostVersion(const std::string& program);

}  // namespace host
