// The run's settings, read once at the start: the PARVO_* variables, as
// the host options set them (an option wins over the variable the caller
// set) or the caller left them. What needs a setting is handed it from
// here; nothing else in the host reads a PARVO_* variable.
#pragma once
#include <string>

namespace host {

struct RunSettings {
  std::string machine;   // PARVO_MACHINE: a description file or an example's name; "": built in
  std::string state;     // PARVO_STATE: the state directory; "": the default one
  std::string keys;      // PARVO_KEYS: the key script of a headless run; "": the terminal
  std::string screen;    // PARVO_SCREEN: the file of the screen dumps; "": standard output
  std::string record;    // PARVO_RECORD: where a terminal run's keys are recorded; "": nowhere
  std::string shots;     // PARVO_SHOTS: the folder of the pictures; "": none (F12: here)
  std::string commands;  // PARVO_COMMANDS: a file of every command line run; "": none
  // Set for a program started by another on the same virtual PC.
  bool handedOver = false;  // PARVO_HANDOVER=1: the parent's machine state waits
  std::string lockFd;       // PARVO_LOCK_FD: the parent's lock, if it is there
};

RunSettings ReadRunSettings();

}  // namespace host
