// A virtual PC inside the test process, for what a scripted run cannot
// catch: the screen in the middle of a test that never looks at the
// keyboard, and DOS failures no host folder produces.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "platform/platform.h"
#include "setup_diag/ui/text_screen.h"
#include "tests/support/one_file_dos.h"
#include "tests/support/program_run.h"
#include "virtual_pc/machine/machine.h"

namespace diag_tests {

// Standard output kept; Exit unwinds to the test.
struct ProgramEnded {
  uint8_t status;
};

class RecordingProcess : public platform::Process {
 public:
  void WriteStandardOutput(const char* data, size_t size) override { output.append(data, size); }
  [[noreturn]] void Exit(uint8_t status) override { throw ProgramEnded{status}; }
  std::string output;
};

using testing_support::OneFileDos;

// Lets time jump while the program only waits (as a scripted run does),
// presses the space bar whenever the program waits for a key, and hands
// every wait and every 4096th port access to `watch`.
class WatchingDriver : public vpc::MachineDriver {
 public:
  explicit WatchingDriver(vpc::Machine& machine) : machine_(machine) {}
  std::function<void()> watch = [] {};

  void AtWait(vpc::WaitKind kind, bool idle) override {
    watch();
    if (kind != vpc::WaitKind::kTickRead && machine_.KeyboardQuiet()) {
      machine_.PressKey(' ', 0x39);
      return;
    }
    if (!idle) return;
    vpc::Clock& clock = machine_.GetClock();
    clock.AdvanceTo(std::min(clock.NextEventTime(), machine_.NextTickTime()));
  }
  void AtPortPacing() override { watch(); }

 private:
  vpc::Machine& machine_;
};

class InProcessPc : public ::testing::Test {
 protected:
  static constexpr uint16_t kIoBase = 0x6100;
  static constexpr uint8_t kIrq = 11;

  void SetUp() override {
    const std::string state = testing_support::MakeTempDir("diag-pc");
    machine_ = vpc::Machine::Create(
        "{\"boards\": [{\"io_base\": \"0x6100\", \"irq\": 11, \"cable\": \"none\"}]}",
        "test machine", state, state);
    driver_ = std::make_unique<WatchingDriver>(*machine_);
    machine_->SetDriver(driver_.get());
    platform::Services services = machine_->Services();
    services.process = &process_;
    services.dosFiles = &dos_;
    platform::Bind(services);
    // As at program start: nothing chosen yet (and never the screen of an
    // earlier test's machine).
    TextScreen = nullptr;
  }
  void TearDown() override {
    TextScreen = nullptr;
    machine_->SetDriver(nullptr);
    platform::Bind(platform::Services{});
  }

  std::string ScreenText(int row, int column, int length) const {
    std::string text;
    for (int i = 0; i < length; ++i) text += static_cast<char>(Cell(row, column + i));
    return text;
  }
  uint8_t Cell(int row, int column) const { return captured_[(row * 80 + column) * 2]; }
  uint8_t Attr(int row, int column) const { return captured_[(row * 80 + column) * 2 + 1]; }
  // Keeps the screen as it is now for the checks.
  void Capture() { std::memcpy(captured_, machine_->Screen(), sizeof captured_); }

  std::unique_ptr<vpc::Machine> machine_;
  std::unique_ptr<WatchingDriver> driver_;
  RecordingProcess process_;
  OneFileDos dos_;
  uint8_t captured_[4000] = {};
};

}  // namespace diag_tests
