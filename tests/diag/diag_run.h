// Machines, key scripts and screen readers for the diagnostics tests.
// Parvolin runs with X (no intro, Esc in the main menu ends the run at once)
// or with /T; drive C is the run's work folder.
#pragma once
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/program_run.h"
#include "tests/support/screen_checks.h"

namespace diag_tests {

using testing_support::RunResult;
using testing_support::RunRequest;
using testing_support::ScreenDump;

struct BoardSetup {
  std::string ioBase = "0x6100";
  int irq = 11;
  std::string keys;  // more members of the board's entry ("\"cable\": \"none\"")
};

struct MachineSetup {
  std::vector<BoardSetup> boards = {BoardSetup{}};
  std::string ioDevices;     // the inside of the io_devices list
  std::string environment;   // the inside of the env object; empty: the default
  int videoMode = 3;
};

inline std::string MachineJson(const MachineSetup& m) {
  std::string json = "{\"video_mode\": " + std::to_string(m.videoMode) +
                     ", \"pci_bios\": {\"present\": true, \"mechanism\": 1},"
                     " \"drives\": {\"C\": \"@WORK@\"}, \"cwd\": \"C:\\\\\", \"boards\": [";
  for (size_t i = 0; i < m.boards.size(); ++i) {
    if (i > 0) json += ", ";
    json += "{\"io_base\": \"" + m.boards[i].ioBase + "\", \"irq\": " +
            std::to_string(m.boards[i].irq);
    if (!m.boards[i].keys.empty()) json += ", " + m.boards[i].keys;
    json += "}";
  }
  json += "], \"io_devices\": [" + m.ioDevices + "]";
  if (!m.environment.empty()) json += ", \"env\": {" + m.environment + "}";
  return json + "}";
}

inline MachineSetup OneBoard(const std::string& boardKeys) {
  MachineSetup m;
  m.boards[0].keys = boardKeys;
  return m;
}

struct RunOptions {
  std::vector<std::string> args = {"X"};
  std::string stateDir;  // empty: a fresh one
  std::string workDir;   // empty: a fresh one
};

inline RunResult RunParvolin(const MachineSetup& machine, const std::string& keys,
                             const RunOptions& options = {}) {
  RunRequest request;
  request.args = options.args;
  request.machineJson = MachineJson(machine);
  request.keys = keys;
  request.stateDir = options.stateDir;
  request.workDir = options.workDir;
  return testing_support::RunProgram(request);
}

// From the main menu (on its first item) into the Run Diagnostics Menu, and
// from there (on its first item) into each of its screens.
inline constexpr const char* kToDiagnosticsMenu = "Down Down Enter ";
inline constexpr const char* kToEepromTest = "Down Down Enter Enter ";
inline constexpr const char* kToOnBoard = "Down Down Enter Down Enter ";
// Out of the Run Diagnostics Menu and the main menu (X run: no warning).
inline constexpr const char* kLeaveMenus = "Esc Esc";

// Rows of the five tests on the On Board Diagnostics screen.
inline constexpr int kTestRows[5] = {13, 14, 15, 16, 17};

// The count whose last digit is in `column`, read back from its 10-cell
// field; -1 when the field holds no number (the dashes of the cable test).
inline long CountAt(const ScreenDump& s, int row, int column) {
  const std::string field = s.Text(row, column - 9, 10);
  const size_t first = field.find_first_not_of(' ');
  if (first == std::string::npos) return -1;
  long value = 0;
  for (size_t i = first; i < field.size(); ++i) {
    if (field[i] < '0' || field[i] > '9') return -1;
    value = value * 10 + (field[i] - '0');
  }
  return value;
}

struct TestCounts {
  long pass;
  long fail;
};

// Pass and fail counts of the five tests as the screen shows them.
inline std::array<TestCounts, 5> ScreenCounts(const ScreenDump& s) {
  std::array<TestCounts, 5> counts{};
  for (int i = 0; i < 5; ++i) counts[i] = {CountAt(s, kTestRows[i], 52), CountAt(s, kTestRows[i], 68)};
  return counts;
}

using testing_support::AttrsAre;

// The frame corners and the title of a framed window as the user sees them.
inline ::testing::AssertionResult FramedWindow(const ScreenDump& s, int top, int left,
                                               int bottom, int right, const std::string& title,
                                               uint8_t frameAttr) {
  if (s.Char(top, left) != 0xC9 || s.Char(top, right) != 0xBB ||
      s.Char(bottom, left) != 0xC8 || s.Char(bottom, right) != 0xBC) {
    return ::testing::AssertionFailure() << "no frame at " << top << "," << left << "-"
                                         << bottom << "," << right;
  }
  if (s.Attr(top, left) != frameAttr || s.Attr(bottom, right) != frameAttr) {
    return ::testing::AssertionFailure() << "frame attribute " << std::hex
                                         << int(s.Attr(top, left));
  }
  const std::string topRow = s.Text(top, left, right - left + 1);
  const size_t at = topRow.find(title);
  if (at == std::string::npos || s.Char(top, left + static_cast<int>(at) - 1) != 0xB5) {
    return ::testing::AssertionFailure() << "title '" << title << "' not on the frame: "
                                         << topRow;
  }
  return ::testing::AssertionSuccess();
}

}  // namespace diag_tests
