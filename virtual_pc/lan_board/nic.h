// The network interface controller: a DP8390-style register file in four
// pages with remote DMA, transmitter, receiver with its address filter and
// ring, loopback, tally counters, and the vendor registers of page 3 that
// reach the serial EEPROM and hold the loaded medium configuration.
#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <utility>
#include <vector>

#include "virtual_pc/core/clock.h"
#include "virtual_pc/core/wire_losses.h"
#include "virtual_pc/lan_board/board_description.h"
#include "virtual_pc/lan_board/buffer_memory.h"
#include "virtual_pc/lan_board/capture.h"
#include "virtual_pc/lan_board/eeprom_93c46.h"
#include "virtual_pc/lan_board/nic_registers.h"
#include "virtual_pc/lan_board/wire.h"

namespace lan_board {

class Nic {
 public:
  // Time the reset port's reset takes until RST shows.
  static constexpr vpc::Nanoseconds kResetTime = 1600 * vpc::kMicrosecond;
  // Time the board's sequencer takes to reload words 0-3 from the EEPROM.
  static constexpr vpc::Nanoseconds kAutoLoadTime = 500 * vpc::kMicrosecond;
  // How late a frame may go to the segment and the next still count from
  // its due time (see SendFramesDue).
  static constexpr vpc::Nanoseconds kSendLateness = 20 * vpc::kMicrosecond;
  // How often a running receiver looks at a segment that has no descriptor
  // to wait on for frames (one with a descriptor is looked at when the host
  // sees it readable, see WireReadable).
  static constexpr vpc::Nanoseconds kWirePollInterval = 100 * vpc::kMicrosecond;
  // One bit time at 10 Mbit/s.
  static constexpr vpc::Nanoseconds kBitTime = 100;
  // How long a frame of `bytes` (with its check sequence) holds the cable:
  // preamble, the bytes and the gap after them.
  static vpc::Nanoseconds CableTime(size_t bytes);

  struct Wiring {
    vpc::Clock& clock;
    BufferMemory& memory;
    Eeprom93C46& eeprom;
    Wire* wire;  // null: the cable goes to no segment
    Capture* capture;  // null: nothing records the cable's frames
    CableState cable;
    BoardFaults faults;
    std::function<void(bool high)> interruptLine;
    // Frames go on the segment with their four check bytes, and those that
    // come in are checked as they came (else the segment carries frames
    // without them, and a frame's check sequence is formed afresh where it
    // arrives).
    bool fcsOnWire;
  };

  explicit Nic(Wiring wiring);
  ~Nic();
  Nic(const Nic&) = delete;
  Nic& operator=(const Nic&) = delete;

  // Registers 00h-0Fh of the page CR selects.
  uint8_t ReadRegister(uint8_t offset);
  void WriteRegister(uint8_t offset, uint8_t value);
  // The remote DMA data port; `width` 1, 2 or 4 bytes. In byte-wide mode
  // every access moves one byte in the low lane. In word-wide mode an access
  // moves as many bytes as it is wide; byte-order select puts the byte at
  // the lower address into the high half of each word. An access within the
  // transfer's run (below) moves its bytes at once (filling or checking the
  // buffer takes thousands of such accesses); the rest go byte by byte
  // (nic_remote_dma.cpp).
  uint32_t ReadData(unsigned width) {
    const unsigned bytes = (regs_.dcr & dcr::kWordWide) ? width : 1;
    if (regs_.remoteMode != RemoteMode::kRead || run_.Left() < bytes) return ReadOutsideRun(width);
    const uint8_t* at = run_.at;
    const bool bigEndian = (regs_.dcr & dcr::kBigEndian) != 0;
    const uint32_t value = bytes == 1   ? at[0]
                           : bytes == 2 ? Word(at, bigEndian)
                                        : Word(at, bigEndian) | Word(at + 2, bigEndian) << 16;
    MoveRun(bytes);
    if (InterruptRequested() != lineHigh_) return DriveInterruptLineAndGive(value);
    return value;
  }
  void WriteData(uint32_t value, unsigned width) {
    const unsigned bytes = (regs_.dcr & dcr::kWordWide) ? width : 1;
    if (regs_.remoteMode != RemoteMode::kWrite || run_.Left() < bytes) {
      WriteOutsideRun(value, width);
      return;
    }
    // The registers first: the bytes stored could alias anything.
    uint8_t* at = run_.at;
    const bool bigEndian = (regs_.dcr & dcr::kBigEndian) != 0;
    MoveRun(bytes);
    const bool lineChanges = InterruptRequested() != lineHigh_;
    if (bytes == 1) {
      at[0] = static_cast<uint8_t>(value);
    } else {
      PutWord(at, value, bigEndian);
      if (bytes == 4) PutWord(at + 2, value >> 16, bigEndian);
    }
    if (lineChanges) DriveInterruptLine();
  }
  // A write to the reset port.
  void StartReset();

