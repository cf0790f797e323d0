/*
 * Implements the controller's register file: page selection, the command register, start, stop and
 * reset, and the level of the interrupt line. A register write first drops the cached remote DMA
 * run, then changes state in the page selected before the write, and finally brings the interrupt
 * line into step. Commands pass on to the remote DMA, transmit and receive code, which shares the
 * same registers. The reset port's reset is timed on the machine's clock and shows RST when it
 * ends. Some reads change state too, so they cannot be repeated freely.
 */
#include "virtual_pc/lan_board/nic.h"

#include "virtual_pc/lan_board/identity.h"
#include "virtual_pc/lan_board/register_map.h"

namespace lan_board {

Nic::Nic(Wiring wiring) : w_(std::move(wiring)) {
  // Power-up leaves the controller as a reset does, with RST already shown.
  regs_.page = 0;
  // 20h is the abort/complete command as WriteCommand decodes it (20h >> 3 is 4), so no remote
  // transfer is pending.
  regs_.remoteCommand = 0x20;
  regs_.started = false;
  regs_.tcr = 0x02;
  regs_.isr = 0;
  RaiseReset();
}

// The scheduled callbacks hold a pointer to this object, so those still pending must not outlive
// it. An id of 0 means no event is pending, which is why FinishReset clears its own.
Nic::~Nic() {
  for (vpc::Clock::EventId id : {resetEvent_, transmitEvent_, autoLoadEvent_, pollEvent_}) {
    if (id != 0) w_.clock.Cancel(id);
  }
}

uint8_t Nic::ReadRegister(uint8_t offset) {
  uint8_t value;
  if (offset == reg::kCommand) {
    // The command register is put together from live state rather than kept as written: the
    // transmit bit shows a transmission in progress, and exactly one of start and stop is set.
    // Page 1 with remote command 20h gives 60h plus those bits.
    value = static_cast<uint8_t>(regs_.page << 6 | regs_.remoteCommand |
                                 (transmitting_ ? cr::kTransmit : 0) |
                                 (regs_.started ? cr::kStart : cr::kStop));
  } else {
    switch (regs_.page) {
      case 0: value = ReadPage0(offset); break;
      case 1:
        // Offset 0 was handled above as the command register. The comparisons rely on the PAR
        // registers lying below CURR and the MAR registers above it.
        value = offset <= reg::page1::kPar5   ? regs_.par[offset - reg::page1::kPar0]
                : offset == reg::page1::kCurr ? regs_.curr
                                              : regs_.mar[offset - reg::page1::kMar0];
        break;
      case 2: value = ReadPage2(offset); break;
      default: value = ReadPage3(offset); break;
    }
  }
  const auto& stuck = w_.faults.stuckBit;
  // The fault makes the masked bits read as 0 but leaves the stored register as it is, so the
  // controller still works with the value written. It applies to the command register as well.
  if (stuck && stuck->page == regs_.page && stuck->offset == offset) {
    value &= static_cast<uint8_t>(~stuck->mask);
  }
  return value;
}

void Nic::WriteRegister(uint8_t offset, uint8_t value) {
  // The run was worked out from the registers; kept across a write, it could let the data port go
  // on past a new limit or at an old address.
  DropRun();
  if (offset == reg::kCommand) {
    WriteCommand(value);
  } else {
    switch (regs_.page) {
      case 0: WritePage0(offset, value); break;
      case 1:
        if (offset <= reg::page1::kPar5) regs_.par[offset - reg::page1::kPar0] = value;
        else if (offset == reg::page1::kCurr) regs_.curr = value;
        else regs_.mar[offset - reg::page1::kMar0] = value;
        break;
      case 2: WritePage2(offset, value); break;
      default: WritePage3(offset, value); break;
    }
  }
  UpdateInterruptLine();
}

// The steps follow a fixed order within one write: page, stop or start, remote DMA, then transmit.
// One write can thus start the controller and send a frame, while stop wins over start and so also
// keeps a transmission from beginning.
void Nic::WriteCommand(uint8_t value) {
  regs_.page = static_cast<uint8_t>(value >> 6);
  const uint8_t remote = value & cr::kRemoteMask;
  // A write without a remote command leaves the last one to be read back.
  if (remote != 0) regs_.remoteCommand = remote;
  if (value & cr::kStop) {
    Stop();
  } else if (value & cr::kStart) {
    Start();
  }
  switch (remote >> 3) {
    case 0: break;  // no remote DMA command given
    case 1: StartRemote(RemoteMode::kRead); break;
    case 2: StartRemote(RemoteMode::kWrite); break;
    case 3: StartSendPacket(); break;
    default: regs_.remoteMode = RemoteMode::kIdle; break;  // abort/complete
  }
  if ((value & cr::kTransmit) && regs_.started) StartTransmission();
}

// A start given while running changes nothing; in particular it does not clear the overflow state
// again.
void Nic::Start() {
  if (regs_.started) return;
  regs_.started = true;
  regs_.isr &= static_cast<uint8_t>(~isr::kReset);
  regs_.ringOverflow = false;
  UpdateWirePolling();
}

// A transmission in progress is not cut short, and a stop given during a reset leaves RST to
// FinishReset.
void Nic::Stop() {
  regs_.started = false;
  // RST shows once the transmitter and the reset have nothing left to do.
  if (!transmitting_ && !resetting_) RaiseReset();
}

void Nic::RaiseReset() { regs_.isr |= isr::kReset; }

// Registers not named here, such as the ring limits and the station address, keep their values. A
// second reset during the first cancels its event and counts the full time afresh.
void Nic::StartReset() {
  DropRun();
  if (transmitting_) {
    w_.clock.Cancel(transmitEvent_);
    transmitting_ = false;
    transmitEvent_ = 0;
  }
  if (resetting_) w_.clock.Cancel(resetEvent_);
  regs_.page = 0;
  regs_.remoteCommand = 0x20;
  regs_.remoteMode = RemoteMode::kIdle;
  regs_.started = false;
  regs_.isr = 0;
  regs_.ringOverflow = false;
  regs_.imr = 0;
  regs_.dcr &= static_cast<uint8_t>(~dcr::kNormal);
  regs_.tcr = static_cast<uint8_t>((regs_.tcr & ~tcr::kLoopbackMask) | 0x02);
  resetting_ = true;
  resetDoneAt_ = w_.clock.Now() + kResetTime;
  resetEvent_ = w_.clock.Schedule(kResetTime, [this] { FinishReset(); });
  // With ISR and IMR both 0 no interrupt is requested, so a line that was high falls here.
  UpdateInterruptLine();
}

void Nic::FinishReset() {
  resetting_ = false;
  resetEvent_ = 0;
  // The faulty board's hardware reset never reports that it is done; a stop
  // command given afterwards still does.
  if (!regs_.started && !w_.faults.resetNever) RaiseReset();
}

uint8_t Nic::ReadPage0(uint8_t offset) {
  namespace r = reg::page0_read;
  switch (offset) {
    case r::kClda0: return static_cast<uint8_t>(regs_.localAddress);
    case r::kClda1: return static_cast<uint8_t>(regs_.localAddress >> 8);
    case r::kBnry: return regs_.bnry;
    case r::kTsr: return regs_.tsr;
    case r::kNcr: return regs_.ncr;
    case r::kFifo: {
      // Each read moves on to the next byte and wraps at the end of the FIFO.
      const uint8_t v = regs_.fifo[regs_.fifoRead];
      regs_.fifoRead = static_cast<uint8_t>((regs_.fifoRead + 1) % regs_.fifo.size());
      return v;
    }
    // The ring's overflow is kept apart from the ISR bits and joined in only for reading; Start
    // and StartReset clear it.
    case r::kIsr: return static_cast<uint8_t>(regs_.isr | (regs_.ringOverflow ? isr::kReset : 0));
    case r::kCrda0: return static_cast<uint8_t>(regs_.remoteAddress);
    case r::kCrda1: return static_cast<uint8_t>(regs_.remoteAddress >> 8);
    // The low byte comes first: 4C50h reads as 50h here and 4Ch at the next offset.
    case r::kId0: return static_cast<uint8_t>(ADAPTER_ID_WORD);
    case r::kId1: return static_cast<uint8_t>(ADAPTER_ID_WORD >> 8);
    case r::kRsr: return regs_.rsr;
    case r::kCntr0:
    case r::kCntr1:
    case r::kCntr2:
    default: {
      // Tally counters clear as they are read.
      uint8_t& counter = regs_.tally[offset - r::kCntr0];
      const uint8_t v = counter;
      counter = 0;
      return v;
    }
  }
}

void Nic::WritePage0(uint8_t offset, uint8_t value) {
  namespace w = reg::page0_write;
  switch (offset) {
    case w::kPstart: regs_.pstart = value; break;
    case w::kPstop: regs_.pstop = value; break;
    // Moving the boundary changes the ring's free pages, so it goes through the receiver's code.
    case w::kBnry: MoveBoundary(value); break;
    case w::kTpsr: regs_.tpsr = value; break;
    // Each half of a 16-bit register is replaced alone: with 1234h held, writing 56h to the high
    // half gives 5634h.
    case w::kTbcr0: regs_.tbcr = static_cast<uint16_t>((regs_.tbcr & 0xFF00) | value); break;
    case w::kTbcr1: regs_.tbcr = static_cast<uint16_t>((regs_.tbcr & 0x00FF) | value << 8); break;
    // Event bits clear where a 1 is written; RST follows the controller's
    // state and the ring's instead.
    case w::kIsr: regs_.isr &= static_cast<uint8_t>(~(value & 0x7F)); break;
    case w::kRsar0: regs_.rsar = static_cast<uint16_t>((regs_.rsar & 0xFF00) | value); break;
    case w::kRsar1: regs_.rsar = static_cast<uint16_t>((regs_.rsar & 0x00FF) | value << 8); break;
    case w::kRbcr0: regs_.rbcr = static_cast<uint16_t>((regs_.rbcr & 0xFF00) | value); break;
    case w::kRbcr1: regs_.rbcr = static_cast<uint16_t>((regs_.rbcr & 0x00FF) | value << 8); break;
    case w::kRcr: regs_.rcr = value & 0x3F; break;
    case w::kTcr:
      // Bits outside the mask are dropped, so FFh written reads back as 1Fh on page 2. The
      // loopback mode held here bears on whether the receiver listens to the wire, hence the
      // update.
      regs_.tcr = value & 0x1F;
      UpdateWirePolling();
      break;
    case w::kDcr:
      regs_.dcr = value & 0x7F;
      UpdateWirePolling();
      break;
    case w::kImr:
    default: regs_.imr = value & 0x7F; break;
  }
}

// Gives back settings that page 0 takes by writing, such as RCR, TCR, DCR and IMR, without side
// effects.
uint8_t Nic::ReadPage2(uint8_t offset) const {
  namespace r = reg::page2_read;
  switch (offset) {
    case r::kPstart: return regs_.pstart;
    case r::kPstop: return regs_.pstop;
    case r::kRnpp: return regs_.rnpp;
    case r::kTpsr: return regs_.tpsr;
    case r::kLnpp: return regs_.lnpp;
    case r::kAddressCounterHigh: return static_cast<uint8_t>(regs_.addressCounter >> 8);
    case r::kAddressCounterLow: return static_cast<uint8_t>(regs_.addressCounter);
    case r::kRcr: return regs_.rcr;
    case r::kTcr: return regs_.tcr;
    case r::kDcr: return regs_.dcr;
    case r::kImr: return regs_.imr;
    default: return 0x00;
  }
}

// The local address set here is the one page 0 reads as CLDA. Writes to offsets not listed are
// ignored.
void Nic::WritePage2(uint8_t offset, uint8_t value) {
  namespace w = reg::page2_write;
  switch (offset) {
    case w::kClda0: regs_.localAddress = static_cast<uint16_t>((regs_.localAddress & 0xFF00) | value); break;
    case w::kClda1: regs_.localAddress = static_cast<uint16_t>((regs_.localAddress & 0x00FF) | value << 8); break;
    case w::kRnpp: regs_.rnpp = value; break;
    case w::kLnpp: regs_.lnpp = value; break;
    case w::kAddressCounterHigh: regs_.addressCounter = static_cast<uint16_t>((regs_.addressCounter & 0x00FF) | value << 8); break;
    case w::kAddressCounterLow: regs_.addressCounter = static_cast<uint16_t>((regs_.addressCounter & 0xFF00) | value); break;
    default: break;
  }
}

// Records the level before passing it on, since UpdateInterruptLine and the data port compare
// against it to skip calls that change nothing.
void Nic::DriveInterruptLine() {
  lineHigh_ = InterruptRequested();
  if (w_.interruptLine) w_.interruptLine(lineHigh_);
}

// Lets ReadData return its value through the call that changes the line.
uint32_t Nic::DriveInterruptLineAndGive(uint32_t value) {
  DriveInterruptLine();
  return value;
}

}  // namespace lan_board
