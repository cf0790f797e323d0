// Helpers for the screen tests: machine descriptions and runs of parvolin.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/program_run.h"
#include "tests/support/screen_checks.h"

namespace flow_screens {

using testing_support::RunResult;
using testing_support::RunRequest;
using testing_support::ScreenDump;

// The defaults describe a board that the program accepts. The extra text is pasted into the entry
// as it stands, so it must be valid JSON members without a leading comma.
struct Board {
  std::string ioBase = "0x6100";
  int irq = 11;
  std::string extra;  // more keys of the board's entry, e.g. "\"faults\": {...}"
};

// Left unchanged, this is a PCI machine in colour text mode 3 with one usable board; a test alters
// just the fields it is about.
struct Machine {
  int videoMode = 3;
  bool pciPresent = true;
  int mechanism = 1;
  std::vector<Board> boards = {Board{}};
  std::string ioDevices;  // the inside of the io_devices list

  // Builds the description by joining text, with no escaping, so the strings must already be fit
  // for JSON. Empty board and device lists come out as empty arrays.
  std::string Json() const {
    std::string json = "{\"video_mode\": " + std::to_string(videoMode) +
                       ", \"pci_bios\": {\"present\": " + (pciPresent ? "true" : "false") +
                       ", \"mechanism\": " + std::to_string(mechanism) + "}, \"boards\": [";
    for (size_t i = 0; i < boards.size(); ++i) {
      if (i > 0) json += ", ";
      json += "{\"io_base\": \"" + boards[i].ioBase + "\", \"irq\": " +
              std::to_string(boards[i].irq);
      if (!boards[i].extra.empty()) json += ", " + boards[i].extra;
      json += "}";
    }
    json += "], \"io_devices\": [" + ioDevices + "]}";
    return json;
  }
};

// The key script is a list of steps separated by spaces: key names, quoted letters, wait:N, and
// snap:name, which stores a screen for RunResult::Screen.
inline RunResult RunParvolin(const Machine& machine, const std::string& keys,
                     std::vector<std::string> args = {}) {
  RunRequest request;
  request.args = std::move(args);
  request.machineJson = machine.Json();
  request.keys = keys;
  return testing_support::RunProgram(request);
}

// Every cell of a rectangle has this character and attribute.
inline ::testing::AssertionResult Filled(const ScreenDump& s, int top, int left, int bottom,
                                         int right, uint8_t character, uint8_t attribute) {
  // All four bounds are inclusive, and the first wrong cell ends the check.
  for (int row = top; row <= bottom; ++row) {
    for (int column = left; column <= right; ++column) {
      if (s.Char(row, column) != character || s.Attr(row, column) != attribute) {
        return ::testing::AssertionFailure()
               << "cell " << row << "," << column << " holds " << std::hex
               << int(s.Char(row, column)) << "/" << int(s.Attr(row, column));
      }
    }
  }
  return ::testing::AssertionSuccess();
}

inline ::testing::AssertionResult Blank(const ScreenDump& s) {
  return Filled(s, 0, 0, 24, 79, 0x20, 0x07);
}

using testing_support::AttrsAre;

}  // namespace flow_screens
