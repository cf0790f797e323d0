// Assembles a virtual PC: buses, the two 8259s, keyboard controller, port
// 61h, video, PCI BIOS, DOS and the boards of the description, and the BIOS
// and DOS services the programs call.
#include <algorithm>
#include "virtual_pc/machine/machine.h"

#include <array>
#include <cstring>
#include <deque>
#include <stdexcept>
#include <vector>

#include "virtual_pc/bios/bios_video.h"
#include "virtual_pc/files/file_store.h"
#include "virtual_pc/core/interrupt_controllers.h"
#include "virtual_pc/core/keyboard_controller.h"
#include "virtual_pc/core/pc_keyboard.h"
#include "virtual_pc/bios/pci_bios_service.h"
#include "virtual_pc/core/system_control_port.h"
#include "virtual_pc/dos/virtual_dos.h"
#include "virtual_pc/lan_board/lan_board.h"
#include "virtual_pc/machine/board_on_host.h"
#include "virtual_pc/network/segment_path.h"
#include "virtual_pc/machine/default_machine.h"
#include "virtual_pc/machine/machine_description.h"

namespace vpc {
namespace {

// 65536 / 1193182 s: the BIOS tick of 18.2 per second.
constexpr Nanoseconds kTickPeriod = 54925493;
constexpr size_t kBiosBufferKeys = 15;  // 16 slots, one always free
// IRQ 1 with the master controller at its customary base: 08h + 1.
constexpr uint8_t kKeyboardVector = 0x09;

// Snapshot numbers are eight bytes, low byte first, whatever the host's byte order: 0x0102 is
// stored as 02 01 and six zeros.
std::vector<uint8_t> U64Bytes(uint64_t value) {
  std::vector<uint8_t> bytes(8);
  for (int i = 0; i < 8; ++i) bytes[i] = static_cast<uint8_t>(value >> (8 * i));
  return bytes;
}

// The reverse of U64Bytes. It accepts any length: missing high bytes count as zero, an empty entry
// gives 0, and bytes past the eighth are ignored.
uint64_t BytesU64(const std::vector<uint8_t>& bytes) {
  uint64_t value = 0;
  for (size_t i = 0; i < 8 && i < bytes.size(); ++i) value |= static_cast<uint64_t>(bytes[i]) << (8 * i);
  return value;
}

class MachineImpl;

// The BIOS's own handler of a vector: what it does when no program has
// taken the vector over.
struct BiosVector {
  MachineImpl* machine;
  uint8_t number;
};

// One object is the whole PC, seen from two sides: the host calls the Machine overrides, the
// running program calls the nested services handed out by Services. The program's port accesses
// and BIOS waits go through PortRead, PortWrite and Wait, which move the clock, give the driver
// its turn and let pending interrupts in. The vectors and services hold pointers back into this
// object, so it must stay at one address for its whole life.
class MachineImpl : public Machine {
 public:
  MachineImpl(const MachineDescription& d, const std::string& stateDirectory, int stateFolderFd)
      : store_(stateDirectory, stateFolderFd),
        kbc_(pics_),
        port61_(clock_),
        video_(d.videoMode),
        pciBios_(pciBus_, d.pciBiosPresent, d.pciMechanism),
        context_{clock_, ioBus_, pciBus_, pics_, store_},
        tickStart_(d.ticks),
        keyboard_(*this),
        console_(*this),
        timer_(*this),
        ports_(*this),
        interrupts_(*this),
        process_(*this) {
    pics_.MapPorts(ioBus_);
    kbc_.MapPorts(ioBus_);
    ioBus_.Map(&port61_, 0x61, 1);
    for (const PortRange& range : d.ioDevices) {
      // Mapped in pieces of at most 8000h ports (mapping sizes are 16 bits),
      // each piece answering for its own ports.
      uint32_t base = range.base;
      // A range of 10000h ports at base 0 becomes two devices, at 0 and at 8000h, the second told
      // that it begins 8000h into the range. Without the split the size would wrap to 0 in 16
      // bits.
      for (uint32_t left = range.size; left > 0;) {
        const uint32_t part = left > 0x8000 ? 0x8000 : left;
        ranges_.push_back(std::make_unique<PortRangeDevice>(
            static_cast<uint16_t>(base), base - range.base, part, range.values));
        ioBus_.Map(ranges_.back().get(), static_cast<uint16_t>(base), static_cast<uint16_t>(part));
        base += part;
        left -= part;
      }
    }
    for (size_t i = 0; i < d.boards.size(); ++i) {
      boards_.push_back(CreateLanBoardOnHost(*d.boards[i], static_cast<int>(i), context_));
      if (!d.boards[i]->segment.empty()) {
        // Set by the description alone: a board with a segment counts as wired even if its
        // connection cannot be opened later.
        onWire_ = true;
        segments_.push_back({i, d.boards[i]->segment});
      }
    }
    std::map<char, std::string> drives = d.drives;
    // A description without drives gets the state directory's own disk as C. This stands outside
    // the try block, so a failure here is reported by Create without one of the keys chosen below.
    if (drives.empty()) drives['C'] = PrepareHardDisk(stateDirectory, stateFolderFd);
    try {
      dos_ = std::make_unique<VirtualDos>(drives, d.cwd, d.environment);
    } catch (const std::invalid_argument& e) {
      // The DOS names what it could not use: the current directory, or else
      // one of the drives or environment entries.
      const std::string reason = e.what();
      const char* key = reason.find("current directory") != std::string::npos ? "cwd"
                        : reason.find("environment") != std::string::npos ? "env"
                                                                           : "drives";
      throw DescriptionError(std::string(key) + ": " + reason);
    }
    // The counter is an int because a uint8_t would never reach 256. Each vector's context points
    // at its own biosVectors_ entry, which is how the one shared handler learns the number it was
    // called for.
    for (int n = 0; n < 256; ++n) {
      biosVectors_[n] = {this, static_cast<uint8_t>(n)};
      vectors_[n] = {&BiosInterrupt, &biosVectors_[n]};
    }
  }

