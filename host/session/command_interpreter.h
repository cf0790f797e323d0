// The virtual PC's command interpreter, built into the machine: it stands
// for the COMMAND.COM that COMSPEC names and runs the few command lines the
// programs give it: "Parvolin ..." (the set-up program, as a child on the
// same virtual PC) and "edit FILE" (the user's editor on the file's host
// copy). Anything else gets DOS's "Bad command or file name".
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "platform/commands.h"
#include "virtual_pc/machine/machine.h"

namespace host {

// What running a command needs from the host.
class CommandHost {
 public:
  virtual ~CommandHost() = default;
  // Runs one of our programs ("parvolin") as a child on this virtual PC and
  // waits for it. Its exit status, or nothing when it could not be started.
  virtual std::optional<int> RunChild(const std::string& program,
                                      const std::vector<std::string>& arguments) = 0;
  // Opens the editor on a host file and waits for it.
  virtual void Edit(const std::string& hostPath) = 0;
};

class CommandInterpreter : public platform::Commands {
 public:
  // `commandLog` (PARVO_COMMANDS): a file that gets every command line run, or "".
  CommandInterpreter(vpc::Machine& machine, CommandHost& host, std::string commandLog = "");

  uint16_t Execute(const char* interpreter, const char* commandLine,
                   uint8_t* exitCode) override;

  // What the user should hear of the run, once, when it ends: that a command
  // line could not run because the interpreter it was to run with (the
  // one COMSPEC names, or the first one tried) is missing. Empty when every
  // command line ran (a fallback along PATH that worked counts). The DOS
  // program itself is told only the DOS error, as it would be.
  std::string TakeNotice();

 private:
  uint16_t CheckInterpreter(const char* interpreter);
  std::string Missing(const std::string& interpreter, uint16_t error) const;
  void Log(const std::string& commandLine);
  void Say(const char* text);

  vpc::Machine& machine_;
  CommandHost& host_;
  std::string commandLog_;
  // The first command line that found no interpreter, and why, until an
  // interpreter runs it after all.
  std::string unranLine_;
  std::string notice_;
  bool noticeTaken_ = false;
};

// "Parvolin  X y" -> {"Parvolin", "X", "y"}.
std::vector<std::string> SplitCommandLine(const std::string& commandLine);

}  // namespace host
