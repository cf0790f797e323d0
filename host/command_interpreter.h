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
  CommandInterpreter(vpc::Machine& machine, CommandHost& host);

  uint16_t Execute(const char* interpreter, const char* commandLine,
                   uint8_t* exitCode) override;

 private:
  uint16_t CheckInterpreter(const char* interpreter);
  void Log(const std::string& commandLine);
  void Say(const char* text);

  vpc::Machine& machine_;
  CommandHost& host_;
};

// "Parvolin  X y" -> {"Parvolin", "X", "y"}.
std::vector<std::string> SplitCommandLine(const std::string& commandLine);

}  // namespace host