  platform::Services Services() override {
    platform::Services s;
    s.video = &video_;
    s.keyboard = &keyboard_;
    s.console = &console_;
    s.timer = &timer_;
    s.portIo = &ports_;
    s.pciBios = &pciBios_;
    s.interrupts = &interrupts_;
    s.dosFiles = dos_.get();
    // The pointer is chosen at the time of this call, so SetCommands has to come before Services.
    // With none set, noCommands_ answers each command as a file not found.
    s.commands = commands_ != nullptr ? commands_ : &noCommands_;
    s.process = &process_;
    return s;
  }

  Clock& GetClock() override { return clock_; }
  IoBus& GetIoBus() override { return ioBus_; }
  PciBus& GetPciBus() override { return pciBus_; }
  IrqLines& GetIrqLines() override { return pics_; }
  VirtualDos& GetDos() override { return *dos_; }

  // The key enters as scan codes at the controller, not in the BIOS buffer, so a program that has
  // taken over the keyboard vector sees it too.
  void PressKey(uint8_t character, uint8_t scanCode) override {
    kbc_.Send(EncodeKeyPress(character, scanCode));
  }
  const uint8_t* Screen() override { return video_.Screen(); }
  bool Monochrome() override { return video_.Monochrome(); }
  platform::CursorState Cursor() override { return video_.GetCursor(0); }

  void SetDriver(MachineDriver* driver) override { driver_ = driver; }
  void SetCommands(platform::Commands* commands) override { commands_ = commands; }

  bool KeyboardQuiet() override {
    // A key can be waiting in three places: as codes in the controller, translated in the BIOS
    // buffer, or half delivered as the second byte DOS function 07h still owes.
    return biosBuffer_.empty() && kbc_.Idle() && !heldScanCode_;
  }
  Nanoseconds LastKeyTakenAt() override { return lastKeyTaken_; }
  bool KeyboardVectorHooked() override {
    return !(vectors_[kKeyboardVector] ==
             platform::InterruptVector{&BiosInterrupt, &biosVectors_[kKeyboardVector]});
  }
  uint32_t TickCount() override {
    // A waiting program reads the count over and over; it changes once a
    // tick period.
    const Nanoseconds now = clock_.Now();
    // The first test catches both the initial UINT64_MAX and a clock that a snapshot has set back;
    // the subtraction after it therefore cannot wrap.
    if (now < tickFrom_ || now - tickFrom_ >= kTickPeriod) {
      // Rounded down to the start of the period, so that the next recount falls on the tick itself
      // and not a period after this call. With a start of 100 ticks and three and a half periods
      // gone, the count is 103 and holds until the fourth period begins.
      tickFrom_ = now / kTickPeriod * kTickPeriod;
      tickCount_ = static_cast<uint32_t>((tickStart_ + now / kTickPeriod) % kTicksPerDay);
    }
    return tickCount_;
  }
  // Strictly later than now, even on a tick: at 54925493 ns the answer is 109850986. Wait relies
  // on this, since advancing to the present moment would leave an idle program stuck.
  Nanoseconds NextTickTime() override { return (clock_.Now() / kTickPeriod + 1) * kTickPeriod; }

