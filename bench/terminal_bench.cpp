// What the terminal renderer sends for typical screen changes: a counter that
// a test loop rewrites, a whole new screen, and a present with no change.
// The renderer draws into a pseudo-terminal; the bytes arriving at its
// other end are counted.
#include <benchmark/benchmark.h>
#include <curses.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

#include "host/terminal/terminal_screen.h"

namespace {

// A pseudo-terminal of 100 x 30 with a curses screen on it and a reader that
// counts what comes out.
class PseudoTerminal {
 public:
  // If openpty fails, the members keep their initial values, Ready() is false and the destructor
  // finds nothing to release.
  explicit PseudoTerminal(const char* type) {
    winsize size{};
    size.ws_row = 30;
    size.ws_col = 100;
    if (openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) return;
    // Each stream gets its own duplicate, so closing it leaves slave_ open for OutputFd() users.
    output_ = fdopen(dup(slave_), "w");
    input_ = fdopen(dup(slave_), "r");
    // The reader starts before curses writes anything; with nobody reading, a full terminal buffer
    // would block the writer.
    reader_ = std::thread([this] { Drain(); });
    screen_ = newterm(type, output_, input_);
    if (screen_ != nullptr) set_term(screen_);
  }
  // The order matters: endwin still writes through the streams, so they close after it. The
  // reader's read ends only when the last slave descriptor is closed, both duplicates included, so
  // the join comes after those closes. The master closes last, when no thread reads it any more.
  ~PseudoTerminal() {
    if (screen_ != nullptr) {
      endwin();
      delscreen(screen_);
    }
    if (output_ != nullptr) std::fclose(output_);
    if (input_ != nullptr) std::fclose(input_);
    if (slave_ >= 0) close(slave_);  // the reader sees the end
    if (reader_.joinable()) reader_.join();
    if (master_ >= 0) close(master_);
  }
  PseudoTerminal(const PseudoTerminal&) = delete;
  PseudoTerminal& operator=(const PseudoTerminal&) = delete;

  bool Ready() const { return screen_ != nullptr; }
  int OutputFd() const { return slave_; }

