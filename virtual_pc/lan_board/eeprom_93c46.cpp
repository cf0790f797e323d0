/*
 * Models the chip as a state machine clocked by pin changes. SetPins finds the edges, RisingEdge
 * takes or gives one bit per rising clock, and DecodeInstruction picks the next phase once eight
 * bits are in. A complete erase or write only arms the chip: dropping chip select starts a timed
 * cycle, and FinishCycle then changes the cells and hands them to the persist callback. SaveState
 * and RestoreState must keep the same field order, and a running cycle travels as the time it has
 * left, not as an absolute time.
 */
#include "virtual_pc/lan_board/eeprom_93c46.h"

#include "virtual_pc/lan_board/state_bytes.h"

namespace lan_board {

Eeprom93C46::Eeprom93C46(vpc::Clock& clock, EepromFault fault, const Cells& cells,
                         std::function<void(const Cells&)> persist)
    : clock_(clock), fault_(fault), cells_(cells), persist_(std::move(persist)) {}

Eeprom93C46::~Eeprom93C46() {
  // The scheduled callback captures this, so it must not outlive the chip. A cycle cut off here
  // changes no cell and persists nothing.
  if (busy_) clock_.Cancel(cycleEvent_);
}

void Eeprom93C46::SetPins(bool cs, bool sk, bool di, bool checkTiming) {
  // Chip select is handled before the clock: when one call raises both, the clock edge already
  // belongs to the new selection, and an edge arriving as CS falls is ignored.
  if (cs != cs_) {
    cs_ = cs;
    if (cs) {
      // A new selection: wait for a start bit; DO shows the ready state.
      phase_ = Phase::kWaitStart;
      dataOut_ = true;
    } else {
      // Only a complete instruction starts a cycle. Deselecting after, say, 10 of the 16 data bits
      // abandons the write.
      if (phase_ == Phase::kArmed) StartCycle();
      phase_ = Phase::kWaitStart;
    }
  }
  if (sk != sk_) {
    sk_ = sk;
    if (!sk) {
      // The low time counts from here. With timing checked, a rise 200 ns later is under the 250
      // ns minimum and its bit is lost, although sk_ still follows the pin.
      skFellAt_ = clock_.Now();
    } else if (cs_ && (!checkTiming || clock_.Now() - skFellAt_ >= kMinClockLow)) {
      RisingEdge(di);
    }
  }
}

bool Eeprom93C46::DataOut() const {
  if (fault_ == EepromFault::kAbsent) return true;
  if (fault_ == EepromFault::kDataOutLow) return false;
  if (!cs_) return true;  // DO floats; the board's pull-up reads 1
  if (busy_) return false;
  return dataOut_;
}

void Eeprom93C46::RisingEdge(bool di) {
  if (busy_) return;
  switch (phase_) {
    case Phase::kWaitStart:
      if (di) {
        phase_ = Phase::kInstruction;
        shift_ = 0;
        bitCount_ = 0;
      }
      break;
    case Phase::kInstruction:
      shift_ = static_cast<uint16_t>(shift_ << 1 | (di ? 1 : 0));
      if (++bitCount_ == 8) DecodeInstruction();
      break;
    case Phase::kReading: {
      // The step to the next word waits for the edge after the 16th bit; word 63 is followed by
      // word 0.
      if (bitCount_ == 16) {
        address_ = static_cast<uint8_t>((address_ + 1) % kWords);
        bitCount_ = 0;
      }
      dataOut_ = ((cells_[address_] >> (15 - bitCount_)) & 1) != 0;
      ++bitCount_;
      break;
    }
    case Phase::kWriteData:
      data_ = static_cast<uint16_t>(data_ << 1 | (di ? 1 : 0));
      if (++bitCount_ == 16) phase_ = Phase::kArmed;
      break;
    case Phase::kArmed:
    case Phase::kIgnoring:
      break;
  }
}

void Eeprom93C46::DecodeInstruction() {
  // After the start bit, the bits 10 000101 make shift_ 0x85: opcode 2 (READ) and address 5.
  const uint8_t opcode = static_cast<uint8_t>(shift_ >> 6);
  address_ = static_cast<uint8_t>(shift_ & 0x3F);
  bitCount_ = 0;
  data_ = 0;
  switch (opcode) {
    case 0b10:  // READ: the dummy 0 comes out at once
      phase_ = Phase::kReading;
      dataOut_ = false;
      break;
    case 0b01:
      operation_ = Operation::kWrite;
      phase_ = Phase::kWriteData;
      break;
    case 0b11:
      operation_ = Operation::kErase;
      phase_ = Phase::kArmed;
      break;
    default:
      // Opcode 00 has no word address; its top two address bits choose the operation. Address 0x30
      // enables writing, 0x00 disables it, 0x20 erases all words and 0x10 writes all.
      switch (address_ >> 4) {
        case 0b11: writeEnabled_ = true; phase_ = Phase::kIgnoring; break;
        case 0b00: writeEnabled_ = false; phase_ = Phase::kIgnoring; break;
        case 0b10: operation_ = Operation::kEraseAll; phase_ = Phase::kArmed; break;
        default: operation_ = Operation::kWriteAll; phase_ = Phase::kWriteData; break;
      }
      break;
  }
}

void Eeprom93C46::StartCycle() {
  // Without EWEN the chip refuses the instruction and stays ready.
  if (!writeEnabled_) return;
  busy_ = true;
  const vpc::Nanoseconds length =
      (operation_ == Operation::kEraseAll || operation_ == Operation::kWriteAll) ? kAllWordsCycle
                                                                                  : kWordCycle;
  // Kept for SaveState to work out the time left; the scheduled event is what ends the cycle.
  busyUntil_ = clock_.Now() + length;
  cycleEvent_ = clock_.Schedule(length, [this] { FinishCycle(); });
}

void Eeprom93C46::FinishCycle() {
  busy_ = false;
  dataOut_ = true;
  // The busy time has run and the chip reports ready as usual, so this fault shows only when the
  // word is read back.
  if (fault_ == EepromFault::kNoWrite) return;  // the cells do not take the charge
  const Cells before = cells_;
  switch (operation_) {
    case Operation::kErase: cells_[address_] = 0xFFFF; break;
    case Operation::kWrite: cells_[address_] = data_; break;
    case Operation::kEraseAll: cells_.fill(0xFFFF); break;
    case Operation::kWriteAll: cells_.fill(data_); break;
    case Operation::kNone: break;
  }
  // A cycle that leaves the cells as they were, such as erasing a word already at FFFFh, causes no
  // save.
  if (cells_ != before && persist_) persist_(cells_);
}

std::vector<uint8_t> Eeprom93C46::SaveState() const {
  StateWriter w;
  for (uint16_t c : cells_) w.U16(c);
  w.Bool(cs_).Bool(sk_).U64(skFellAt_).U8(static_cast<uint8_t>(phase_)).U16(shift_);
  w.U8(static_cast<uint8_t>(bitCount_)).U8(address_).U8(static_cast<uint8_t>(operation_));
  w.U16(data_).Bool(dataOut_).Bool(writeEnabled_).Bool(busy_);
  w.U64(busy_ && busyUntil_ > clock_.Now() ? busyUntil_ - clock_.Now() : 0);
  return w.Take();
}

bool Eeprom93C46::RestoreState(const std::vector<uint8_t>& saved) {
  StateReader r(saved);
  Cells cells;
  for (uint16_t& c : cells) c = r.U16();
  const bool cs = r.Bool();
  const bool sk = r.Bool();
  const uint64_t skFellAt = r.U64();
  const uint8_t phase = r.U8();
  const uint16_t shift = r.U16();
  const uint8_t bitCount = r.U8();
  const uint8_t address = r.U8();
  const uint8_t operation = r.U8();
  const uint16_t data = r.U16();
  const bool dataOut = r.Bool();
  const bool writeEnabled = r.Bool();
  const bool busy = r.Bool();
  const uint64_t remaining = r.U64();
  // All fields are read into locals and checked before a member changes, so rejected bytes leave
  // the chip as it was. The limits keep the enum casts and the cell index in range; a bit count of
  // 16 is valid, as it marks a word fully shifted out.
  if (!r.Complete() || phase > static_cast<uint8_t>(Phase::kIgnoring) ||
      operation > static_cast<uint8_t>(Operation::kWriteAll) || address >= kWords ||
      bitCount > 16) {
    return false;
  }
  // The old event has to go before busy_ is overwritten, or it would finish a cycle on the
  // restored state.
  if (busy_) clock_.Cancel(cycleEvent_);
  cells_ = cells;
  cs_ = cs;
  sk_ = sk;
  skFellAt_ = skFellAt;
  phase_ = static_cast<Phase>(phase);
  shift_ = shift;
  bitCount_ = bitCount;
  address_ = address;
  operation_ = static_cast<Operation>(operation);
  data_ = data;
  dataOut_ = dataOut;
  writeEnabled_ = writeEnabled;
  busy_ = busy;
  if (busy_) {
    busyUntil_ = clock_.Now() + remaining;
    cycleEvent_ = clock_.Schedule(remaining, [this] { FinishCycle(); });
  }
  return true;
}

}  // namespace lan_board