  void DeliverInterrupts() override { TakeInterrupts(); }

  // Serves pending interrupts one after another until the controllers offer none. While a handler
  // runs the flag is off, so its own port accesses do not bring in another interrupt unless it
  // enables them or enters a BIOS wait.
  [[gnu::noinline]] void TakeInterrupts() {
    while (interruptsEnabled_) {
      const std::optional<uint8_t> vector = pics_.AcknowledgeNext();
      if (!vector) return;
      // The processor clears its interrupt flag on entry; the handler's
      // return restores it.
      interruptsEnabled_ = false;
      const platform::InterruptVector v = vectors_[*vector];
      // A program may have set a null handler; the interrupt is then acknowledged but nobody runs
      // for it.
      if (v.handler != nullptr) v.handler(v.context);
      interruptsEnabled_ = true;
    }
  }

  bool OnExternalWire() override { return onWire_; }
  bool WireLive() override {
    if (!onWire_) return false;
    for (const auto& board : boards_) {
      if (board->LiveOnWire()) return true;
    }
    return false;
  }

  Nanoseconds WireRoom() override {
    // The tightest live board decides. UINT64_MAX means that no board is live and the wire sets no
    // limit.
    Nanoseconds room = UINT64_MAX;
    for (const auto& board : boards_) {
      if (board->LiveOnWire()) room = std::min(room, board->RingRoom());
    }
    return room;
  }
  WireLosses LossesOnWire() override {
    WireLosses losses;
    for (const auto& board : boards_) losses += board->Losses();
    return losses;
  }
  void WireDescriptors(std::vector<int>& descriptors) override {
    if (!onWire_) return;
    for (const auto& board : boards_) {
      const int fd = board->WireDescriptor();
      if (fd >= 0) descriptors.push_back(fd);
    }
  }
  void WireReadable() override {
    for (const auto& board : boards_) board->WireReadable();
  }
  void HostWatchesWires() override {
    for (const auto& board : boards_) board->HostWatchesWire();
  }
  Nanoseconds NextFrameOut() override {
    Nanoseconds next = UINT64_MAX;
    for (const auto& board : boards_) next = std::min(next, board->NextFrameOut());
    return next;
  }
  void SendFramesDue(Nanoseconds host) override {
    for (const auto& board : boards_) board->SendFramesDue(host);
  }
  void HostTimeShifted(Nanoseconds back) override {
    for (const auto& board : boards_) board->HostTimeShifted(back);
  }

  std::vector<std::string> WireProblems() override {
    std::vector<std::string> problems;
    // The index kept with each URL is the board's place in the description, so the message names
    // the right entry even when boards without a segment precede it.
    for (const auto& [index, url] : segments_) {
      if (std::string problem = lan_board::SegmentProblem(url); !problem.empty()) {
        problems.push_back("boards[" + std::to_string(index) + "].segment: " + problem);
      }
    }
    return problems;
  }

  std::vector<std::string> LostCaptures() override {
    std::vector<std::string> lost;
    for (const auto& board : boards_) {
      if (std::string problem = board->CaptureProblem(); !problem.empty()) lost.push_back(problem);
    }
    return lost;
  }

  PaceRecord& Pace() override { return pace_; }

  const std::string& StandardOutput() override { return standardOutput_; }
  uint64_t BellsRung() override { return standardOutputBells_ + video_.BellsRung(); }

