// How fast the board model answers: single register accesses through the
// I/O bus, and a 16 KB remote-DMA write and read as the RAM test does them.
#include <benchmark/benchmark.h>

#include "tests/lan_board/register_sequences.h"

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

}  // namespace
