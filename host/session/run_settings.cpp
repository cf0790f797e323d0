/*
 * Copies the PARVO_* variables into one RunSettings, so a later change to the environment does not
 * alter settings already read.
 */
#include "host/session/run_settings.h"

#include <cstdlib>

namespace host {
namespace {

// An unset variable reads as an empty one: either means the default.
std::string Text(const char* value) { return value != nullptr ? value : ""; }

}  // namespace

RunSettings ReadRunSettings() {
  RunSettings settings;
  settings.machine = Text(std::getenv("PARVO_MACHINE"));
  settings.state = Text(std::getenv("PARVO_STATE"));
  settings.keys = Text(std::getenv("PARVO_KEYS"));
  settings.screen = Text(std::getenv("PARVO_SCREEN"));
  settings.record = Text(std::getenv("PARVO_RECORD"));
  settings.shots = Text(std::getenv("PARVO_SHOTS"));
  settings.commands = Text(std::getenv("PARVO_COMMANDS"));
  // Only the exact text "1" counts; "yes" or an unset variable gives false.
  settings.handedOver = Text(std::getenv("PARVO_HANDOVER")) == "1";
  // Kept as text: nothing is parsed or checked here.
  settings.lockFd = Text(std::getenv("PARVO_LOCK_FD"));
  return settings;
}

}  // namespace host
