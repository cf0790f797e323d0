// One run of a DOS program on a virtual PC, from the run's settings
// (host/session/run_settings.h) to its exit status: the machine, the key script or the terminal, the
// command interpreter with its child programs and editor.
#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/session/command_interpreter.h"
#include "host/session/handover.h"
#include "host/terminal/interactive_driver.h"
#include "host/terminal/key_recorder.h"
#include "host/scripted/key_script.h"
#include "host/session/run_program.h"
#include "host/session/run_settings.h"
#include "host/screen/screen_dump_file.h"
#include "host/screen/screen_shots.h"
#include "host/scripted/scripted_driver.h"
#include "host/session/state_directory.h"
#include "host/terminal/terminal.h"

namespace host {

class DosSession : public CommandHost {
 public:
  DosSession(int argc, char** argv, const char* programName, ProgramEntry entry,
             RunSettings settings);
  ~DosSession() override;
  int Run();

  std::optional<int> RunChild(const std::string& program,
                              const std::vector<std::string>& arguments) override;
  void Edit(const std::string& hostPath) override;

 private:
  // Everything that can be wrong with the set-up is found before the
  // program runs, in these steps; each says what is wrong in one line.
  bool SetUp();
  bool TakeStateDirectory();
  bool AdoptTheParentsMachine();
  bool ChooseTheDriver();
  bool ReadTheKeyScript(std::vector<ScriptItem>* script);
  bool BuildTheMachine();
  bool StartScriptedRun(std::vector<ScriptItem> script);
  bool StartTerminalRun();
  bool StartRecording();
  int RunEntry();
  void SendWaitingFrames();
  void Complain(const std::string& message) const;

  int argc_;
  char** argv_;
  std::string self_;  // "parvolin", for messages: the program the user started
  ProgramEntry entry_;
  const char* programName_;
  const RunSettings settings_;

  std::string stateDirectory_;
  // Opened and checked once: the lock, the hand-over and the machine's
  // files are reached through it, whatever happens to its path meanwhile.
  vpc::HeldFolder stateFolder_;
  std::unique_ptr<vpc::FileStore> stateFiles_;  // the hand-over's
  StateLock lock_;
  std::optional<Handover> inherited_;  // set in a child program
  MachineSource source_;
  std::unique_ptr<vpc::Machine> machine_;
  bool scripted_ = false;
  bool withoutTerminal_ = false;  // headless: no terminal and no key script
  ScreenShots shots_;  // PARVO_SHOTS
  std::optional<ScreenDumpFile> dumps_;
  std::unique_ptr<ScriptedDriver> scriptedDriver_;
  Terminal terminal_;
  KeyRecorder recorder_;  // PARVO_RECORD
  std::unique_ptr<InteractiveDriver> interactiveDriver_;
  std::unique_ptr<CommandInterpreter> interpreter_;
};

}  // namespace host
