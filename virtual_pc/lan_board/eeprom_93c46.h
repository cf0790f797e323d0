// A 93C46 serial EEPROM organised as 64 words of 16 bits, driven pin by pin:
// chip select (CS), serial clock (SK), data in (DI) and data out (DO).
//
// An instruction is a start bit 1 (leading zeros are ignored), a 2-bit
// opcode and a 6-bit address, each bit taken on a rising SK edge while CS is
// high. READ puts a dummy 0 on DO right after the last address bit and then
// one data bit per rising edge, most significant first, running on into the
// next word. ERASE and WRITE (and their all-words forms) need EWEN first;
// their self-timed cycle starts when CS falls after the instruction and
// lasts a few milliseconds, during which DO reads 0 (busy) whenever CS is
// high, and 1 (ready) afterwards.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "virtual_pc/core/clock.h"
#include "virtual_pc/lan_board/board_description.h"

namespace lan_board {

class Eeprom93C46 {
 public:
  static constexpr int kWords = 64;
  using Cells = std::array<uint16_t, kWords>;
  // Self-timed cycle lengths.
  static constexpr vpc::Nanoseconds kWordCycle = 3 * vpc::kMillisecond;
  static constexpr vpc::Nanoseconds kAllWordsCycle = 6 * vpc::kMillisecond;
  // Shortest SK low time before a rising edge that the chip still sees.
  static constexpr vpc::Nanoseconds kMinClockLow = 250;

  Eeprom93C46(vpc::Clock& clock, EepromFault fault, const Cells& cells,
              std::function<void(const Cells&)> persist);
  ~Eeprom93C46();
  Eeprom93C46(const Eeprom93C46&) = delete;
  Eeprom93C46& operator=(const Eeprom93C46&) = delete;

  // The pin levels the board drives. `checkTiming` is off for the board's
  // own auto-load sequencer, which meets the timing by construction.
  void SetPins(bool cs, bool sk, bool di, bool checkTiming = true);
  bool DataOut() const;
  bool Busy() const { return busy_; }
  const Cells& Contents() const { return cells_; }

  std::vector<uint8_t> SaveState() const;
  bool RestoreState(const std::vector<uint8_t>& saved);

 private:
  enum class Phase : uint8_t {
    kWaitStart,     // CS high, waiting for the start bit
    kInstruction,   // collecting opcode and address
    kReading,       // shifting data out
    kWriteData,     // collecting the 16 data bits of WRITE or WRAL
    kArmed,         // ERASE/WRITE/ERAL/WRAL complete, cycle starts when CS falls
    kIgnoring,      // instruction done; clocks ignored until CS falls
  };
  enum class Operation : uint8_t { kNone, kErase, kWrite, kEraseAll, kWriteAll };

  // The saved record (version, cells, pins, the instruction under way, the
  // cycle's time left), and its one list of fields for writer and reader.
  struct Saved;
  template <class Archive>
  static void VisitState(Archive& a, Saved& s);

  void RisingEdge(bool di);
  void DecodeInstruction();
  void StartCycle();
  void FinishCycle();

  vpc::Clock& clock_;
  EepromFault fault_;
  Cells cells_;
  std::function<void(const Cells&)> persist_;

  bool cs_ = false;
  bool sk_ = false;
  vpc::Nanoseconds skFellAt_ = 0;
  Phase phase_ = Phase::kWaitStart;
  uint16_t shift_ = 0;
  int bitCount_ = 0;
  uint8_t address_ = 0;
  Operation operation_ = Operation::kNone;
  uint16_t data_ = 0;
  bool dataOut_ = true;
  bool writeEnabled_ = false;
  bool busy_ = false;
  vpc::Nanoseconds busyUntil_ = 0;
  vpc::Clock::EventId cycleEvent_ = 0;
};

}  // namespace lan_board
