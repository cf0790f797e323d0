// Runs a real program headless, as a user's key script would, and reads back
// the screens it dumped.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace testing_support {

struct ScreenDump {
  std::string name;
  std::vector<std::u32string> rows;          // 25 rows of 80 characters
  std::vector<std::vector<uint8_t>> attrs;   // 25 rows of 80 attributes

  // The code page 437 byte at a cell.
  uint8_t Char(int row, int column) const;
  uint8_t Attr(int row, int column) const;
  // `length` characters from a cell, as text (code page 437 read back as
  // Latin-1 bytes, so plain ASCII compares directly).
  std::string Text(int row, int column, int length) const;
  // The whole row, trailing blanks kept.
  std::string Row(int row) const { return Text(row, 0, 80); }
};

struct RunRequest {
  std::string program = "parvolin";  // in $PARVO_BIN
  std::vector<std::string> args;
  std::string machineJson;           // empty: the built-in default machine
  std::string keys;                  // the key script's text
  std::string stateDir;              // empty: a fresh one
  std::string workDir;               // empty: a fresh one ("@WORK@" below)
  std::map<std::string, std::string> env;  // more environment variables
  std::string currentDir;            // empty: the test's own
  // No key script and no controlling terminal, as a run from cron, a
  // service or a CI job has (keys is not used).
  bool withoutTerminal = false;
  int timeoutSeconds = 60;
  // Bytes a file of the run may grow to (0: no limit), as a full disk
  // gives: a write past it fails with EFBIG (SIGXFSZ is ignored).
  long fileSizeLimit = 0;
};

struct RunResult {
  int exitStatus = -1;
  std::string standardOutput;
  std::string standardError;
  std::vector<ScreenDump> dumps;
  std::string stateDir;
  std::string workDir;  // a fresh folder per run, for drives and files

  // The dump of that name (the last one if several); fails the test if none.
  const ScreenDump& Screen(const std::string& name) const;
  bool HasScreen(const std::string& name) const;
};

// The folder of the built programs and the source tree.
std::string BinDir();
std::string SourceDir();

// A fresh empty folder under the test's temporary directory.
std::string MakeTempDir(const std::string& hint);
// Writes a file (creating folders).
void WriteFile(const std::string& path, const std::string& contents);
std::string ReadFile(const std::string& path);

// Runs the program. "@WORK@" in machineJson is replaced by the run's work
// folder before the run, so a description can map drives there.
RunResult RunProgram(const RunRequest& request);

// Parses a dump file's text.
std::vector<ScreenDump> ParseDumps(const std::string& text);

}  // namespace testing_support