  Snapshot SaveSnapshot() override {
    Snapshot s;
    s["clock.now"] = U64Bytes(clock_.Now());
    video_.SaveTo(s);
    pics_.SaveTo(s);
    s["port61"] = {port61_.Latched()};
    // The entry's first byte is the shift state, then come two bytes for each buffered key, low
    // byte first. An empty buffer thus still gives one byte. With flags 0 and the key 3B00h
    // waiting, the entry is 00 00 3B.
    std::vector<uint8_t> keys{translator_.ShiftFlags()};
    for (uint16_t key : biosBuffer_) {
      keys.push_back(static_cast<uint8_t>(key));
      keys.push_back(static_cast<uint8_t>(key >> 8));
    }
    s["bios.keyboard"] = keys;
    s["bios.lastkey"] = U64Bytes(lastKeyTaken_);
    s["pace.largest_lag"] = U64Bytes(pace_.largestLag);
    s["pace.given_up"] = U64Bytes(pace_.givenUp);
    s["pace.behind"] = U64Bytes(pace_.behind);
    s["pace.last_at"] = U64Bytes(pace_.lastAt);
    s["pace.past_ring"] = U64Bytes(pace_.pastRing);
    for (const auto& board : boards_) board->SaveTo(s);
    dos_->SaveTo(s);
    return s;
  }

  void RestoreSnapshot(const Snapshot& s) override {
    // An entry the snapshot lacks leaves the present value alone, here and for the other entries
    // read directly in this method.
    if (auto it = s.find("clock.now"); it != s.end()) clock_.Reset(BytesU64(it->second));
    video_.RestoreFrom(s);
    pics_.RestoreFrom(s);
    if (auto it = s.find("port61"); it != s.end() && !it->second.empty()) {
      port61_.SetLatched(it->second[0]);
    }
    if (auto it = s.find("bios.keyboard"); it != s.end() && !it->second.empty()) {
      translator_.SetShiftFlags(it->second[0]);
      biosBuffer_.clear();
      // Keys are taken only as whole pairs: a single byte left at the end is ignored.
      for (size_t i = 1; i + 1 < it->second.size(); i += 2) {
        biosBuffer_.push_back(static_cast<uint16_t>(it->second[i] | it->second[i + 1] << 8));
      }
    }
    if (auto it = s.find("bios.lastkey"); it != s.end()) lastKeyTaken_ = BytesU64(it->second);
    if (auto it = s.find("pace.largest_lag"); it != s.end()) pace_.largestLag = BytesU64(it->second);
    if (auto it = s.find("pace.given_up"); it != s.end()) pace_.givenUp = BytesU64(it->second);
    if (auto it = s.find("pace.behind"); it != s.end()) pace_.behind = BytesU64(it->second);
    if (auto it = s.find("pace.last_at"); it != s.end()) pace_.lastAt = BytesU64(it->second);
    if (auto it = s.find("pace.past_ring"); it != s.end()) {
      pace_.pastRing = static_cast<uint32_t>(BytesU64(it->second));
    }
    for (const auto& board : boards_) board->RestoreFrom(s);
    dos_->RestoreFrom(s);
  }

 private:
  // ---- the processor's side: ports, waits, interrupts ----

  // A port access is the program's most frequent step: what it nearly
  // always does stays here, the rest (pacing the host, the keyboard port,
  // taking an interrupt) is called out of it.
  void BeforePortAccess() {
    // Time moves before the device is touched. A program that does nothing but poll a register
    // would otherwise see the clock stand still and wait forever for a timed change.
    clock_.Advance(kPortAccessTime);
    if (++portAccesses_ % kWirePacing == 0) PacePortAccesses();
  }

  [[gnu::noinline]] void PacePortAccesses() {
    // This runs only at multiples of kWirePacing, so kPortPacing takes effect where the count is a
    // multiple of both. A live wire gets the driver's attention at each call, other machines only
    // at the rarer step.
    if (driver_ != nullptr && (portAccesses_ % kPortPacing == 0 || WireLive())) {
      driver_->AtPortPacing();
    }
  }

  void AfterPortAccess() {
    // Interrupts come in after the access is complete, as between two instructions. The value read
    // is already held by the caller, so a handler that uses the same device cannot change it.
    if (interruptsEnabled_ && pics_.MayDeliver()) TakeInterrupts();
  }

