// The virtual PC's own costs: a port access through the I/O bus (empty, a
// described device, the 8259 with its interrupt check), the BIOS tick read a
// waiting program repeats, and formatting a screen dump.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "host/screen_dump.h"
#include "virtual_pc/machine/machine.h"

namespace {

std::unique_ptr<vpc::Machine> BenchMachine(const char* name) {
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("parvo_vpc_bench_" + std::string(name));
  std::filesystem::remove_all(path);
  std::filesystem::create_directories(path);
  const std::string json = "{\"drives\": {\"C\": \"" + path.string() +
                           "\"}, \"io_devices\": [{\"base\": \"0x300\", \"size\": 32}],"
                           " \"boards\": [{\"io_base\": \"0x6100\", \"irq\": 11}]}";
  return vpc::Machine::Create(json, "bench machine", path.string(), path.string());
}

void BM_PortReadEmpty(benchmark::State& state) {
  auto machine = BenchMachine("empty");
  platform::PortIo& io = *machine->Services().portIo;
  for (auto _ : state) benchmark::DoNotOptimize(io.In8(0x280));
}
BENCHMARK(BM_PortReadEmpty);

void BM_PortReadDevice(benchmark::State& state) {
  auto machine = BenchMachine("device");
  platform::PortIo& io = *machine->Services().portIo;
  for (auto _ : state) benchmark::DoNotOptimize(io.In16(0x304));
}
BENCHMARK(BM_PortReadDevice);

void BM_PortRead61h(benchmark::State& state) {
  auto machine = BenchMachine("p61");
  platform::PortIo& io = *machine->Services().portIo;
  for (auto _ : state) benchmark::DoNotOptimize(io.In8(0x61));
}
BENCHMARK(BM_PortRead61h);

void BM_PortWritePicMask(benchmark::State& state) {
  auto machine = BenchMachine("pic");
  platform::PortIo& io = *machine->Services().portIo;
  for (auto _ : state) io.Out8(0xA1, 0x8E);
}
BENCHMARK(BM_PortWritePicMask);

void BM_TickRead(benchmark::State& state) {
  auto machine = BenchMachine("ticks");
  platform::Timer& timer = *machine->Services().timer;
  platform::PortIo& io = *machine->Services().portIo;
  for (auto _ : state) {
    // A port access between reads keeps the clock from jumping a tick each time.
    (void)io.In8(0x61);
    benchmark::DoNotOptimize(timer.GetTickCount());
  }
}
BENCHMARK(BM_TickRead);

void BM_ScreenDump(benchmark::State& state) {
  std::vector<uint8_t> cells(4000);
  for (size_t i = 0; i < cells.size(); ++i) cells[i] = static_cast<uint8_t>(i * 37 + 11);
  size_t bytes = 0;
  for (auto _ : state) {
    const std::string dump = host::FormatScreenDump("bench", cells.data());
    bytes += dump.size();
    benchmark::DoNotOptimize(dump.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(bytes));
}
BENCHMARK(BM_ScreenDump);

}  // namespace