  // The bytes received so far, once the output has stopped coming.
  long SettledBytes() {
    // No count equals -1, so at least one 20 ms pause always takes place. With nothing received,
    // before goes from -1 to 0, the pause passes, 0 equals 0 and the result is 0.
    long before = -1;
    while (before != received_.load()) {
      before = received_.load();
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return before;
  }

 private:
  // Runs on reader_ until read reports the end or an error, which is how closing the slave side
  // stops the thread.
  void Drain() {
    std::array<char, 4096> buffer;
    for (;;) {
      const ssize_t count = read(master_, buffer.data(), buffer.size());
      if (count <= 0) return;
      received_ += count;
    }
  }

  int master_ = -1;
  int slave_ = -1;
  FILE* output_ = nullptr;
  FILE* input_ = nullptr;
  SCREEN* screen_ = nullptr;
  std::thread reader_;
  // Written by the reader and polled by the benchmark thread, hence atomic. The thread starts in
  // the constructor's body, when this member is already initialised.
  std::atomic<long> received_{0};
};

// A screen like the diagnostics screen: blue desktop, a framed window, texts.
std::array<uint8_t, host::kScreenBytes> DiagnosticsLikeScreen() {
  std::array<uint8_t, host::kScreenBytes> cells{};
  // Each cell is two bytes, character then attribute, in rows of 80: cell 410 is row 5, column 10,
  // at bytes 820 and 821.
  for (int i = 0; i < host::kScreenBytes / 2; ++i) {
    const int row = i / 80;
    const int column = i % 80;
    const bool window = row >= 5 && row <= 18 && column >= 10 && column <= 69;
    cells[2 * i] = window ? ' ' : 0xB1;
    cells[2 * i + 1] = window ? 0x1F : 0x17;
    if (window && (row == 5 || row == 18)) cells[2 * i] = 0xCD;
    // Comes after the horizontal edges and overwrites them at the corners, so cell 410 ends up as
    // 0xBA, not 0xCD.
    if (window && (column == 10 || column == 69)) cells[2 * i] = 0xBA;
    if (window && row == 8 && column > 12 && column < 40) cells[2 * i] = 'a' + column % 26;
  }
  return cells;
}

// Writes a counter's value as eight decimal digits at row 10, column 40.
void WriteCounter(std::array<uint8_t, host::kScreenBytes>& cells, unsigned value) {
  // Fills from the last digit backwards with leading zeros: 42 becomes 00000042, its 2 at byte
  // 1694. Attributes are left alone, and digits beyond the eighth are dropped.
  for (int digit = 7; digit >= 0; --digit) {
    cells[2 * (10 * 80 + 40 + digit)] = static_cast<uint8_t>('0' + value % 10);
    value /= 10;
  }
}

constexpr platform::CursorState kHiddenCursor = {0x20, 0x00, 0, 0};
constexpr platform::CursorState kLineEditCursor = {0x0D, 0x0E, 12, 30};

void PresentCounter(benchmark::State& state, const char* type,
                    const platform::CursorState& cursor) {
  PseudoTerminal terminal(type);
  if (!terminal.Ready()) {
    state.SkipWithError("no curses screen on the pseudo-terminal");
    return;
  }
  host::TerminalScreen screen;
  screen.Start(terminal.OutputFd());
  auto cells = DiagnosticsLikeScreen();
  // The first full drawing goes out before the count starts, so only the counter's changes are
  // measured.
  screen.Present(cells.data(), false, cursor);
  const long start = terminal.SettledBytes();
  unsigned counter = 0;
  for (auto _ : state) {
    // Incrementing first makes every present differ from the last: going from 9 to 10 changes two
    // digits, from 10 to 11 one.
    WriteCounter(cells, ++counter);
    screen.Present(cells.data(), false, cursor);
  }
  // The waiting in SettledBytes falls outside the timed loop. kAvgIterations divides by the
  // iterations: 3000 bytes over 100 presents are reported as 30.
  state.counters["bytes_per_present"] = benchmark::Counter(
      static_cast<double>(terminal.SettledBytes() - start), benchmark::Counter::kAvgIterations);
}

void BM_CounterChangeHiddenCursor(benchmark::State& state) {
  PresentCounter(state, "xterm-256color", kHiddenCursor);
}
BENCHMARK(BM_CounterChangeHiddenCursor);

void BM_CounterChangeVisibleCursor(benchmark::State& state) {
  // Only the cursor differs from the hidden-cursor case, so the gap between the two figures is the
  // cursor's cost.
  PresentCounter(state, "xterm-256color", kLineEditCursor);
}
BENCHMARK(BM_CounterChangeVisibleCursor);

void BM_CounterChangeEightColours(benchmark::State& state) {
  // Same cells and cursor as the first counter case; only the terminal type changes.
  PresentCounter(state, "xterm", kHiddenCursor);
}
BENCHMARK(BM_CounterChangeEightColours);

void BM_UnchangedScreen(benchmark::State& state) {
  PseudoTerminal terminal("xterm-256color");
  if (!terminal.Ready()) {
    state.SkipWithError("no curses screen on the pseudo-terminal");
    return;
  }
  host::TerminalScreen screen;
  screen.Start(terminal.OutputFd());
  const auto cells = DiagnosticsLikeScreen();
  screen.Present(cells.data(), false, kHiddenCursor);
  const long start = terminal.SettledBytes();
  // The cells are constant, so any bytes counted are what a present sends without a change.
  for (auto _ : state) screen.Present(cells.data(), false, kHiddenCursor);
  state.counters["bytes_per_present"] = benchmark::Counter(
      static_cast<double>(terminal.SettledBytes() - start), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_UnchangedScreen);

// Every cell changes: the desktop and a screen of coloured text swap.
void BM_WholeScreenChange(benchmark::State& state) {
  PseudoTerminal terminal("xterm-256color");
  if (!terminal.Ready()) {
    state.SkipWithError("no curses screen on the pseudo-terminal");
    return;
  }
  host::TerminalScreen screen;
  screen.Start(terminal.OutputFd());
  const auto desktop = DiagnosticsLikeScreen();
  std::array<uint8_t, host::kScreenBytes> text{};
  for (int i = 0; i < host::kScreenBytes / 2; ++i) {
    text[2 * i] = static_cast<uint8_t>('A' + i % 26);
    // Attributes run from 0x70 to 0x76 and the desktop uses 0x17 and 0x1F, so every cell differs
    // even where characters might match. Cell 27 is B with 0x76.
    text[2 * i + 1] = static_cast<uint8_t>(0x70 + i % 7);
  }
  screen.Present(desktop.data(), false, kHiddenCursor);
  const long start = terminal.SettledBytes();
  bool flip = false;
  for (auto _ : state) {
    // Toggled before use, so the first timed present shows the text; the desktop is already on the
    // screen and would send no change.
    flip = !flip;
    screen.Present(flip ? text.data() : desktop.data(), false, kHiddenCursor);
  }
  state.counters["bytes_per_present"] = benchmark::Counter(
      static_cast<double>(terminal.SettledBytes() - start), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_WholeScreenChange);

}  // namespace