  uint32_t PortRead(uint16_t port, unsigned width) {
    if (port == 0x60) return KeyboardPortRead(width);
    BeforePortAccess();
    const uint32_t value = ioBus_.Read(port, width);
    AfterPortAccess();
    return value;
  }

  // The same, and the key counts as taken once the controller has no more
  // codes to present.
  [[gnu::noinline]] uint32_t KeyboardPortRead(unsigned width) {
    BeforePortAccess();
    const uint32_t value = ioBus_.Read(0x60, width);
    // A key may be several codes long, and reading the first of them must not count as having
    // taken the key.
    if (kbc_.Idle()) lastKeyTaken_ = clock_.Now();
    AfterPortAccess();
    return value;
  }

  void PortWrite(uint16_t port, uint32_t value, unsigned width) {
    BeforePortAccess();
    ioBus_.Write(port, value, width);
    AfterPortAccess();
  }

  void Wait(WaitKind kind) {
    // Only waiting: the same wait again with no port access since the last
    // one. A program that checks the keyboard once between two tick waits
    // is still at work (it must not lose a tick there); one that keeps
    // alternating between waits is waiting too.
    if (portAccesses_ != accessesAtLastWait_) {
      accessesAtLastWait_ = portAccesses_;
      idle_ = false;
      alternations_ = 0;
    }
    // Two waits of the same kind in a row are idle at the second. With two kinds taking turns the
    // count rises by one each time, and the wait that brings it to 9 is the first idle one.
    alternations_ = kind == lastWaitKind_ ? 0 : alternations_ + 1;
    const bool idle =
        idle_ && (kind == lastWaitKind_ || alternations_ > kAlternatingWaits);
    idle_ = true;
    lastWaitKind_ = kind;
    if (driver_ != nullptr) {
      driver_->AtWait(kind, idle);
    } else if (idle) {
      // Without a host, waiting lets time run to whatever happens next.
      clock_.AdvanceTo(std::min(clock_.NextEventTime(), NextTickTime()));
    }
    // The BIOS services enable interrupts on entry (STI) and the flags come
    // back with their return: a wait always lets pending interrupts in.
    const bool saved = interruptsEnabled_;
    // Needed even if the program has disabled interrupts: a keystroke reaches the BIOS buffer only
    // through the keyboard interrupt, and ReadBiosKey would wait for it in vain. Afterwards the
    // program finds its own setting again.
    interruptsEnabled_ = true;
    DeliverInterrupts();
    interruptsEnabled_ = saved;
  }

  uint16_t ReadBiosKey() {
    while (biosBuffer_.empty()) Wait(WaitKind::kKeyboardRead);
    const uint16_t key = biosBuffer_.front();
    biosBuffer_.pop_front();
    lastKeyTaken_ = clock_.Now();
    return key;
  }

  // Static because a vector holds a plain function and a context; the context leads back to the
  // machine and the vector number.
  static void BiosInterrupt(void* context) {
    const BiosVector& v = *static_cast<BiosVector*>(context);
    v.machine->RunBiosInterrupt(v.number);
  }

  void RunBiosInterrupt(uint8_t number) {
    if (number == kKeyboardVector) {
      // The BIOS keyboard handler: take the scan code, translate it, store
      // the key (a full buffer drops it), end the interrupt.
      const uint8_t code = static_cast<uint8_t>(PortRead(0x60, 1));
      // Not every code completes a key; one that does not yields nothing here but still needs the
      // end of interrupt below.
      if (const std::optional<uint16_t> key = translator_.Feed(code)) {
        if (biosBuffer_.size() < kBiosBufferKeys) biosBuffer_.push_back(*key);
      }
      // The keyboard's line is on the master controller, so one end-of-interrupt command to port
      // 20h is enough. Without it the controller would hold back further keys.
      PortWrite(0x20, 0x20, 1);
      return;
    }
    // Any other hardware line the BIOS has no use for: end the interrupt.
    const uint8_t masterBase = pics_.Master().VectorBase();
    // The bases are read at each call because a program can set the controllers to other vectors.
    // A number outside both ranges is no hardware interrupt, and nothing is done for it.
    const uint8_t slaveBase = pics_.Slave().VectorBase();
    if (number >= slaveBase && number < slaveBase + 8) {
      // The slave reports through a line of the master, so both must be told. With the slave at
      // 70h, IRQ 11 arrives as 73h and takes this way.
      PortWrite(0xA0, 0x20, 1);
      PortWrite(0x20, 0x20, 1);
    } else if (number >= masterBase && number < masterBase + 8) {
      PortWrite(0x20, 0x20, 1);
    }
  }

