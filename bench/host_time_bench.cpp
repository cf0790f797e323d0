// What the host charges a station for waiting: the processor time of one
// sleep of a frame's cable time that ends by its timeout (the sleep a
// station makes to hand a frame to the wire at its end), with the wire's
// descriptor watched as a station watches it, and of one look at the
// descriptor that does not sleep. A station testing wakes about twice a
// frame, so the first figure times twice the frame rate is the least a
// station can cost on this host, whatever the program does.
#include <benchmark/benchmark.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

#include "host/time/wire_pace.h"
#include "virtual_pc/lan_board/nic.h"

namespace {

// A datagram socket nobody writes to, as a quiet wire's.
class QuietWire {
 public:
  QuietWire() { socketpair(AF_UNIX, SOCK_DGRAM, 0, ends_); }
  ~QuietWire() {
    close(ends_[0]);
    close(ends_[1]);
  }
  int Descriptor() const { return ends_[0]; }

 private:
  int ends_[2] = {-1, -1};
};

// The CPU column is the figure: the process's processor time per wake-up,
// the kernel's part included; Time is the sleep itself.
void BM_SleepUntilAFramesEnd(benchmark::State& state) {
  QuietWire wire;
  const auto span = std::chrono::nanoseconds(lan_board::Nic::CableTime(1044));
  for (auto _ : state) {
    pollfd watched{wire.Descriptor(), POLLIN, 0};
    host::SteadyHostTime().Watch(span, &watched, 1);
    benchmark::DoNotOptimize(watched.revents);
  }
}
BENCHMARK(BM_SleepUntilAFramesEnd)->MeasureProcessCPUTime()->Iterations(5000);

void BM_LookAtTheWire(benchmark::State& state) {
  QuietWire wire;
  for (auto _ : state) {
    pollfd watched{wire.Descriptor(), POLLIN, 0};
    host::SteadyHostTime().Watch(std::chrono::nanoseconds(0), &watched, 1);
    benchmark::DoNotOptimize(watched.revents);
  }
}
BENCHMARK(BM_LookAtTheWire)->MeasureProcessCPUTime();

}  // namespace
