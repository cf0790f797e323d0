// The diagnostics as a user waits for them: on-board test cycles on the On
// Board Diagnostics screen (one key handled per cycle, the way the screen
// resumes after a key), in virtual and in real time, and the wall time of a
// whole scripted "parvolin /T" run.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/helpers.h"
#include "setup_diag/adapter/onboard_diagnostics.h"
#include "setup_diag/diag/onboard_window.h"
#include "setup_diag/program/board_table.h"
#include "setup_diag/ui/text_screen.h"
#include "setup_diag/ui/window.h"
#include "virtual_pc/machine/machine.h"

// One benchmark runs the diagnostics inside this process on a virtual machine it creates and
// binds; the other starts the separate parvolin program and waits for it to exit. Both begin in a
// folder that FreshFolder has just emptied, and both describe one board at the same I/O base and
// interrupt. The in-process benchmark works through globals (the text screen, the adapter context,
// the window), so these are set up before its timed loop and released after it. The spawned run
// gets its set-up only through files, PARVO_ variables and its command line, and is judged by exit
// status and log size.
extern char** environ;

namespace {

namespace fs = std::filesystem;

// Has to agree with the io_base text in kMachine, because the diagnostics are pointed at this port
// directly.
constexpr uint16_t kIoBase = 0x6100;
const char kMachine[] = "{\"boards\": [{\"io_base\": \"0x6100\", \"irq\": 11}]}";

// Removing the folder first keeps files of an earlier run from changing the result. Both
// filesystem calls throw on failure, so a returned path exists and is empty.
fs::path FreshFolder(const char* name) {
  const fs::path path = fs::temp_directory_path() / ("parvo_diag_bench_" + std::string(name));
  fs::remove_all(path);
  fs::create_directories(path);
  return path;
}

void BM_OnBoardScreenCycle(benchmark::State& state) {
  const std::string stateDir = FreshFolder("screen").string();
  auto machine = vpc::Machine::Create(kMachine, "bench machine", stateDir, stateDir);
  machine->Bind();
  ChooseTextScreen(3);
  adapterContext = {kIoBase, 11};
  FillOnBoardValues();
  OpenWindow(onBoardWindow);
  // Set for the first cycle only; the loop clears it, so later cycles carry on from the first.
  uint8_t clearFlag = 1;
  // Taken after the window is open, so the virtual time of the set-up stays out of the counters.
  const vpc::Nanoseconds start = machine->GetClock().Now();
  for (auto _ : state) {
    // A key already waiting: the call runs one cycle and returns.
    machine->PressKey('a', 0x1E);
    RunOnboardDiagnostics(kIoBase, clearFlag);
    clearFlag = 0;
    benchmark::DoNotOptimize(platform::ReadKey());
  }
  // The clock counts nanoseconds: 50 cycles over 2,000,000,000 ns are 2 virtual seconds, giving 40
  // ms per cycle and 25 cycles per second.
  const double virtualSeconds = static_cast<double>(machine->GetClock().Now() - start) / 1e9;
  const double cycles = static_cast<double>(state.iterations());
  state.counters["virtual_ms_per_cycle"] = virtualSeconds * 1e3 / cycles;
  state.counters["cycles_per_virtual_s"] = cycles / virtualSeconds;
  state.counters["cycles_per_real_s"] = benchmark::Counter(cycles, benchmark::Counter::kIsRate);
  CloseWindow(onBoardWindow);
  TextScreen = nullptr;
}
BENCHMARK(BM_OnBoardScreenCycle)->Unit(benchmark::kMillisecond);

// If the link cannot be read, the path is empty and the result is the bare name, which is then
// looked up in the current directory.
std::string ProgramNextToThisOne(const char* name) {
  std::error_code error;
  const fs::path self = fs::read_symlink("/proc/self/exe", error);
  return (self.parent_path() / name).string();
}

// The whole /T run headless: STEP 0 with its 2032-line map, discovery, the
// 255 cycles, the log written and committed.
void BM_ScriptedTestLogRun(benchmark::State& state) {
  const std::string program = ProgramNextToThisOne("parvolin");
  if (!fs::exists(program)) {
    state.SkipWithError(("no " + program).c_str());
    return;
  }
  const fs::path folder = FreshFolder("testlog");
  const fs::path work = folder / "work";
  fs::create_directories(work);
  std::ofstream(folder / "keys.txt").close();
  // The temporary stream closes at the end of the statement, so the file is complete before the
  // program starts.
  std::ofstream(work / "CONFIG.SYS") << "FILES=30\r\n";
  std::ofstream(folder / "machine.json")
      << "{\"drives\": {\"C\": \"" << work.string()
      << "\"}, \"boards\": [{\"io_base\": \"0x6100\", \"irq\": 11}]}";
  std::vector<std::string> settings = {
      "PARVO_KEYS=" + (folder / "keys.txt").string(),
      "PARVO_SCREEN=" + (folder / "screen.txt").string(),
      "PARVO_MACHINE=" + (folder / "machine.json").string(),
      "PARVO_STATE=" + (folder / "state").string()};
  std::vector<char*> environment;
  // The pointers lead into the strings of settings, so that vector must neither grow nor go away
  // while environment is in use.
  for (std::string& s : settings) environment.push_back(s.data());
  // Inherited PARVO_ variables are dropped so they cannot compete with the ones above:
  // PARVO_KEYS=x matches at position 0 and is left out, PATH=/bin is kept.
  for (char** e = environ; *e != nullptr; ++e) {
    if (std::string(*e).rfind("PARVO_", 0) != 0) environment.push_back(*e);
  }
  environment.push_back(nullptr);
  std::string argument0 = program;
  std::string argument1 = "/T";
  char* arguments[] = {argument0.data(), argument1.data(), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  for (auto _ : state) {
    pid_t pid = 0;
    if (posix_spawn(&pid, program.c_str(), &actions, nullptr, arguments,
                    environment.data()) != 0) {
      state.SkipWithError("cannot start parvolin");
      break;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // A program ended by a signal has no exit status, so WIFEXITED is asked first.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      state.SkipWithError("parvolin /T did not end with status 0");
      break;
    }
  }
  posix_spawn_file_actions_destroy(&actions);
  if (fs::file_size(work / "K731LOG") < 200000) state.SkipWithError("the log is incomplete");
}
// The work happens in a child process, so wall time is measured rather than this process's own
// processor time.
BENCHMARK(BM_ScriptedTestLogRun)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace
