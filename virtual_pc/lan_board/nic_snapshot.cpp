// The controller's power-on state as a byte record: every register, the
// remote DMA in progress, the FIFO, and what is still running (reset,
// transmission, auto-load, the frame arriving from the segment) with the
// time it has left.
#include "virtual_pc/lan_board/nic.h"

#include "virtual_pc/core/state_bytes.h"

namespace lan_board {
namespace {

// RestoreState refuses a record that starts with any other value. Fields are matched by order and
// width alone, so a change to either needs a new number here.
constexpr uint8_t kRecordVersion = 3;

// The record: the registers as they stand, and what is running with the
// time it has left (the clock of the program restoring it goes on from
// its own now).
struct SavedNic {
  NicRegisters regs;
  bool resetting = false;
  vpc::Nanoseconds resetLeft = 0;
  bool transmitting = false;
  vpc::Nanoseconds transmitLeft = 0;
  bool autoLoading = false;
  vpc::Nanoseconds autoLoadLeft = 0;
  uint32_t framesOnWire = 0;
  uint32_t transmissionsOnCable = 0;
  bool abortThisTransmission = false;
  bool stallThisTransmission = false;
  vpc::Nanoseconds receivingLeft = 0;
};

// Every saved field, once, for the writer and the reader alike.
template <class Archive>
void VisitState(Archive& a, SavedNic& n) {
  NicRegisters& g = n.regs;
  a.Version(kRecordVersion);
  a.U8(g.page, 3).U8(g.remoteCommand).Bool(g.started);
  a.U8(g.pstart).U8(g.pstop).U8(g.bnry).U8(g.tpsr).U16(g.tbcr);
  a.U8(g.isr).Bool(g.ringOverflow).U16(g.rsar).U16(g.rbcr);
  a.U8(g.rcr).U8(g.tcr).U8(g.dcr).U8(g.imr);
  a.U8(g.tsr).U8(g.ncr).U8(g.rsr).Block(g.tally);
  a.Block(g.par).U8(g.curr).Block(g.mar);
  a.Enumeration(g.remoteMode, RemoteMode::kWrite).U16(g.remoteAddress).U16(g.remoteCount);
  a.U16(g.localAddress).U8(g.rnpp).U8(g.lnpp).U16(g.addressCounter);
  a.Block(g.fifo).U8(g.fifoRead, static_cast<uint8_t>(g.fifo.size() - 1));
  a.U8(g.eepromCommand).U8(g.mediumConfig);
  a.Bool(n.resetting).U64(n.resetLeft);
  a.Bool(n.transmitting).U64(n.transmitLeft);
  a.Bool(n.autoLoading).U64(n.autoLoadLeft);
  a.U32(n.framesOnWire);
  a.U32(n.transmissionsOnCable).Bool(n.abortThisTransmission).Bool(n.stallThisTransmission);
  a.U64(n.receivingLeft);
}

}  // namespace

std::vector<uint8_t> Nic::SaveState() const {
  const vpc::Nanoseconds now = w_.clock.Now();
  auto left = [now](bool running, vpc::Nanoseconds at) -> vpc::Nanoseconds {
    return running && at > now ? at - now : 0;
  };
  SavedNic n;
  n.regs = regs_;
  n.resetting = resetting_;
  n.resetLeft = left(resetting_, resetDoneAt_);
  n.transmitting = transmitting_;
  n.transmitLeft = left(transmitting_, transmitDoneAt_);
  n.autoLoading = autoLoading_;
  n.autoLoadLeft = left(autoLoading_, autoLoadDoneAt_);
  n.framesOnWire = framesOnWire_;
  n.transmissionsOnCable = transmissionsOnCable_;
  n.abortThisTransmission = abortThisTransmission_;
  n.stallThisTransmission = stallThisTransmission_;
  n.receivingLeft = left(true, receivingUntil_);
  vpc::StateWriter w;
  VisitState(w, n);
  return w.Take();
}

bool Nic::RestoreState(const std::vector<uint8_t>& saved) {
  vpc::StateReader r(saved);
  SavedNic n;
  VisitState(r, n);
  if (!r.Complete()) return false;

  for (vpc::Clock::EventId* id : {&resetEvent_, &transmitEvent_, &autoLoadEvent_, &pollEvent_}) {
    if (*id != 0) w_.clock.Cancel(*id);
    *id = 0;
  }
  regs_ = n.regs;
  DropRun();
  framesOnWire_ = n.framesOnWire;
  transmissionsOnCable_ = n.transmissionsOnCable;
  abortThisTransmission_ = n.abortThisTransmission;
  stallThisTransmission_ = n.stallThisTransmission;
  resetting_ = n.resetting;
  transmitting_ = n.transmitting;
  autoLoading_ = n.autoLoading;
  const vpc::Nanoseconds now = w_.clock.Now();
  receivingUntil_ = now + n.receivingLeft;
  if (resetting_) {
    resetDoneAt_ = now + n.resetLeft;
    resetEvent_ = w_.clock.Schedule(n.resetLeft, [this] { FinishReset(); });
  }
  if (transmitting_) {
    transmitDoneAt_ = now + n.transmitLeft;
    transmitEvent_ = w_.clock.Schedule(n.transmitLeft, [this] { FinishTransmission(); });
  }
  if (autoLoading_) {
    autoLoadDoneAt_ = now + n.autoLoadLeft;
    autoLoadEvent_ = w_.clock.Schedule(n.autoLoadLeft, [this] { FinishAutoLoad(); });
  }
  lineHigh_ = !InterruptRequested();  // force the line to be driven afresh
  UpdateInterruptLine();
  UpdateWirePolling();
  return true;
}

}  // namespace lan_board