  // ---- the services ----

  class KeyboardService : public platform::Keyboard {
   public:
    explicit KeyboardService(MachineImpl& m) : m_(m) {}
    uint16_t ReadKey() override { return m_.ReadBiosKey(); }
    // Only looks: the key stays in the buffer for ReadKey to take. The wait comes first, so a key
    // whose interrupt is pending is already seen by this call. A null pointer asks only whether
    // there is one.
    bool KeyAvailable(uint16_t* key) override {
      m_.Wait(WaitKind::kKeyboardPoll);
      if (m_.biosBuffer_.empty()) return false;
      if (key != nullptr) *key = m_.biosBuffer_.front();
      return true;
    }
   private:
    MachineImpl& m_;
  };

  class ConsoleService : public platform::Console {
   public:
    explicit ConsoleService(MachineImpl& m) : m_(m) {}
    // A key without a character takes two calls. F1 is 3B00h in the buffer: the first call returns
    // 0 and holds 3Bh, the next returns 3Bh at once, without waiting and without touching the
    // buffer.
    uint8_t DirectInput() override {
      if (m_.heldScanCode_) {
        const uint8_t scan = *m_.heldScanCode_;
        m_.heldScanCode_.reset();
        return scan;
      }
      const uint16_t key = m_.ReadBiosKey();
      const uint8_t character = static_cast<uint8_t>(key);
      if (character == 0) m_.heldScanCode_ = static_cast<uint8_t>(key >> 8);
      return character;
    }
    void DirectOutput(uint8_t character) override {
      if (character == 0xFF) return;  // DL = FFh asks for input instead
      m_.video_.Teletype(character);
    }
   private:
    MachineImpl& m_;
  };

  class TimerService : public platform::Timer {
   public:
    explicit TimerService(MachineImpl& m) : m_(m) {}
    uint32_t GetTickCount() override {
      // Waiting before reading lets time pass first, so a loop on the tick count sees it change.
      m_.Wait(WaitKind::kTickRead);
      return m_.TickCount();
    }
   private:
    MachineImpl& m_;
  };

  class PortService : public platform::PortIo {
   public:
    explicit PortService(MachineImpl& m) : m_(m) {}
    uint8_t In8(uint16_t port) override { return static_cast<uint8_t>(m_.PortRead(port, 1)); }
    uint16_t In16(uint16_t port) override { return static_cast<uint16_t>(m_.PortRead(port, 2)); }
    uint32_t In32(uint16_t port) override { return m_.PortRead(port, 4); }
    void Out8(uint16_t port, uint8_t value) override { m_.PortWrite(port, value, 1); }
    void Out16(uint16_t port, uint16_t value) override { m_.PortWrite(port, value, 2); }
    void Out32(uint16_t port, uint32_t value) override { m_.PortWrite(port, value, 4); }
   private:
    MachineImpl& m_;
  };

  class InterruptService : public platform::Interrupts {
   public:
    explicit InterruptService(MachineImpl& m) : m_(m) {}
    platform::InterruptVector GetVector(uint8_t number) override { return m_.vectors_[number]; }
    void SetVector(uint8_t number, platform::InterruptVector vector) override {
      m_.vectors_[number] = vector;
    }
    // Disabling loses nothing: requests stay pending in the controllers. Enabling does not run a
    // handler by itself; the next port access or wait takes what is pending.
    void Disable() override { m_.interruptsEnabled_ = false; }
    void Enable() override { m_.interruptsEnabled_ = true; }
   private:
    MachineImpl& m_;
  };

