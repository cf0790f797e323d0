// Runs a DOS program on the virtual PC the environment selects: builds the
// machine, binds the platform, runs the entry headless from a key script or
// in the terminal, and turns every way the program ends into an exit status.
#include "host/run_program.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

#include "host/interactive_driver.h"
#include "host/key_script.h"
#include "host/machine_selection.h"
#include "host/screen_dump_file.h"
#include "host/scripted_driver.h"
#include "host/state_directory.h"
#include "host/terminal.h"
#include "virtual_pc/machine/machine.h"

namespace host {
namespace {

constexpr int kSetupFailed = 2;      // bad description, bad script, locked state
constexpr int kScriptUsedUp = 124;   // the script ended while the program waited for a key
constexpr int kPoweredOff = 130;     // the emergency key

void WriteAll(int fd, const std::string& bytes) {
  const char* data = bytes.data();
  size_t left = bytes.size();
  while (left > 0) {
    const ssize_t done = write(fd, data, left);
    if (done <= 0) return;
    data += done;
    left -= static_cast<size_t>(done);
  }
}

void Complain(const std::string& program, const std::string& message) {
  WriteAll(STDERR_FILENO, program + ": " + message + "\n");
}

bool ReadWholeFile(const std::string& path, std::string* text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream buffer;
  buffer << in.rdbuf();
  *text = buffer.str();
  return !in.bad();
}

// The program's own name, lower case, for messages ("parvolin").
std::string CommandName(const char* programName) {
  std::string name = programName != nullptr ? programName : "program";
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return name;
}

}  // namespace

int RunDosProgram(int argc, char** argv, const char* programName, ProgramEntry entry) {
  const std::string self = CommandName(programName);

  // Everything that can be wrong with the set-up is found before the
  // program runs: nothing is drawn for a bad description or script.
  const std::string stateDirectory = StateDirectoryFromEnvironment();
  std::string problem;
  if (!MakeStateDirectory(stateDirectory, &problem)) {
    Complain(self, problem);
    return kSetupFailed;
  }
  StateLock lock;
  if (!lock.Acquire(stateDirectory, &problem)) {
    Complain(self, problem);
    return kSetupFailed;
  }

  const char* keysPath = std::getenv("PARVO_KEYS");
  const bool scripted = keysPath != nullptr && *keysPath != '\0';
  std::vector<ScriptItem> script;
  if (scripted) {
    std::string text;
    if (!ReadWholeFile(keysPath, &text)) {
      Complain(self, std::string(keysPath) + ": cannot be read");
      return kSetupFailed;
    }
    try {
      script = ParseKeyScript(text, keysPath);
    } catch (const KeyScriptError& e) {
      Complain(self, e.what());
      return kSetupFailed;
    }
  }

  std::unique_ptr<vpc::Machine> machine;
  try {
    machine = CreateSelectedMachine(programName, stateDirectory);
  } catch (const std::exception& e) {
    // DescriptionError names the file, the key and the problem; the rest
    // (a hard disk that cannot be made) names its folder.
    Complain(self, e.what());
    return kSetupFailed;
  }

  std::optional<ScreenDumpFile> dumps;
  std::unique_ptr<ScriptedDriver> scriptedDriver;
  Terminal terminal;
  std::unique_ptr<InteractiveDriver> interactiveDriver;
  if (scripted) {
    const char* screenPath = std::getenv("PARVO_SCREEN");
    dumps.emplace(screenPath != nullptr ? screenPath : "");
    if (!dumps->Ok()) {
      Complain(self, std::string(screenPath) + ": cannot be written");
      return kSetupFailed;
    }
    scriptedDriver = std::make_unique<ScriptedDriver>(*machine, std::move(script),
                                                      ScriptedDriver::Position{}, *dumps);
    machine->SetDriver(scriptedDriver.get());
  } else {
    if (!terminal.Open()) {
      Complain(self, "needs a terminal (or PARVO_KEYS for a headless run)");
      return kSetupFailed;
    }
    interactiveDriver = std::make_unique<InteractiveDriver>(*machine, terminal);
    machine->SetDriver(interactiveDriver.get());
  }

  machine->Bind();
  int status = 0;
  bool endedByItself = true;
  try {
    status = entry(argc, argv);
  } catch (const vpc::ProcessExit& exit) {
    status = exit.status;
  } catch (const ScriptUsedUp&) {
    status = kScriptUsedUp;
    endedByItself = false;
    Complain(self, "the key script is used up and the program waits for a key");
  } catch (const PoweredOff&) {
    status = kPoweredOff;
    endedByItself = false;
  } catch (const std::exception& e) {
    terminal.Close();
    Complain(self, std::string("the virtual PC failed: ") + e.what());
    return 3;
  }
  if (scripted && endedByItself) dumps->Write("exit", machine->Screen());
  if (interactiveDriver && endedByItself) interactiveDriver->Present();
  terminal.Close();
  if (!scripted && !endedByItself) Complain(self, "the virtual PC was turned off");
  WriteAll(STDOUT_FILENO, machine->StandardOutput());
  return status;
}

}  // namespace host
