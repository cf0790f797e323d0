#include "virtual_pc/core/interrupt_controllers.h"

#include <utility>

#include "virtual_pc/core/state_bytes.h"

namespace vpc {

uint32_t Pic8259::Read(uint16_t offset, unsigned width) {
  uint32_t value = 0;
  for (unsigned lane = 0; lane < width; ++lane) {
    // Lanes alternate between the two ports: a 16-bit read at offset 0 has IRR or ISR in the low
    // byte and the mask in the high one.
    const unsigned port = (offset + lane) & 1;
    const uint8_t byte = port == 1 ? imr_ : (readIsr_ ? isr_ : irr_);
    value |= static_cast<uint32_t>(byte) << (8 * lane);
  }
  return value;
}

void Pic8259::Write(uint16_t offset, uint32_t value, unsigned width) {
  // Counted even if the write alters nothing: a spare count costs one more query, while a missed
  // one could leave a request waiting.
  ++changes_;
  for (unsigned lane = 0; lane < width; ++lane) {
    const uint8_t byte = static_cast<uint8_t>(value >> (8 * lane));
    const unsigned port = (offset + lane) & 1;
    if (port == 0) {
      if (byte & 0x10) {  // ICW1: start of initialisation
        initStep_ = 2;
        needIcw4_ = (byte & 0x01) != 0;
        imr_ = 0;
        isr_ = 0;
        // The line levels in inputs_ stay, so a line that is high now must fall and rise again
        // before it makes a new request.
        irr_ = 0;
        readIsr_ = false;
      } else if ((byte & 0x18) == 0x08) {  // OCW3
        if (byte & 0x02) readIsr_ = (byte & 0x01) != 0;
      } else {  // OCW2
        const uint8_t command = byte >> 5;
        if (command == 1) {
          NonSpecificEoi();
        } else if (command == 3) {  // specific EOI
          isr_ &= static_cast<uint8_t>(~(1u << (byte & 7)));
        }
      }
    } else {
      switch (initStep_) {
        case 2:
          vectorBase_ = byte & 0xF8;
          initStep_ = 3;
          break;
        case 3:
          // ICW4 is awaited only if ICW1 announced it; otherwise the next byte at this port is
          // already a mask.
          initStep_ = needIcw4_ ? 4 : 0;
          break;
        case 4:
          initStep_ = 0;
          break;
        default:
          imr_ = byte;
          break;
      }
    }
  }
}

void Pic8259::NonSpecificEoi() {
  // The lowest set bit has the highest priority, so it is the one to end.
  for (int line = 0; line < 8; ++line) {
    if (isr_ & (1u << line)) {
      isr_ &= static_cast<uint8_t>(~(1u << line));
      return;
    }
  }
}

void Pic8259::SetInput(uint8_t line, bool high) {
  ++changes_;
  const uint8_t bit = static_cast<uint8_t>(1u << (line & 7));
  const bool wasHigh = (inputs_ & bit) != 0;
  if (high && !wasHigh) irr_ |= bit;
  if (high) {
    inputs_ |= bit;
  } else {
    // An edge-triggered request must still stand when it is acknowledged: a
    // device that drops its line first (a board masked by its own interrupt
    // mask) has withdrawn it.
    inputs_ &= static_cast<uint8_t>(~bit);
    irr_ &= static_cast<uint8_t>(~bit);
  }
}

std::optional<uint8_t> Pic8259::Deliverable() const {
  if (initStep_ != 0) return std::nullopt;
  const uint8_t pending = irr_ & static_cast<uint8_t>(~imr_);
  for (uint8_t line = 0; line < 8; ++line) {
    const uint8_t bit = static_cast<uint8_t>(1u << line);
    if (isr_ & bit) return std::nullopt;  // equal or lower priority waits
    if (pending & bit) return line;
  }
  return std::nullopt;
}

uint8_t Pic8259::Acknowledge(uint8_t line) {
  ++changes_;
  const uint8_t bit = static_cast<uint8_t>(1u << line);
  irr_ &= static_cast<uint8_t>(~bit);
  isr_ |= bit;
  return static_cast<uint8_t>(vectorBase_ + line);
}

namespace {

// Version 1 first came with the version byte; the fields are as before it.
constexpr uint8_t kRecordVersion = 1;

}  // namespace

// The operating registers; an initialisation under way is not kept (the
// restored controller is operating), nor the change count, which only goes
// up.
template <class Archive>
void Pic8259::VisitState(Archive& a, Saved& s) {
  a.Version(kRecordVersion);
  a.U8(s.vectorBase).U8(s.imr).U8(s.irr).U8(s.isr).U8(s.inputs).Bool(s.readIsr);
}

std::vector<uint8_t> Pic8259::Save() const {
  Saved s{vectorBase_, imr_, irr_, isr_, inputs_, readIsr_};
  StateWriter w;
  VisitState(w, s);
  return w.Take();
}

bool Pic8259::Restore(const std::vector<uint8_t>& blob) {
  StateReader r(blob);
  Saved s;
  VisitState(r, s);
  if (!r.Complete()) return false;
  // Whatever was judged of the requests before is judged afresh.
  ++changes_;
  vectorBase_ = s.vectorBase;
  imr_ = s.imr;
  irr_ = s.irr;
  isr_ = s.isr;
  inputs_ = s.inputs;
  readIsr_ = s.readIsr;
  initStep_ = 0;
  return true;
}

InterruptControllers::InterruptControllers()
    : master_(0x08, kBiosMasterMask), slave_(0x70, kBiosSlaveMask) {}

void InterruptControllers::MapPorts(IoBus& bus) {
  bus.Map(&master_, 0x20, 2);
  bus.Map(&slave_, 0xA0, 2);
}

void InterruptControllers::SetLine(uint8_t irq, bool high) {
  if (irq < 8) {
    if (irq == 2) return;  // the cascade input is the slave's output
    master_.SetInput(irq, high);
  } else if (irq < 16) {
    slave_.SetInput(static_cast<uint8_t>(irq - 8), high);
    UpdateCascade();
  }
}

void InterruptControllers::UpdateCascade() {
  // The slave's INT output drives the master's line 2.
  master_.SetInput(2, slave_.Deliverable().has_value());
}

std::optional<uint8_t> InterruptControllers::AcknowledgeRequest() {
  UpdateCascade();
  const std::optional<uint8_t> line = master_.Deliverable();
  if (!line) {
    // Taken after UpdateCascade, which itself counts as a change; a sum taken before it would
    // never match in MayDeliver.
    undeliverableAt_ = master_.Changes() + slave_.Changes();
    return std::nullopt;
  }
  if (*line != 2) return master_.Acknowledge(*line);
  const std::optional<uint8_t> slaveLine = slave_.Deliverable();
  if (!slaveLine) {
    // The slave withdrew its request: the master takes it as spurious and
    // nothing is delivered.
    master_.SetInput(2, false);
    return std::nullopt;
  }
  master_.Acknowledge(2);
  const uint8_t vector = slave_.Acknowledge(*slaveLine);
  UpdateCascade();
  return vector;
}

bool InterruptControllers::HasDeliverable() {
  UpdateCascade();
  const std::optional<uint8_t> line = master_.Deliverable();
  if (!line) return false;
  return *line != 2 || slave_.Deliverable().has_value();
}

void InterruptControllers::SaveTo(Snapshot& snapshot) const {
  snapshot["pic.master"] = master_.Save();
  snapshot["pic.slave"] = slave_.Save();
}

void InterruptControllers::RestoreFrom(const Snapshot& snapshot) {
  for (auto [key, pic] : {std::pair{"pic.master", &master_}, std::pair{"pic.slave", &slave_}}) {
    if (auto it = snapshot.find(key); it != snapshot.end() && !pic->Restore(it->second)) {
      throw RefusedState(key);
    }
  }
}

}  // namespace vpc