  // Loads the configuration from the EEPROM at once, as at power-up.
  void LoadConfigurationNow();

  // Running with the cable in the path and the cable on a segment, or
  // frames of it still waiting to go to the segment (SendFramesDue).
  bool LiveOnWire() const;
  // How long the receive ring's free pages hold what a partner sends at
  // the most, test frames back to back at 10 Mbit/s: a host that leaves
  // the program unserved for longer may cost frames to an overflow.
  vpc::Nanoseconds RingRoom() const;
  // What the board lost on the wire that the program does not see.
  const vpc::WireLosses& Losses() const { return losses_; }
  void RestoreLosses(const vpc::WireLosses& losses) { losses_ = losses; }
  // The wire's descriptor while the receiver waits to hear of a frame
  // (on the wire, no look at the wire already due), else -1.
  int WireDescriptor() const;
  // The host saw the wire's descriptor readable: the receiver looks now.
  void WireReadable();
  // From now on the host watches the wire's descriptor and calls
  // WireReadable: the receiver no longer looks every kWirePollInterval.
  // (Without a host that does, as in a run in virtual time alone, it
  // does.)
  void HostWatchesWire() { hostWatches_ = true; }
  // While the host watches the wire (it runs in real time), a frame goes
  // to the segment once the host's time has reached the end of its
  // transmission, and no closer to the one before it than its own cable
  // time: what leaves the host keeps cable pace, however far ahead of the
  // host the clock ran. When the next frame is due on the clock's scale
  // (UINT64_MAX: none waits) ...
  vpc::Nanoseconds NextFrameOut() const;
  // ... and sending those due by `host`, the host's time on the same scale.
  void SendFramesDue(vpc::Nanoseconds host);
  // The host's time on the clock's scale moved back by `back`: a lag of
  // the host given up (the host's time becomes the clock's). The pace of
  // the frames sent counts on from the same instants, not `back` later,
  // which would hold every later frame back and then send them in a burst.
  void HostTimeShifted(vpc::Nanoseconds back) { lastSentAt_ = lastSentAt_ > back ? lastSentAt_ - back : 0; }

  // RST (bit 7) is a state, not an event: it never drives the line.
  bool InterruptRequested() const { return (regs_.isr & regs_.imr & 0x7F) != 0; }
  const NicRegisters& Registers() const { return regs_; }

  std::vector<uint8_t> SaveState() const;
  bool RestoreState(const std::vector<uint8_t>& saved);

 private:
  // Register file (nic.cpp).
  void WriteCommand(uint8_t value);
  void Start();
  void Stop();
  void RaiseReset();
  void FinishReset();
  uint8_t ReadPage0(uint8_t offset);
  void WritePage0(uint8_t offset, uint8_t value);
  uint8_t ReadPage2(uint8_t offset) const;
  void WritePage2(uint8_t offset, uint8_t value);
  void UpdateInterruptLine() {
    if (InterruptRequested() != lineHigh_) DriveInterruptLine();
  }
  void DriveInterruptLine();
  uint32_t DriveInterruptLineAndGive(uint32_t value);

  // Remote DMA (nic_remote_dma.cpp).
  void StartRemote(RemoteMode mode);
  void StartSendPacket();
  bool MoveRemoteByte(uint8_t& byte);
  bool StoreRemoteByte(uint8_t byte);
  // The data port where the access is not within the run: it finds a run
  // or goes byte by byte.
  uint32_t ReadOutsideRun(unsigned width);
  void WriteOutsideRun(uint32_t value, unsigned width);
  uint32_t ReadDataByBytes(unsigned width);
  void WriteDataByBytes(uint32_t value, unsigned width);
  // Works out the run of the transfer from the registers and gives its
  // length.
  unsigned FindRun();
  void MoveRun(unsigned bytes) {
    run_.at += bytes;
    const uint16_t address = static_cast<uint16_t>(regs_.remoteAddress + bytes);
    regs_.remoteAddress = address;
    regs_.remoteCount = static_cast<uint16_t>(run_.end - address);
  }
  void DropRun() { run_ = {}; }
  // The two bytes of a word-wide transfer as the host sees them.
  static uint32_t Word(const uint8_t* at, bool bigEndian) {
    return bigEndian ? static_cast<uint32_t>(at[0] << 8 | at[1])
                     : static_cast<uint32_t>(at[1] << 8 | at[0]);
  }
  static void PutWord(uint8_t* at, uint32_t word, bool bigEndian) {
    const uint8_t low = static_cast<uint8_t>(word);
    const uint8_t high = static_cast<uint8_t>(word >> 8);
    at[0] = bigEndian ? high : low;
    at[1] = bigEndian ? low : high;
  }
  void AdvanceRemote();

