// The controller's power-on state as a byte record: every register, the
// remote DMA in progress, the FIFO, and what is still running (reset,
// transmission, auto-load, the frame arriving from the segment) with the
// time it has left.
#include "virtual_pc/lan_board/nic.h"

namespace lan_board {
namespace {

// RestoreState refuses a record that starts with any other value. Fields are matched by order and
// width alone, so a change to either needs a new number here.
constexpr uint8_t kRecordVersion = 3;

}  // namespace

std::vector<uint8_t> Nic::SaveState() const {
  const vpc::Nanoseconds now = w_.clock.Now();
  // Times are saved as what remains, so a record can be restored at another clock reading: due at
  // 1,600,000 ns with the clock at 1,000,000 gives 600,000. A due time already reached gives 0,
  // not a negative difference turned into a huge unsigned one.
  auto left = [now](bool running, vpc::Nanoseconds at) -> uint64_t {
    return running && at > now ? at - now : 0;
  };
  StateWriter s;
  s.U8(kRecordVersion);
  s.U8(regs_.page).U8(regs_.remoteCommand).Bool(regs_.started);
  s.U8(regs_.pstart).U8(regs_.pstop).U8(regs_.bnry).U8(regs_.tpsr).U16(regs_.tbcr);
  s.U8(regs_.isr).Bool(regs_.ringOverflow).U16(regs_.rsar).U16(regs_.rbcr);
  s.U8(regs_.rcr).U8(regs_.tcr).U8(regs_.dcr).U8(regs_.imr);
  s.U8(regs_.tsr).U8(regs_.ncr).U8(regs_.rsr).Block(regs_.tally);
  s.Block(regs_.par).U8(regs_.curr).Block(regs_.mar);
  s.U8(static_cast<uint8_t>(regs_.remoteMode)).U16(regs_.remoteAddress).U16(regs_.remoteCount);
  s.U16(regs_.localAddress).U8(regs_.rnpp).U8(regs_.lnpp).U16(regs_.addressCounter);
  s.Block(regs_.fifo).U8(regs_.fifoRead);
  s.U8(regs_.eepromCommand).U8(regs_.mediumConfig);
  // The flag goes in beside the time because 0 left can also mean an event that is due but has not
  // yet run.
  s.Bool(resetting_).U64(left(resetting_, resetDoneAt_));
  s.Bool(transmitting_).U64(left(transmitting_, transmitDoneAt_));
  s.Bool(autoLoading_).U64(left(autoLoading_, autoLoadDoneAt_));
  s.U32(framesOnWire_);
  s.U32(transmissionsOnCable_).Bool(abortThisTransmission_).Bool(stallThisTransmission_);
  s.U64(left(true, receivingUntil_));
  return s.Take();
}

// The whole record is read into locals and checked first, so a refused one leaves the running
// controller as it was.
bool Nic::RestoreState(const std::vector<uint8_t>& saved) {
  StateReader r(saved);
  if (r.U8() != kRecordVersion) return false;
  NicRegisters g;
  g.page = r.U8();
  g.remoteCommand = r.U8();
  g.started = r.Bool();
  g.pstart = r.U8();
  g.pstop = r.U8();
  g.bnry = r.U8();
  g.tpsr = r.U8();
  g.tbcr = r.U16();
  g.isr = r.U8();
  g.ringOverflow = r.Bool();
  g.rsar = r.U16();
  g.rbcr = r.U16();
  g.rcr = r.U8();
  g.tcr = r.U8();
  g.dcr = r.U8();
  g.imr = r.U8();
  g.tsr = r.U8();
  g.ncr = r.U8();
  g.rsr = r.U8();
  r.Block(g.tally);
  r.Block(g.par);
  g.curr = r.U8();
  r.Block(g.mar);
  const uint8_t remoteMode = r.U8();
  g.remoteAddress = r.U16();
  g.remoteCount = r.U16();
  g.localAddress = r.U16();
  g.rnpp = r.U8();
  g.lnpp = r.U8();
  g.addressCounter = r.U16();
  r.Block(g.fifo);
  g.fifoRead = r.U8();
  g.eepromCommand = r.U8();
  g.mediumConfig = r.U8();
  const bool resetting = r.Bool();
  const uint64_t resetLeft = r.U64();
  const bool transmitting = r.Bool();
  const uint64_t transmitLeft = r.U64();
  const bool autoLoading = r.Bool();
  const uint64_t autoLoadLeft = r.U64();
  const uint32_t framesOnWire = r.U32();
  const uint32_t transmissionsOnCable = r.U32();
  const bool abortThis = r.Bool();
  const bool stallThis = r.Bool();
  const uint64_t receivingLeft = r.U64();
  // A FIFO position of 8 or more would point past the eight slots, and a mode above kWrite names
  // no RemoteMode.
  if (!r.Complete() || g.page > 3 || remoteMode > static_cast<uint8_t>(RemoteMode::kWrite) ||
      g.fifoRead >= g.fifo.size()) {
    return false;
  }
  g.remoteMode = static_cast<RemoteMode>(remoteMode);

  // Events of the replaced state must go, or an old FinishTransmission could end the restored
  // transmission early.
  for (vpc::Clock::EventId* id : {&resetEvent_, &transmitEvent_, &autoLoadEvent_, &pollEvent_}) {
    if (*id != 0) w_.clock.Cancel(*id);
    *id = 0;
  }
  regs_ = g;
  // A run left from before would send the next data port access to the old address and recompute
  // remoteCount from the old end.
  DropRun();
  framesOnWire_ = framesOnWire;
  transmissionsOnCable_ = transmissionsOnCable;
  abortThisTransmission_ = abortThis;
  stallThisTransmission_ = stallThis;
  resetting_ = resetting;
  transmitting_ = transmitting;
  autoLoading_ = autoLoading;
  const vpc::Nanoseconds now = w_.clock.Now();
  receivingUntil_ = now + receivingLeft;
  if (resetting_) {
    resetDoneAt_ = now + resetLeft;
    resetEvent_ = w_.clock.Schedule(resetLeft, [this] { FinishReset(); });
  }
  // Scheduled even with 0 left: FinishTransmission clears transmitting_, and until then
  // StartTransmission does nothing.
  if (transmitting_) {
    transmitDoneAt_ = now + transmitLeft;
    transmitEvent_ = w_.clock.Schedule(transmitLeft, [this] { FinishTransmission(); });
  }
  if (autoLoading_) {
    autoLoadDoneAt_ = now + autoLoadLeft;
    autoLoadEvent_ = w_.clock.Schedule(autoLoadLeft, [this] { FinishAutoLoad(); });
  }
  lineHigh_ = !InterruptRequested();  // force the line to be driven afresh
  UpdateInterruptLine();
  // The poll event is not in the record. This starts a new one if the restored receiver is on the
  // segment, after discarding frames waiting there; it relies on pollEvent_ being 0 and on the
  // restored registers and resetting_.
  UpdateWirePolling();
  return true;
}

}  // namespace lan_board