  class ProcessService : public platform::Process {
   public:
    explicit ProcessService(MachineImpl& m) : m_(m) {}
    void WriteStandardOutput(const char* data, size_t size) override {
      // Standard output is collected here and not drawn on the screen. Its bell characters are
      // counted as they pass, and BellsRung adds them to those of the video.
      m_.standardOutput_.append(data, size);
      m_.standardOutputBells_ += static_cast<uint64_t>(std::count(data, data + size, '\a'));
    }
    // Leaves the program by an exception, which unwinds its calls up to whoever ran it and catches
    // ProcessExit.
    [[noreturn]] void Exit(uint8_t status) override { throw ProcessExit{status}; }
   private:
    MachineImpl& m_;
  };

  class NoCommands : public platform::Commands {
   public:
    uint16_t Execute(const char*, const char*, uint8_t*) override {
      return platform::kDosFileNotFound;
    }
  };

  // The order of these members matters: they are constructed from the top down, and the
  // controllers, port 61h, the PCI BIOS and the context take references to members above them. The
  // boards come after all they use, so they are destroyed first.
  Clock clock_;
  IoBus ioBus_;
  PciBus pciBus_;
  FileStore store_;
  InterruptControllers pics_;
  KeyboardController kbc_;
  SystemControlPort port61_;
  BiosVideo video_;
  PciBiosService pciBios_;
  DeviceContext context_;
  std::vector<std::unique_ptr<PortRangeDevice>> ranges_;
  std::vector<std::unique_ptr<lan_board::LanBoard>> boards_;
  std::unique_ptr<VirtualDos> dos_;

  std::array<BiosVector, 256> biosVectors_{};
  // The handlers in force, which programs may replace. The BIOS's own entries remain in
  // biosVectors_, so KeyboardVectorHooked can compare against them.
  std::array<platform::InterruptVector, 256> vectors_{};
  bool interruptsEnabled_ = true;
  BiosKeyTranslator translator_;
  std::deque<uint16_t> biosBuffer_;
  std::optional<uint8_t> heldScanCode_;  // DOS 07h's second byte
  Nanoseconds lastKeyTaken_ = 0;
  PaceRecord pace_;
  uint32_t tickStart_;
  // The tick count from tickFrom_ on, for one tick period (none yet, or
  // after the clock was set back).
  Nanoseconds tickFrom_ = UINT64_MAX;
  uint32_t tickCount_ = 0;
  bool onWire_ = false;
  std::vector<std::pair<size_t, std::string>> segments_;  // board, URL
  bool idle_ = false;
  // Waits in a row each of another kind than the one before, with no port
  // access: past this many the program counts as only waiting.
  static constexpr unsigned kAlternatingWaits = 8;
  unsigned alternations_ = 0;
  WaitKind lastWaitKind_ = WaitKind::kKeyboardPoll;
  uint64_t portAccesses_ = 0;
  uint64_t accessesAtLastWait_ = 0;
  std::string standardOutput_;
  uint64_t standardOutputBells_ = 0;

  MachineDriver* driver_ = nullptr;
  platform::Commands* commands_ = nullptr;
  NoCommands noCommands_;

  // Each service holds only a reference to the machine and keeps its state there, so the services
  // share one key buffer, one clock and one interrupt flag.
  KeyboardService keyboard_;
  ConsoleService console_;
  TimerService timer_;
  PortService ports_;
  InterruptService interrupts_;
  ProcessService process_;
};

}  // namespace

std::unique_ptr<Machine> Machine::Create(const std::string& descriptionJson,
                                         const std::string& name,
                                         const std::string& baseDirectory,
                                         const std::string& stateDirectory,
                                         int stateFolderFd) {
  // An empty description asks for the built-in machine, which is parsed by the same path as a
  // user's own.
  const bool builtIn = descriptionJson.empty();
  const MachineDescription description = ParseMachineDescription(
      builtIn ? DefaultMachineDescription() : descriptionJson,
      builtIn ? std::string("built-in machine") : name, baseDirectory);
  try {
    return std::make_unique<MachineImpl>(description, stateDirectory, stateFolderFd);
  } catch (const DescriptionError& e) {
    throw DescriptionError(name + ": " + e.what());
  } catch (const std::runtime_error& e) {
    // Failures in assembling the machine, such as a hard disk folder that cannot be made, reach
    // the caller as description errors too, with the name in front.
    throw DescriptionError(name + ": " + e.what());
  }
}

}  // namespace vpc
