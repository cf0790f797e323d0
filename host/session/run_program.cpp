#include "host/session/run_program.h"

#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <string>
#include <vector>

#include "host/session/dos_session.h"
#include "host/session/host_options.h"

namespace host {
namespace {

void Print(int fd, const std::string& text) {
  const ssize_t written = write(fd, text.data(), text.size());
  (void)written;
}

std::string Lower(const char* name) {
  std::string lower = name;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

}  // namespace

int RunDosProgram(int argc, char** argv, const char* programName, ProgramEntry entry) {
  const std::string program = Lower(programName);
  const HostOptions options = ParseHostOptions(argc, argv);
  switch (options.action) {
    case HostOptions::Action::kHelp:
      Print(STDOUT_FILENO, HostHelp(program));
      return 0;
    case HostOptions::Action::kVersion:
      Print(STDOUT_FILENO, HostVersion(program));
      return 0;
    case HostOptions::Action::kBad:
      Print(STDERR_FILENO, program + ": " + options.problem + "\n");
      return 2;
    case HostOptions::Action::kRun:
      break;
  }
  // The settings go where the variables are read, and from there to the
  // program this one starts on the same virtual PC.
  for (const auto& [variable, value] : options.settings) {
    setenv(variable.c_str(), value.c_str(), 1);
  }
  // The DOS program sees its own name and the DOS command line only.
  std::vector<char*> dosArgv = {argv[0]};
  for (int i = options.dosArguments; i < argc; ++i) dosArgv.push_back(argv[i]);
  dosArgv.push_back(nullptr);
  DosSession session(static_cast<int>(dosArgv.size()) - 1, dosArgv.data(), programName, entry);
  return session.Run();
}

}  // namespace host
