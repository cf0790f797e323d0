// How fast the board model answers: single register accesses through the
// I/O bus, a 16 KB remote-DMA write and read as the RAM test does them, a
// loopback step, a frame onto the cable with and without a capture, and the
// frame check sequence of a frame.
#include <stdlib.h>
#include <unistd.h>

#include <vector>

#include <benchmark/benchmark.h>

#include "tests/lan_board/register_sequences.h"
#include "virtual_pc/lan_board/crc32.h"

namespace {

using board_test::BoardRig;
namespace port = board_test::port;

void BM_RegisterReadIsr(benchmark::State& state) {
  BoardRig rig;
  for (auto _ : state) benchmark::DoNotOptimize(rig.In8(port::kIsr));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RegisterReadIsr);

void BM_RegisterWriteReadBack(benchmark::State& state) {
  BoardRig rig;
  rig.Out8(port::kCommand, 0x61);
  uint8_t v = 0;
  for (auto _ : state) {
    rig.Out8(0x08, v);
    benchmark::DoNotOptimize(rig.In8(0x08));
    ++v;
  }
  state.SetItemsProcessed(2 * state.iterations());
}
BENCHMARK(BM_RegisterWriteReadBack);

void RemoteDma(BoardRig& rig, uint8_t command) {
  rig.Out8(port::kDcr, 0x49);
  rig.Out16(port::kRsar0, 0x4000);
  rig.Out16(port::kRbcr0, 0x4000);
  rig.Out8(port::kCommand, command);
}

void BM_RemoteDma16KWrite16(benchmark::State& state) {
  BoardRig rig;
  board_test::InitAdapter(rig);
  for (auto _ : state) {
    RemoteDma(rig, 0x12);
    for (uint16_t i = 0; i < 0x2000; ++i) rig.Out16(port::kData, i);
  }
  state.SetBytesProcessed(state.iterations() * 0x4000);
}
BENCHMARK(BM_RemoteDma16KWrite16);

void BM_RemoteDma16KRead16(benchmark::State& state) {
  BoardRig rig;
  board_test::InitAdapter(rig);
  for (auto _ : state) {
    RemoteDma(rig, 0x0A);
    for (uint16_t i = 0; i < 0x2000; ++i) benchmark::DoNotOptimize(rig.In16(port::kData));
  }
  state.SetBytesProcessed(state.iterations() * 0x4000);
}
BENCHMARK(BM_RemoteDma16KRead16);

void BM_RemoteDma16KWrite32(benchmark::State& state) {
  BoardRig rig;
  board_test::InitAdapter(rig);
  for (auto _ : state) {
    RemoteDma(rig, 0x12);
    for (uint32_t i = 0; i < 0x1000; ++i) rig.Out32(port::kData, i);
  }
  state.SetBytesProcessed(state.iterations() * 0x4000);
}
BENCHMARK(BM_RemoteDma16KWrite32);

void BM_RemoteDma16KRead32(benchmark::State& state) {
  BoardRig rig;
  board_test::InitAdapter(rig);
  for (auto _ : state) {
    RemoteDma(rig, 0x0A);
    for (uint32_t i = 0; i < 0x1000; ++i) benchmark::DoNotOptimize(rig.In32(port::kData));
  }
  state.SetBytesProcessed(state.iterations() * 0x4000);
}
BENCHMARK(BM_RemoteDma16KRead32);

void BM_LoopbackStep(benchmark::State& state) {
  BoardRig rig;
  board_test::InitAdapter(rig);
  for (auto _ : state) {
    benchmark::DoNotOptimize(board_test::LoopbackTransmit(rig, {true, false, 0x41, 0x02}));
  }
}
BENCHMARK(BM_LoopbackStep);

// One 1040-byte frame onto the cable in normal operation (no segment), with
// the capture file off (0) or on (1): what recording and flushing a frame
// costs.
void BM_FrameOntoTheCable(benchmark::State& state) {
  std::string entry = "{}";
  std::string file;
  if (state.range(0) != 0) {
    char path[] = "/tmp/parvo-bench-captureXXXXXX";
    const int fd = mkstemp(path);
    if (fd >= 0) close(fd);
    file = path;
    entry = R"({"capture": ")" + file + R"("})";
  }
  {
    BoardRig rig(entry);
    board_test::InitAdapter(rig);
    rig.Out8(port::kDcr, 0x49);
    rig.Out8(port::kTcr, 0x00);
    rig.Out16(port::kRsar0, 0x4000);
    rig.Out16(port::kRbcr0, 1040);
    rig.Out8(port::kCommand, 0x12);
    for (uint16_t i = 0; i < 520; ++i) rig.Out16(port::kData, 0xA5A5);
    rig.Out8(port::kCommand, 0x22);
    for (auto _ : state) {
      rig.Out16(port::kTbcr0, 1040);
      rig.Out8(port::kCommand, 0x26);
      while (rig.In8(port::kCommand) & 0x04) rig.Wait(100 * vpc::kMicrosecond);
      rig.Out8(port::kIsr, 0x0A);
    }
  }
  state.SetItemsProcessed(state.iterations());
  if (!file.empty()) unlink(file.c_str());
}
// A fixed count keeps the capture file near 21 MB.
BENCHMARK(BM_FrameOntoTheCable)->Arg(0)->Arg(1)->Iterations(20000);

// The check sequence of a frame of range(0) bytes: computed once on
// transmission and once on reception for every frame.
void BM_FrameCheckSequence(benchmark::State& state) {
  std::vector<uint8_t> frame(static_cast<size_t>(state.range(0)));
  for (size_t i = 0; i < frame.size(); ++i) frame[i] = static_cast<uint8_t>(i * 7 + 3);
  for (auto _ : state) {
    benchmark::DoNotOptimize(lan_board::FrameCheckSequence(frame.data(), frame.size(), false));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_FrameCheckSequence)->Arg(60)->Arg(1036);

}  // namespace