  // Transmitter (nic_transmit.cpp).
  // 0 normal operation, 1 internal, 2 through the encoder/decoder, 3 external.
  uint8_t LoopbackMode() const;
  void StartTransmission();
  void FinishTransmission();
  vpc::Nanoseconds TransmissionTime() const;
  // The transmission in progress collides on every attempt.
  bool Colliding() const;
  bool CableInPath() const;
  std::vector<uint8_t> SerializeFrame() const;
  // Its length, without forming it.
  size_t SerializedSize() const;
  // Whether the serialiser's check sequence is right by construction (a
  // sound CRC unit formed it), so that nobody need check it again.
  bool FormsSoundCheckSequence() const;
  // `sound`: the frame's check sequence is known to be right.
  void PutOnWire(std::vector<uint8_t> frame, bool sound);

  // Receiver (nic_receive.cpp).
  // `sound`: its check sequence is known to be right (formed just now by a
  // sound unit), so a sound unit need not check it again.
  void Receive(const std::vector<uint8_t>& frame, bool loopback, bool sound = false);
  bool AddressAccepted(const uint8_t* destination) const;
  void StoreInRing(const std::vector<uint8_t>& frame, uint8_t status);
  int FreeRingPages() const;
  void MoveBoundary(uint8_t bnry);
  void CountTally(int counter);
  bool ReceivingFromWire() const;
  void UpdateWirePolling();
  void PollWire();

  // Vendor registers and the EEPROM sequencer (nic_vendor.cpp).
  uint8_t ReadPage3(uint8_t offset) const;
  void WritePage3(uint8_t offset, uint8_t value);
  void WriteEepromCommand(uint8_t value);
  void StartAutoLoad();
  void FinishAutoLoad();
  uint16_t SequencerReadWord(uint8_t address);

  Wiring w_;
  NicRegisters regs_;
  // Where the running remote transfer may go on an access at a time without
  // the byte-by-byte rules: the RAM from `at` to `limit`, short of the end of
  // the count, of PSTOP and (reading) of the faulty bit. Worked out at an
  // access that finds none; dropped whenever a register is written, the
  // board reset or restored, or a byte moves the slow way.
  struct RemoteRun {
    uint8_t* at = nullptr;
    uint8_t* limit = nullptr;
    uint16_t end = 0;  // the address where the count runs out (no wrap)
    unsigned Left() const { return static_cast<unsigned>(limit - at); }
  };
  RemoteRun run_;
  bool lineHigh_ = false;
  bool resetting_ = false;
  bool transmitting_ = false;
  bool autoLoading_ = false;
  vpc::Clock::EventId resetEvent_ = 0;
  vpc::Clock::EventId transmitEvent_ = 0;
  vpc::Clock::EventId autoLoadEvent_ = 0;
  vpc::Clock::EventId pollEvent_ = 0;
  bool hostWatches_ = false;
  // Frames that have left the board, with the end of their transmission,
  // and when the last one went to the segment (on the host's time).
  std::deque<std::pair<vpc::Nanoseconds, std::vector<uint8_t>>> outgoing_;
  vpc::Nanoseconds lastSentAt_ = 0;
  bool sentAny_ = false;
  vpc::Nanoseconds resetDoneAt_ = 0;
  vpc::Nanoseconds transmitDoneAt_ = 0;
  vpc::Nanoseconds autoLoadDoneAt_ = 0;
  // Until then the frame last taken from the segment is still arriving.
  vpc::Nanoseconds receivingUntil_ = 0;
  uint32_t framesOnWire_ = 0;
  vpc::WireLosses losses_;
  vpc::Nanoseconds onWireSince_ = 0;  // when the receiver last went on the segment
  // Transmissions begun with the cable in the path, and whether the one in
  // progress is one the transmit fault aborts or stalls.
  uint32_t transmissionsOnCable_ = 0;
  bool abortThisTransmission_ = false;
  bool stallThisTransmission_ = false;
};

}  // namespace lan_board
