/*
 * Turns the first command line argument into a run mode, or prints the usage text and ends the
 * program.
 */
#include <cstring>

#include "platform/helpers.h"
#include "platform/platform.h"
#include "setup_diag/flow/startup.h"

namespace {

constexpr char kUsageText[] =
    "\n The available parameters are:"
    "\n  /? : Show this message."
    "\n  /T : Test the LAN adapter and output to a log file.\n";

[[noreturn]] void PrintUsageAndEnd() {
  platform::GetProcess().WriteStandardOutput(kUsageText, sizeof kUsageText - 1);
  platform::EndProgram(0);
}

}  // namespace

uint16_t ParseCommandLine(int argumentCount, char** arguments) {
  // Only the first argument counts: every outcome below returns or ends.
  if (argumentCount < 2 || arguments[1] == nullptr) return kNormalRun;
  // Skips any number of leading slashes and dashes; only the next character decides, so "/Test"
  // counts as /T.
  const char* argument = arguments[1];
  while (*argument == '/' || *argument == '-') ++argument;
  switch (*argument) {
    case 'T':
    case 't':
      return kTestAndLogRun;
    // Only the capital letter matches; /x prints the usage.
    case 'X':
      return kInstallerRun;
    default:
      PrintUsageAndEnd();
  }
}
