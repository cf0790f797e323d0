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
#include "virtual_pc/lan_board/state_bytes.h"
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
  // The remote DMA data port; `width` 1, 2 or 4 bytes.
  uint32_t ReadData(unsigned width);
  void WriteData(uint32_t value, unsigned width);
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
  void UpdateInterruptLine();

  // Remote DMA (nic_remote_dma.cpp).
  void StartRemote(RemoteMode mode);
  void StartSendPacket();
  bool MoveRemoteByte(uint8_t& byte);
  bool StoreRemoteByte(uint8_t byte);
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
  uint32_t framesOnWire_ = 0;
  // Transmissions begun with the cable in the path, and whether the one in
  // progress is one the transmit fault aborts or stalls.
  uint32_t transmissionsOnCable_ = 0;
  bool abortThisTransmission_ = false;
  bool stallThisTransmission_ = false;
};

}  // namespace lan_board
