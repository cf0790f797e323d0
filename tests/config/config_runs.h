// Machines and key scripts for the configuration screen tests: boards with
// a chosen configuration word, drive C in the run's work folder, and the
// main menu moves that reach each screen. Parvolin runs with X so that it
// goes straight from discovery to the main menu (or the board list) and
// Esc there ends the run at once.
#pragma once
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/program_run.h"

namespace config_tests {

struct BoardSetup {
  uint16_t ioBase = 0x300;
  uint8_t irq = 10;
  uint16_t configWord = 0x0000;
  std::string nodeId = "00:20:18:12:34:56";
  std::string eepromFault;  // "", "absent", "do_low", "no_write"
  // EEPROM words 1 and on, when they should not come from nodeId.
  std::vector<uint16_t> moreWords = {};
};

inline std::string Hex(unsigned value) {
  char text[16];
  std::snprintf(text, sizeof text, "\"0x%X\"", value);
  return text;
}

// One machine, drive C mapped to the run's work folder.
inline std::string MachineJson(const std::vector<BoardSetup>& boards,
                               const std::string& cwd = "C:\\\\", int videoMode = 3) {
  std::string json =
      "{\"video_mode\": " + std::to_string(videoMode) +
      ", \"pci_bios\": {\"present\": true, \"mechanism\": 1},"
      " \"drives\": {\"C\": \"@WORK@\"}, \"cwd\": \"" + cwd + "\", \"boards\": [";
  for (size_t i = 0; i < boards.size(); ++i) {
    const BoardSetup& b = boards[i];
    if (i > 0) json += ", ";
    json += "{\"io_base\": " + Hex(b.ioBase) + ", \"irq\": " + std::to_string(b.irq) +
            ", \"node_id\": \"" + b.nodeId + "\", \"eeprom\": [" + Hex(b.configWord);
    for (const uint16_t word : b.moreWords) json += ", " + Hex(word);
    json += "]";
    if (!b.eepromFault.empty()) {
      json += ", \"faults\": {\"eeprom\": \"" + b.eepromFault + "\"}";
    }
    json += "}";
  }
  return json + "]}";
}

inline std::string OneBoard(const BoardSetup& board = {}) { return MachineJson({board}); }

// Main menu items, and the keys that go from one to another and choose it
// (the main menu stays on the item last chosen).
enum MainMenuItem { kViewItem = 0, kSetUpItem = 1, kSaveItem = 3, kLoadItem = 4 };
inline std::string Choose(MainMenuItem item, int from = kViewItem) {
  std::string keys;
  for (int i = from; i < item; ++i) keys += "Down ";
  for (int i = from; i > item; --i) keys += "Up ";
  return keys + "Enter ";
}

// Set-up menu moves from item 0 (its first use in a run).
inline constexpr const char* kSetUpMedium = "Enter";
inline constexpr const char* kSetUpFullDuplex = "Down Enter";
inline constexpr const char* kSetUpBootRom = "Down Down Enter";

struct RunOptions {
  std::string workDir;   // empty: a fresh one
  std::string stateDir;  // empty: a fresh one
};

inline testing_support::RunResult RunParvolin(const std::string& machine,
                                              const std::string& keys,
                                              const RunOptions& options = {}) {
  testing_support::RunRequest request;
  request.args = {"X"};
  request.machineJson = machine;
  request.keys = keys;
  request.workDir = options.workDir;
  request.stateDir = options.stateDir;
  return testing_support::RunProgram(request);
}

// The host file a DOS name on drive C became (DOS names ignore case).
inline std::string FindDosFile(const std::string& folder, const std::string& name) {
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    std::string found = entry.path().filename().string();
    if (found.size() != name.size()) continue;
    bool same = true;
    for (size_t i = 0; i < name.size() && same; ++i) {
      same = std::toupper(static_cast<unsigned char>(found[i])) ==
             std::toupper(static_cast<unsigned char>(name[i]));
    }
    if (same) return entry.path().string();
  }
  return "";
}

inline bool DosFileExists(const std::string& folder, const std::string& name) {
  return !FindDosFile(folder, name).empty();
}

// The 24 bytes of a configuration file holding `word`.
inline std::string ConfigFileBytes(uint16_t word) {
  std::string bytes = "LanCard Parvolin File-";
  bytes += static_cast<char>(word & 0xFF);
  bytes += static_cast<char>(word >> 8);
  return bytes;
}

// A key-script string that types `text`.
inline std::string Type(const std::string& text) {
  std::string token = "\"";
  for (const char c : text) {
    if (c == '\\' || c == '"') token += '\\';
    token += c;
  }
  return token + "\" ";
}

// Saves currentConfig to C:\SAVED.CFG, the main menu standing on `from`;
// SavedWord reads the word back from the run's work folder (-1: no file,
// -2: not 24 bytes).
inline std::string SaveAs(const std::string& name, int from) {
  return Choose(kSaveItem, from) + Type("\\" + name) + "Enter Space ";
}
inline int SavedWord(const testing_support::RunResult& run,
                     const std::string& name = "SAVED.CFG") {
  const std::string path = FindDosFile(run.workDir, name);
  if (path.empty()) return -1;
  const std::string bytes = testing_support::ReadFile(path);
  if (bytes.size() != 24) return -2;
  return static_cast<uint8_t>(bytes[22]) | static_cast<uint8_t>(bytes[23]) << 8;
}

}  // namespace config_tests
