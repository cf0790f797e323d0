// The network interface controller: a DP8390-style register file in four
// pages with remote DMA, transmitter, receiver with its address filter and
// ring, loopback, tally counters, and the vendor registers of page 3 that
// reach the serial EEPROM and hold the loaded medium configuration.
#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "virtual_pc/core/clock.h"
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
  // How often a running receiver looks at the segment for frames.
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

  // Running with the cable in the path and the cable on a segment.
  bool LiveOnWire() const;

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
  void PutOnWire(std::vector<uint8_t> frame);

  // Receiver (nic_receive.cpp).
  void Receive(const std::vector<uint8_t>& frame, bool loopback);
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
  vpc::Nanoseconds resetDoneAt_ = 0;
  vpc::Nanoseconds transmitDoneAt_ = 0;
  vpc::Nanoseconds autoLoadDoneAt_ = 0;
  // Until then the frame last taken from the segment is still arriving.
  vpc::Nanoseconds receivingUntil_ = 0;
  uint32_t framesOnWire_ = 0;
  // Transmissions begun with the cable in the path, and whether the one in
  // progress is one the transmit fault aborts or stalls.
  uint32_t transmissionsOnCable_ = 0;
  bool abortThisTransmission_ = false;
  bool stallThisTransmission_ = false;
};

}  // namespace lan_board
