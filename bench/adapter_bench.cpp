// On-board test cycles on an in-process virtual PC: how many cycles a second
// of virtual time holds (what a user would see on the counters of a real
// board at the pauses the tests use), and how fast the host runs them.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "setup_diag/adapter/adapter_layer_state.h"
#include "setup_diag/adapter/eeprom_access.h"
#include "setup_diag/adapter/onboard_tests.h"
#include "virtual_pc/machine/machine.h"

namespace {

// Runs the on-board tests against a one-board virtual PC that each benchmark builds and binds
// before any test code runs. The machine's clock is read before and after the loop, so the
// counters rest on virtual time, while the benchmark library times the host. The address here must
// match io_base in the JSON.
constexpr uint16_t kIoBase = 0x6100;
const char kMachine[] = "{\"boards\": [{\"io_base\": \"0x6100\", \"irq\": 11}]}";

// Emptying the folder keeps out anything stored by an earlier call; the library may call a
// benchmark function several times while it settles the iteration count.
std::string FreshStateDirectory(const char* name) {
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("parvo_adapter_bench_" + std::string(name));
  std::filesystem::remove_all(path);
  std::filesystem::create_directories(path);
  return path.string();
}

void BM_OnboardTestCycle(benchmark::State& state) {
  const std::string stateDir = FreshStateDirectory("cycle");
  auto machine = vpc::Machine::Create(kMachine, "bench machine", stateDir, stateDir);
  machine->Bind();
  // RunTestCycle takes no arguments, so the board address goes into the global adapterLayer;
  // zeroing the counters keeps an earlier call's failures out of the check below.
  adapterLayer.ioBase = kIoBase;
  adapterLayer.counters = {};
  const vpc::Nanoseconds start = machine->GetClock().Now();
  for (auto _ : state) RunTestCycle();
  // The clock counts nanoseconds: 2,000,000,000 over 50 iterations would be 2 s, 40 ms per cycle
  // and 25 cycles per virtual second.
  const double virtualSeconds =
      static_cast<double>(machine->GetClock().Now() - start) / 1e9;
  const double cycles = static_cast<double>(state.iterations());
  state.counters["virtual_ms_per_cycle"] = virtualSeconds * 1e3 / cycles;
  state.counters["cycles_per_virtual_s"] = cycles / virtualSeconds;
  state.counters["cycles_per_real_s"] =
      benchmark::Counter(cycles, benchmark::Counter::kIsRate);
  if (adapterLayer.counters.ramFail != 0 || adapterLayer.counters.loopbackFail != 0) {
    state.SkipWithError("the healthy board failed a test");
  }
}
BENCHMARK(BM_OnboardTestCycle)->Unit(benchmark::kMillisecond);

void BM_EepromTest(benchmark::State& state) {
  const std::string stateDir = FreshStateDirectory("eeprom");
  auto machine = vpc::Machine::Create(kMachine, "bench machine", stateDir, stateDir);
  machine->Bind();
  const vpc::Nanoseconds start = machine->GetClock().Now();
  for (auto _ : state) benchmark::DoNotOptimize(EepromTest(kIoBase));
  state.counters["virtual_s_per_test"] =
      static_cast<double>(machine->GetClock().Now() - start) / 1e9 /
      static_cast<double>(state.iterations());
}
BENCHMARK(BM_EepromTest)->Unit(benchmark::kMillisecond);

}  // namespace
