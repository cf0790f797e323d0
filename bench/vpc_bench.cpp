// The virtual PC's own costs: a port access through the I/O bus (empty, a
// described device, the 8259 with its interrupt check; 8, 16 and 32 bits at
// a system port, a board register and the board's data port), the BIOS tick
// read a waiting program repeats, and formatting a screen dump.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "host/screen/screen_dump.h"
#include "virtual_pc/lan_board/identity.h"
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

// The ports of BM_PortIn and BM_PortOut: the master 8259 (its command and
// mask ports, nothing above), board registers (page 0: ID word or RSAR and
// RBCR) and the board's data port in a remote transfer through its RAM.
enum PortKind { kSystemPort, kBoardRegister, kBoardDataPort };
constexpr uint16_t kBoardBase = 0x6100;

platform::PortIo& BoardReady(vpc::Machine& machine) {
  platform::PciBios& pci = *machine.Services().pciBios;
  platform::PciAddress at{};
  pci.FindDevice(lan_board::ADAPTER_DEVICE_ID, lan_board::ADAPTER_VENDOR_ID, 0, &at);
  pci.WriteConfigByte(at, 0x04, 0x03);  // I/O space on
  platform::PortIo& io = *machine.Services().portIo;
  io.Out8(kBoardBase, 0x21);  // page 0, stopped
  io.Out8(kBoardBase + 0x0E, 0x49);  // DCR: word-wide
  io.Out8(kBoardBase + 0x01, 0x40);  // PSTART
  io.Out8(kBoardBase + 0x02, 0x80);  // PSTOP
  return io;
}

// A remote transfer of FFF0h bytes from 4000h, going round the RAM; `command`
// 0Ah reads, 12h writes.
void StartTransfer(platform::PortIo& io, uint8_t command) {
  io.Out16(kBoardBase + 0x08, 0x4000);
  io.Out16(kBoardBase + 0x0A, 0xFFF0);
  io.Out8(kBoardBase, command);
}

uint16_t PortOf(int64_t kind) {
  return kind == kSystemPort      ? 0x20
         : kind == kBoardRegister ? kBoardBase + 0x08
                                  : kBoardBase + 0x10;
}

// Arguments: the port kind and the width in bits. At the data port the
// transfer (`command`) starts again every 4096 accesses (before it runs out
// even at 32 bits), inside the timing.
template <typename Access>
void TimePortAccesses(benchmark::State& state, const char* name, uint8_t command, Access access) {
  auto machine = BenchMachine(name);
  platform::PortIo& io = BoardReady(*machine);
  const uint16_t port = PortOf(state.range(0));
  const unsigned width = static_cast<unsigned>(state.range(1) / 8);
  const bool data = state.range(0) == kBoardDataPort;
  unsigned sinceStart = 0;
  if (data) StartTransfer(io, command);
  for (auto _ : state) {
    if (data && ++sinceStart == 4096) {
      sinceStart = 0;
      StartTransfer(io, command);
    }
    access(io, port, width);
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_PortIn(benchmark::State& state) {
  TimePortAccesses(state, "in", 0x0A, [](platform::PortIo& io, uint16_t port, unsigned width) {
    if (width == 1) {
      benchmark::DoNotOptimize(io.In8(port));
    } else if (width == 2) {
      benchmark::DoNotOptimize(io.In16(port));
    } else {
      benchmark::DoNotOptimize(io.In32(port));
    }
  });
}
BENCHMARK(BM_PortIn)
    ->ArgNames({"port", "bits"})
    ->ArgsProduct({{kSystemPort, kBoardRegister, kBoardDataPort}, {8, 16, 32}});

void BM_PortOut(benchmark::State& state) {
  // At the 8259: OCW3 (read IRR) and the mask the BIOS leaves.
  const uint32_t value = state.range(0) == kSystemPort ? 0xB80A : 0x4000;
  TimePortAccesses(state, "out", 0x12, [value](platform::PortIo& io, uint16_t port, unsigned width) {
    if (width == 1) {
      io.Out8(port, static_cast<uint8_t>(value));
    } else if (width == 2) {
      io.Out16(port, static_cast<uint16_t>(value));
    } else {
      io.Out32(port, value);
    }
  });
}
BENCHMARK(BM_PortOut)
    ->ArgNames({"port", "bits"})
    ->ArgsProduct({{kSystemPort, kBoardRegister, kBoardDataPort}, {8, 16, 32}});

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
