/*
 * Models a serial EEPROM of 64 words of 16 bits at the level of its pins. SetPins turns pin
 * changes into clock edges, RisingEdge shifts bits through the phases of an instruction, and
 * DecodeInstruction picks the operation. Erases and writes are only armed by the clock; dropping
 * chip select starts a timed cycle on the virtual clock, and FinishCycle changes the cells and
 * hands them to the persist callback. DataOut reports the data bit or the busy state, with the
 * built-in faults on top. SaveState and RestoreState carry all of this over, including a cycle
 * under way.
 */
#include "virtual_pc/lan_board/eeprom_93c46.h"

#include "virtual_pc/core/state_bytes.h"

namespace lan_board {

// The clock is kept by reference and used even in the destructor, so it must outlive this object.
Eeprom93C46::Eeprom93C46(vpc::Clock& clock, EepromFault fault, const Cells& cells,
                         std::function<void(const Cells&)> persist)
    : clock_(clock), fault_(fault), cells_(cells), persist_(std::move(persist)) {}

// The scheduled callback holds `this`, so a pending cycle must be cancelled before the object
// goes. The cells of that cycle are then left unchanged.
Eeprom93C46::~Eeprom93C46() {
  if (busy_) clock_.Cancel(cycleEvent_);
}

// Chip select is handled before the clock, so when both rise in one call the edge already counts,
// and when select falls as the clock rises it does not.
void Eeprom93C46::SetPins(bool cs, bool sk, bool di, bool checkTiming) {
  if (cs != cs_) {
    cs_ = cs;
    if (cs) {
      // A new selection: wait for a start bit; DO shows the ready state.
      phase_ = Phase::kWaitStart;
      dataOut_ = true;
    } else {
      // Only a complete instruction is armed. Dropping select in any other phase abandons it: a
      // write with 15 of its 16 data bits changes nothing.
      if (phase_ == Phase::kArmed) StartCycle();
      phase_ = Phase::kWaitStart;
    }
  }
  if (sk != sk_) {
    sk_ = sk;
    if (!sk) {
      // Noted even while the chip is not selected, so the first edge after selection is timed
      // correctly. With checkTiming, a rise that comes too soon after this is lost as if it had
      // not happened.
      skFellAt_ = clock_.Now();
    } else if (cs_ && (!checkTiming || clock_.Now() - skFellAt_ >= kMinClockLow)) {
      RisingEdge(di);
    }
  }
}

// The order of the tests is the priority: a fault hides everything, a deselected chip reads 1 even
// during a cycle, and a selected one reads 0 until the cycle ends.
bool Eeprom93C46::DataOut() const {
  if (fault_ == EepromFault::kAbsent) return true;
  if (fault_ == EepromFault::kDataOutLow) return false;
  if (!cs_) return true;  // DO floats; the board's pull-up reads 1
  if (busy_) return false;
  return dataOut_;
}

void Eeprom93C46::RisingEdge(bool di) {
  // Besides ignoring the clock, this keeps address_, data_ and operation_ unchanged for
  // FinishCycle, which reads them only at the end of the cycle.
  if (busy_) return;
  switch (phase_) {
    case Phase::kWaitStart:
      // Zeros before the start bit are skipped, and the start bit itself is not shifted in.
      if (di) {
        phase_ = Phase::kInstruction;
        shift_ = 0;
        bitCount_ = 0;
      }
      break;
    case Phase::kInstruction:
      shift_ = static_cast<uint16_t>(shift_ << 1 | (di ? 1 : 0));
      // Two opcode bits and six address bits: 10 000011 gives 83h, which is a READ of word 3.
      if (++bitCount_ == 8) DecodeInstruction();
      break;
    case Phase::kReading: {
      // Clocking on after 16 bits continues with the next word, and word 63 is followed by word 0.
      // Bits come out highest first.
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
      // Opcode 00 has no address; its top two address bits choose the operation. Write enable and
      // disable act at once, without waiting for select to drop.
      switch (address_ >> 4) {
        case 0b11: writeEnabled_ = true; phase_ = Phase::kIgnoring; break;
        case 0b00: writeEnabled_ = false; phase_ = Phase::kIgnoring; break;
        case 0b10: operation_ = Operation::kEraseAll; phase_ = Phase::kArmed; break;
        default: operation_ = Operation::kWriteAll; phase_ = Phase::kWriteData; break;
      }
      break;
  }
}

// Called when select drops on an armed instruction. busyUntil_ exists beside the event so that
// SaveState can tell how much of the cycle is left.
void Eeprom93C46::StartCycle() {
  // Without EWEN the chip refuses the instruction and stays ready.
  if (!writeEnabled_) return;
  busy_ = true;
  const vpc::Nanoseconds length =
      (operation_ == Operation::kEraseAll || operation_ == Operation::kWriteAll) ? kAllWordsCycle
                                                                                  : kWordCycle;
  busyUntil_ = clock_.Now() + length;
  cycleEvent_ = clock_.Schedule(length, [this] { FinishCycle(); });
}

void Eeprom93C46::FinishCycle() {
  // Cleared first because the event has fired: busy_ also tells the destructor and RestoreState
  // whether cycleEvent_ is still there to cancel.
  busy_ = false;
  dataOut_ = true;
  if (fault_ == EepromFault::kNoWrite) return;  // the cells do not take the charge
  const Cells before = cells_;
  switch (operation_) {
    case Operation::kErase: cells_[address_] = 0xFFFF; break;
    case Operation::kWrite: cells_[address_] = data_; break;
    case Operation::kEraseAll: cells_.fill(0xFFFF); break;
    case Operation::kWriteAll: cells_.fill(data_); break;
    case Operation::kNone: break;
  }
  // Writing a word with the value it already holds does not call persist_.
  if (cells_ != before && persist_) persist_(cells_);
}

namespace {

// Version 1 first came with the version byte; the fields are as before it.
constexpr uint8_t kRecordVersion = 1;

}  // namespace

struct Eeprom93C46::Saved {
  Cells cells{};
  bool cs = false;
  bool sk = false;
  vpc::Nanoseconds skFellAt = 0;
  Phase phase = Phase::kWaitStart;
  uint16_t shift = 0;
  uint8_t bitCount = 0;
  uint8_t address = 0;
  Operation operation = Operation::kNone;
  uint16_t data = 0;
  bool dataOut = true;
  bool writeEnabled = false;
  bool busy = false;
  vpc::Nanoseconds cycleLeft = 0;
};

// One function serves both writer and reader, so the two cannot disagree on the layout. The order
// of the calls is the record format.
template <class Archive>
void Eeprom93C46::VisitState(Archive& a, Saved& s) {
  a.Version(kRecordVersion);
  for (uint16_t& c : s.cells) a.U16(c);
  a.Bool(s.cs).Bool(s.sk).U64(s.skFellAt).Enumeration(s.phase, Phase::kIgnoring).U16(s.shift);
  a.U8(s.bitCount, 16).U8(s.address, kWords - 1).Enumeration(s.operation, Operation::kWriteAll);
  a.U16(s.data).Bool(s.dataOut).Bool(s.writeEnabled).Bool(s.busy);
  a.U64(s.cycleLeft);
}

std::vector<uint8_t> Eeprom93C46::SaveState() const {
  const vpc::Nanoseconds now = clock_.Now();
  Saved s{.cells = cells_,
          .cs = cs_,
          .sk = sk_,
          .skFellAt = skFellAt_,
          .phase = phase_,
          .shift = shift_,
          .bitCount = static_cast<uint8_t>(bitCount_),
          .address = address_,
          .operation = operation_,
          .data = data_,
          .dataOut = dataOut_,
          .writeEnabled = writeEnabled_,
          .busy = busy_,
          .cycleLeft = busy_ && busyUntil_ > now ? busyUntil_ - now : 0};
  vpc::StateWriter w;
  VisitState(w, s);
  return w.Take();
}

bool Eeprom93C46::RestoreState(const std::vector<uint8_t>& saved) {
  vpc::StateReader r(saved);
  Saved s;
  VisitState(r, s);
  // The record was read into a local, so a bad one leaves the chip as it was, its running cycle
  // included.
  if (!r.Complete()) return false;
  // Must come before busy_ is overwritten, or the old cycle would still fire and change the
  // restored cells.
  if (busy_) clock_.Cancel(cycleEvent_);
  cells_ = s.cells;
  cs_ = s.cs;
  sk_ = s.sk;
  skFellAt_ = s.skFellAt;
  phase_ = s.phase;
  shift_ = s.shift;
  bitCount_ = s.bitCount;
  address_ = s.address;
  operation_ = s.operation;
  data_ = s.data;
  dataOut_ = s.dataOut;
  writeEnabled_ = s.writeEnabled;
  busy_ = s.busy;
  if (busy_) {
    busyUntil_ = clock_.Now() + s.cycleLeft;
    cycleEvent_ = clock_.Schedule(s.cycleLeft, [this] { FinishCycle(); });
  }
  return true;
}

}  // namespace lan_board
