// What a parent program hands to the child it starts on the same virtual PC
// (and the child hands back when it ends): how the machine was described,
// its power-on state, where the key script stands, and how the child ended.
// Kept in one file of the state directory, written atomically.
#pragma once
#include <optional>
#include <string>

#include "host/session/machine_selection.h"
#include "host/scripted/scripted_driver.h"
#include "virtual_pc/core/snapshot.h"
#include "virtual_pc/files/file_store.h"

namespace host {

enum class ChildEnd { kRunning, kExited, kScriptUsedUp, kPoweredOff };

struct Handover {
  // The program the user started ("parvoset"): a child's messages carry its
  // name, as the user knows the run by it.
  std::string startedBy;
  MachineSource source;
  vpc::Snapshot snapshot;
  ScriptedDriver::Position script;
  ChildEnd end = ChildEnd::kRunning;
  int status = 0;
};

// The file in a state directory.
std::string HandoverPath(const std::string& stateDirectory);

// Throws std::runtime_error when it cannot be written.
void SaveHandover(vpc::FileStore& state, const Handover& handover);
void SaveHandover(const std::string& stateDirectory, const Handover& handover);
// nullopt when missing or unreadable.
std::optional<Handover> LoadHandover(vpc::FileStore& state);
std::optional<Handover> LoadHandover(const std::string& stateDirectory);

}  // namespace host
