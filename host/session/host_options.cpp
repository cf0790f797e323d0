/*
 * Divides the command line between the host and the DOS program, and composes the texts of --help
 * and --version. The kSettings table drives both the parsing and the option list, so a new row is
 * accepted and documented together. Parsing changes no environment variable itself: it returns the
 * pairs to set, the action to take and the index where the DOS arguments begin.
 */
#include "host/session/host_options.h"

#include <cstring>

#ifndef PARVO_VERSION
// A build that defines this must give a quoted string, as HostVersion appends it to a std::string.
#define PARVO_VERSION "unknown"
#endif

namespace host {
namespace {

// Each setting's option and the variable it stands for.
struct Setting {
  const char* option;
  const char* variable;
  // The placeholder shown in the help and in the "needs a" message, not a default.
  const char* value;
  const char* help;
};

constexpr Setting kSettings[] = {
    {"--machine", "PARVO_MACHINE", "FILE", "machine description, or an example's name"},
    {"--state", "PARVO_STATE", "DIR", "state directory: EEPROMs, hard disk, lock"},
    {"--keys", "PARVO_KEYS", "FILE", "run headless with this key script"},
    {"--screen", "PARVO_SCREEN", "FILE", "headless: the file of the screen dumps"},
    {"--record", "PARVO_RECORD", "FILE", "terminal: record the keys as a key script"},
    {"--shots", "PARVO_SHOTS", "DIR", "the folder of the screen pictures"},
};

// Matches the whole name, case included, with no abbreviations. The pointer leads into the static
// table, so it stays valid for the whole run.
const Setting* FindSetting(const std::string& name) {
  for (const Setting& setting : kSettings) {
    if (name == setting.option) return &setting;
  }
  return nullptr;
}

}  // namespace

// Help, version and a bad option return at once, leaving dosArguments at 1; only kRun sets it.
// Arguments are taken left to right, so the first of these decides.
HostOptions ParseHostOptions(int argc, char** argv) {
  HostOptions options;
  int i = 1;
  for (; i < argc; ++i) {
    const std::string argument = argv[i];
    // The "--" itself is dropped: in "parvolin -- --help" the index ends at 2, and "--help" goes
    // to the DOS program.
    if (argument == "--") {
      ++i;
      break;
    }
    if (argument == "--help") {
      options.action = HostOptions::Action::kHelp;
      return options;
    }
    if (argument == "--version") {
      options.action = HostOptions::Action::kVersion;
      return options;
    }
    // "--machine=FILE" or "--machine FILE". Anything else that is no option
    // of ours ("/T", "-T", "--T", "X") is the DOS program's first argument.
    const size_t equals = argument.find('=');
    // With no "=", equals is npos and substr yields the whole argument, so one lookup serves both
    // spellings.
    const Setting* setting = FindSetting(argument.substr(0, equals));
    if (setting == nullptr) break;
    std::string value;
    if (equals != std::string::npos) {
      // Only the first "=" divides: "--state=/a=b" gives "/a=b". "--keys=" gives an empty value,
      // which is still recorded.
      value = argument.substr(equals + 1);
    } else if (i + 1 < argc) {
      // Takes the next argument whatever it looks like, and the increment keeps the loop from
      // reading it again as an option.
      value = argv[++i];
    } else {
      options.action = HostOptions::Action::kBad;
      options.problem = std::string(setting->option) + " needs a " + setting->value +
                        " (see --help)";
      return options;
    }
    options.settings.emplace_back(setting->variable, value);
  }
  // For "parvolin --keys k.txt /T" this is 3, the index of "/T". When the options use up
  // everything it equals argc, meaning an empty DOS command line.
  options.dosArguments = i;
  return options;
}

std::string HostHelp(const std::string& program) {
  // Any name other than "parvoset" gets the texts of the set-up program.
  const bool installer = program == "parvoset";
  std::string text = "Usage: " + program + " [OPTION]..." +
                     (installer ? "" : " [--] [/T | X | /?]") + "\n";
  text += installer ? "The LAN board's driver disk installer, on a virtual PC.\n"
                    : "Sets up and tests PCI LAN boards, on a virtual PC.\n";
  text +=
      "In the terminal, Ctrl-] turns the virtual PC off at once (the emergency key),\n"
      "and F12 writes a picture of the screen (PARVO_SHOTS, else the current folder).\n"
      "\n"
      "Options (each sets its environment variable for the run and the programs\n"
      "it starts, and wins over the variable):\n";
  for (const Setting& setting : kSettings) {
    std::string left = "  " + std::string(setting.option) + "=" + setting.value;
    // resize pads short text but also cuts long text. The longest entry, "  --machine=FILE", has
    // 16 characters and leaves two spaces; a longer option needs a wider column here and in the
    // fixed lines below.
    left.resize(18, ' ');
    std::string variable = setting.variable;
    variable.resize(15, ' ');
    text += left + variable + setting.help + "\n";
  }
  text +=
      "  --help          this text\n"
      "  --version       the version\n"
      "\n";
  text += installer ? "The program takes no DOS arguments; it starts \"Parvolin X\" itself.\n"
                    : "The DOS command line follows the options (or \"--\"): /T tests the board\n"
                      "and writes the log K731LOG, X is the installer's mode, anything else\n"
                      "prints the usage text.\n";
  text +=
      "\n"
      "Environment (the options' variables, and):\n"
      "  PARVO_COMMANDS  a file that gets every command line the virtual command\n"
      "                  interpreter runs\n"
      "  PARVO_CRASH_AT  tests only: a point to be killed at\n"
      "  PARVO_HANDOVER, PARVO_LOCK_FD  set for a program started on the same PC\n"
      "  VISUAL, EDITOR  the editor of the virtual PC's \"edit\"\n"
      "  XDG_STATE_HOME, HOME  where the state directory is by default\n"
      "  XDG_RUNTIME_DIR, TMPDIR  where a wire named \"ptp://NAME\" lives\n"
      "  TERM            the terminal's type\n"
      "\n"
      "Exit status: the DOS program's (0); 2 for a bad set-up or option, 3 when\n"
      "the virtual PC failed, 124 when a key script is used up, 130 after the\n"
      "emergency key.\n"
      "See " + program + "(1).\n";
  return text;
}

std::string HostVersion(const std::string& program) {
  return program + " " + PARVO_VERSION + "\n";
}

}  // namespace host
