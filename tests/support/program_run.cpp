/*
 * Starts a built program in a child process and gathers what it leaves behind: its exit status,
 * both output streams and the screens it dumped. RunProgram lays out a scratch folder, forks,
 * hands the folder's paths to the child in PARVO_ environment variables, waits with a deadline and
 * then reads the files back. ParseDumps turns the screen file into grids of 25 by 80, which
 * ScreenDump reads by cell and RunResult finds by name. A missing dump, a failed mkdtemp and a
 * timeout are reported through ADD_FAILURE, and the caller still gets a value back.
 */
#include "tests/support/program_run.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "host/screen/cp437.h"

namespace testing_support {
namespace fs = std::filesystem;

namespace {

// The lead byte tells how many continuation bytes follow, and each of them adds six bits: E2 95 90
// goes through 0x2 and 0x95 to 0x2550. A sequence cut off by the end of the text yields the bits
// read so far.
std::u32string DecodeUtf8(const std::string& s) {
  std::u32string out;
  for (size_t i = 0; i < s.size();) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    char32_t cp = 0;
    int extra = 0;
    if (c < 0x80) {
      cp = c;
    } else if ((c & 0xE0) == 0xC0) {
      cp = c & 0x1F;
      extra = 1;
    } else if ((c & 0xF0) == 0xE0) {
      cp = c & 0x0F;
      extra = 2;
    } else {
      cp = c & 0x07;
      extra = 3;
    }
    ++i;
    for (int k = 0; k < extra && i < s.size(); ++k, ++i) {
      cp = (cp << 6) | (static_cast<unsigned char>(s[i]) & 0x3F);
    }
    out += cp;
  }
  return out;
}

}  // namespace

std::string BinDir() {
  const char* bin = std::getenv("PARVO_BIN");
  return bin != nullptr ? bin : PARVO_BIN_DIR;
}

std::string SourceDir() {
  const char* source = std::getenv("PARVO_SOURCE");
  return source != nullptr ? source : PARVO_SOURCE_DIR;
}

// A cell outside the grid throws, since at() checks both indexes. A character that code page 437
// lacks reads as '?'.
uint8_t ScreenDump::Char(int row, int column) const {
  const char32_t c = rows.at(row).at(column);
  const int code = host::UnicodeToCp437(c);
  return code < 0 ? '?' : static_cast<uint8_t>(code);
}

uint8_t ScreenDump::Attr(int row, int column) const {
  return attrs.at(row).at(column);
}

std::string ScreenDump::Text(int row, int column, int length) const {
  std::string out;
  for (int i = 0; i < length; ++i) out += static_cast<char>(Char(row, column + i));
  return out;
}

const ScreenDump& RunResult::Screen(const std::string& name) const {
  for (auto it = dumps.rbegin(); it != dumps.rend(); ++it) {
    if (it->name == name) return *it;
  }
  ADD_FAILURE() << "no screen dump named '" << name << "'; stderr: " << standardError;
  // Static, because the caller gets a reference that must outlive this call, and of full size, so
  // that reading any cell of the 25 by 80 after the failure does not throw.
  static const ScreenDump empty{name, std::vector<std::u32string>(25, std::u32string(80, U' ')),
                                std::vector<std::vector<uint8_t>>(25, std::vector<uint8_t>(80, 0))};
  return empty;
}

bool RunResult::HasScreen(const std::string& name) const {
  for (const ScreenDump& d : dumps) {
    if (d.name == name) return true;
  }
  return false;
}

std::string MakeTempDir(const std::string& hint) {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base != nullptr ? base : "/tmp") + "/parvo-" + hint + "-XXXXXX";
  // mkdtemp writes the chosen name over the X's, so it needs a writable copy that ends in a null.
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (mkdtemp(buffer.data()) == nullptr) {
    ADD_FAILURE() << "mkdtemp failed for " << pattern;
    return "/tmp";
  }
  return buffer.data();
}

void WriteFile(const std::string& path, const std::string& contents) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream out(path, std::ios::binary);
  out << contents;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

