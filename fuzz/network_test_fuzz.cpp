// The on-network test fed arbitrary frames from the segment: a station on
// an in-process virtual PC runs the test as Initiator or Responder while the
// input's frames reach its board; then Esc. Whatever the frames, the test
// ends, its counts add up, the vectors, the 8259 masks and the keyboard are
// given back and the controller is stopped (AddressSanitizer watches every
// buffer on the way).
//
// Input: a role byte (bit 0: Responder), then frames: a length byte pair
// (low first, taken modulo 1515) and that many bytes, sent as they are.
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "platform/platform.h"
#include "setup_diag/adapter/adapter_layer_state.h"
#include "setup_diag/adapter/network_diagnostic.h"
#include "virtual_pc/lan_board/wire.h"
#include "virtual_pc/machine/machine.h"

namespace {

constexpr uint16_t kIoBase = 0x6100;
constexpr uint8_t kIrq = 11;
constexpr size_t kLongestFrame = 1514;

// Lets time jump while the program only waits; at every step of the test it
// hands the board one of the input's frames, and Esc once they have all
// gone.
class Driver : public vpc::MachineDriver {
 public:
  Driver(vpc::Machine& machine, lan_board::Wire& peer) : machine_(machine), peer_(peer) {}

  void Start(std::vector<std::vector<uint8_t>> frames) {
    // What the station sent before is of no interest; a full queue at the
    // peer only costs the station frames.
    std::vector<uint8_t> ignored;
    while (peer_.Receive(ignored)) {
    }
    frames_ = std::move(frames);
    next_ = 0;
    escAt_ = 0;
    pressed_ = false;
  }

  void AtWait(vpc::WaitKind, bool idle) override {
    Step();
    if (!idle) return;
    vpc::Clock& clock = machine_.GetClock();
    clock.AdvanceTo(std::min(clock.NextEventTime(), machine_.NextTickTime()));
  }
  void AtPortPacing() override { Step(); }

 private:
  void Step() {
    // Frames and Esc while the test runs (a key before it started would go
    // to the BIOS and leave the test waiting for another).
    if (!machine_.KeyboardVectorHooked()) return;
    const vpc::Nanoseconds now = machine_.GetClock().Now();
    if (next_ < frames_.size()) {
      peer_.Send(frames_[next_++]);
      if (next_ == frames_.size()) escAt_ = now + 5 * vpc::kMillisecond;
      return;
    }
    if (!pressed_ && now >= escAt_ && machine_.KeyboardQuiet()) {
      pressed_ = true;
      machine_.PressKey(0x1B, 0x01);
    }
  }

  vpc::Machine& machine_;
  lan_board::Wire& peer_;
  std::vector<std::vector<uint8_t>> frames_;
  size_t next_ = 0;
  vpc::Nanoseconds escAt_ = 0;
  bool pressed_ = false;
};

struct Station {
  std::unique_ptr<vpc::Machine> machine;
  std::unique_ptr<lan_board::Wire> peer;
  std::unique_ptr<Driver> driver;
};

Station& TheStation() {
  static Station station = [] {
    char folder[] = "/tmp/parvo-fuzz-network-XXXXXX";
    if (mkdtemp(folder) == nullptr) fuzz::Finding("no temporary folder");
    const std::string segment = std::string("ptp://") + folder + "/wire";
    Station s;
    s.machine = vpc::Machine::Create(
        R"({"boards": [{"io_base": "0x6100", "irq": 11, "node_id": "02:00:4C:50:00:51", "segment": ")" +
            segment + R"("}]})",
        "fuzz machine", folder, folder);
    s.peer = lan_board::OpenVdeWire(segment, "fuzz peer");
    s.driver = std::make_unique<Driver>(*s.machine, *s.peer);
    s.machine->SetDriver(s.driver.get());
    s.machine->Bind();
    return s;
  }();
  return station;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  Station& station = TheStation();
  const uint8_t role = (data[0] & 1) != 0 ? kRoleResponder : kRoleInitiator;
  std::vector<std::vector<uint8_t>> frames;
  for (size_t at = 1; at + 2 <= size;) {
    const size_t length = (data[at] | data[at + 1] << 8) % (kLongestFrame + 1);
    at += 2;
    const size_t take = std::min(length, size - at);
    frames.emplace_back(data + at, data + at + take);
    at += take;
  }
  station.driver->Start(std::move(frames));

  platform::Interrupts& interrupts = platform::GetInterrupts();
  platform::PortIo& io = platform::GetPortIo();
  const platform::InterruptVector keyboard = interrupts.GetVector(0x09);
  const platform::InterruptVector line = interrupts.GetVector(0x73);
  const uint8_t masterMask = io.In8(0x21);
  const uint8_t slaveMask = io.In8(0xA1);

  const uint8_t result = RunNetworkTest(kIoBase, kIrq, role);

  if (role == kRoleResponder) {
    fuzz::Expect(result == kResponderDone, "a Responder's result other than 00h");
  } else {
    fuzz::Expect(result == kNoResponder || (result & 0xF8) == kNetTestRan,
                 "an Initiator's result that is no result");
  }
  const NetCounters& c = adapterLayer.netCounters;
  fuzz::Expect(c.txTotal == c.txOk + c.txFail && c.rxTotal == c.rxOk + c.rxFail,
               "totals that are not the sums of their parts");
  fuzz::Expect(interrupts.GetVector(0x09) == keyboard, "the keyboard vector not given back");
  fuzz::Expect(interrupts.GetVector(0x73) == line, "the board's vector not given back");
  fuzz::Expect(io.In8(0x21) == masterMask && io.In8(0xA1) == slaveMask,
               "the 8259 masks not as they were");
  fuzz::Expect((io.In8(kIoBase) & 0x03) == 0x01, "the controller left running");
  uint16_t key = 0;
  fuzz::Expect(!platform::GetKeyboard().KeyAvailable(&key), "a key left in the BIOS buffer");
  return 0;
}