std::vector<ScreenDump> ParseDumps(const std::string& text) {
  std::vector<ScreenDump> dumps;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("=== ", 0) != 0) continue;
    ScreenDump dump;
    dump.name = line.substr(4);
    for (int r = 0; r < 25 && std::getline(in, line); ++r) {
      std::u32string row = DecodeUtf8(line);
      // Padded or cut after decoding, so that the 80 counts characters and not UTF-8 bytes.
      row.resize(80, U' ');
      dump.rows.push_back(row);
    }
    std::getline(in, line);  // --- attributes
    for (int r = 0; r < 25 && std::getline(in, line); ++r) {
      std::vector<uint8_t> attrs(80, 0);
      // Two hex digits per cell: "1F07" gives 0x1F in column 0 and 0x07 in column 1. The bound
      // takes whole pairs only, and cells past the end of a short line keep 0.
      for (int c = 0; c < 80 && static_cast<size_t>(c * 2 + 1) < line.size(); ++c) {
        attrs[c] = static_cast<uint8_t>(std::stoi(line.substr(c * 2, 2), nullptr, 16));
      }
      dump.attrs.push_back(attrs);
    }
    while (dump.rows.size() < 25) dump.rows.emplace_back(80, U' ');
    while (dump.attrs.size() < 25) dump.attrs.emplace_back(80, 0);
    dumps.push_back(std::move(dump));
  }
  return dumps;
}

RunResult RunProgram(const RunRequest& request) {
  RunResult result;
  const std::string runDir = MakeTempDir("run");
  result.workDir = request.workDir.empty() ? runDir + "/work" : request.workDir;
  fs::create_directories(result.workDir);
  result.stateDir = request.stateDir.empty() ? runDir + "/state" : request.stateDir;
  const std::string keysPath = runDir + "/keys.txt";
  const std::string screenPath = runDir + "/screen.txt";
  const std::string outPath = runDir + "/stdout";
  const std::string errPath = runDir + "/stderr";
  WriteFile(keysPath, request.keys);
  std::string machinePath;
  if (!request.machineJson.empty()) {
    std::string json = request.machineJson;
    for (size_t at; (at = json.find("@WORK@")) != std::string::npos;) {
      json.replace(at, 6, result.workDir);
    }
    machinePath = runDir + "/machine.json";
    WriteFile(machinePath, json);
  }

  // Whole, since the run may start in another current directory.
  const std::string binary = fs::absolute(BinDir() + "/" + request.program).string();
  std::vector<std::string> argStrings{binary};
  argStrings.insert(argStrings.end(), request.args.begin(), request.args.end());

  const pid_t pid = fork();
  if (pid == 0) {
    const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int nul = open("/dev/null", O_RDONLY);
    dup2(nul, 0);
    dup2(out, 1);
    dup2(err, 2);
    if (request.withoutTerminal) {
      setsid();  // a session of its own has no controlling terminal
      unsetenv("PARVO_KEYS");
    } else {
      setenv("PARVO_KEYS", keysPath.c_str(), 1);
    }
    if (!request.currentDir.empty() && chdir(request.currentDir.c_str()) != 0) _exit(126);
    if (request.fileSizeLimit > 0) {
      const rlimit limit{static_cast<rlim_t>(request.fileSizeLimit),
                         static_cast<rlim_t>(request.fileSizeLimit)};
      // An ignored signal stays ignored across execv, so the program sees its write fail instead
      // of being killed. The limit also holds for the files its output and errors are redirected
      // to.
      signal(SIGXFSZ, SIG_IGN);
      setrlimit(RLIMIT_FSIZE, &limit);
    }
    setenv("PARVO_SCREEN", screenPath.c_str(), 1);
    setenv("PARVO_STATE", result.stateDir.c_str(), 1);
    if (machinePath.empty()) {
      unsetenv("PARVO_MACHINE");
    } else {
      setenv("PARVO_MACHINE", machinePath.c_str(), 1);
    }
    // After the settings above, so that a test's own variables win over them, PARVO_KEYS included.
    for (const auto& [k, v] : request.env) setenv(k.c_str(), v.c_str(), 1);
    std::vector<char*> argv;
    for (std::string& a : argStrings) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(binary.c_str(), argv.data());
    // Reached only when execv fails. _exit ends the child without running the exit handlers or
    // flushing the stdio buffers it copied from the test process; 127 is what a shell reports for
    // a command it cannot find.
    _exit(127);
  }
  int status = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(request.timeoutSeconds);
  // Polls every 2 ms without blocking, so that the deadline can be checked in between. After
  // SIGKILL the blocking waitpid reaps the child and fills in the status, which then comes out as
  // 137 (128 + 9).
  for (;;) {
    const pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) break;
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      ADD_FAILURE() << request.program << " did not end within " << request.timeoutSeconds << " s";
      break;
    }
    usleep(2000);
  }
  result.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  result.standardOutput = ReadFile(outPath);
  result.standardError = ReadFile(errPath);
  // A run that wrote no screen file reads as an empty text here and so gives no dumps.
  result.dumps = ParseDumps(ReadFile(screenPath));
  return result;
}

}  // namespace testing_support
