// The two cascaded 8259 interrupt controllers of an AT: the master at ports
// 20h/21h (lines 0-7), the slave at A0h/A1h (lines 8-15) on the master's
// line 2. Requests are latched on a rising edge and withdrawn when the line
// falls before they are acknowledged; a request is handed to the
// processor when it is unmasked and of higher priority than anything in
// service. Fixed priority 0 (highest) to 7, the slave's lines ranking at the
// master's line 2.
#pragma once
#include <cstdint>
#include <optional>

#include "virtual_pc/core/io_bus.h"
#include "virtual_pc/core/irq_lines.h"
#include "virtual_pc/core/snapshot.h"

namespace vpc {

class Pic8259 : public IoDevice {
 public:
  Pic8259(uint8_t vectorBase, uint8_t initialMask)
      : vectorBase_(vectorBase), imr_(initialMask) {}

  // Port offset 0: command (ICW1, OCW2, OCW3) / IRR or ISR; 1: data (ICW2-4,
  // OCW1 mask).
  uint32_t Read(uint16_t offset, unsigned width) override;
  void Write(uint16_t offset, uint32_t value, unsigned width) override;

  // An input line changes level; a rising edge latches a request.
  void SetInput(uint8_t line, bool high);
  // The highest-priority unmasked request that outranks everything in
  // service, if any.
  std::optional<uint8_t> Deliverable() const;
  // Interrupt acknowledge for that line: moves it from IRR to ISR and
  // returns its vector.
  uint8_t Acknowledge(uint8_t line);

  uint8_t Imr() const { return imr_; }
  uint8_t Irr() const { return irr_; }
  uint8_t Isr() const { return isr_; }
  uint8_t VectorBase() const { return vectorBase_; }
  // Counts the changes of the controller's state (by its ports, its inputs,
  // an acknowledge or a restore).
  uint64_t Changes() const { return changes_; }

  std::vector<uint8_t> Save() const;
  // False, with nothing changed, for a damaged record.
  bool Restore(const std::vector<uint8_t>& blob);

 private:
  struct Saved {
    uint8_t vectorBase = 0;
    uint8_t imr = 0;
    uint8_t irr = 0;
    uint8_t isr = 0;
    uint8_t inputs = 0;
    bool readIsr = false;
  };
  template <class Archive>
  static void VisitState(Archive& a, Saved& s);

  void NonSpecificEoi();

  uint8_t vectorBase_;
  uint8_t imr_;
  uint8_t irr_ = 0;
  uint8_t isr_ = 0;
  uint8_t inputs_ = 0;     // current line levels
  int initStep_ = 0;       // 0: operating; 2-4: expecting that ICW
  bool needIcw4_ = false;
  bool readIsr_ = false;   // OCW3 read register select
  uint64_t changes_ = 0;
};

class InterruptControllers : public IrqLines, public SnapshotPart {
 public:
  // Masks as a PC BIOS leaves them: timer, keyboard and cascade enabled on
  // the master; real-time clock, mouse and disk lines on the slave.
  static constexpr uint8_t kBiosMasterMask = 0xB8;
  static constexpr uint8_t kBiosSlaveMask = 0x0E;

  InterruptControllers();
  void MapPorts(IoBus& bus);

  void SetLine(uint8_t irq, bool high) override;
  // Acknowledges the request the processor would take now and returns its
  // vector; nothing when no request may be delivered. Asked after every port
  // access: mostly nothing is requested, or the requests are the ones found
  // undeliverable when last asked, with nothing changed since.
  std::optional<uint8_t> AcknowledgeNext() {
    if (!MayDeliver()) return std::nullopt;
    return AcknowledgeRequest();
  }
  // False when AcknowledgeNext would certainly find nothing.
  bool MayDeliver() const {
    return (master_.Irr() | slave_.Irr()) != 0 &&
           master_.Changes() + slave_.Changes() != undeliverableAt_;
  }
  bool HasDeliverable();

  Pic8259& Master() { return master_; }
  Pic8259& Slave() { return slave_; }

  void SaveTo(Snapshot& snapshot) const override;
  // Throws RefusedState for a damaged controller's record.
  void RestoreFrom(const Snapshot& snapshot) override;

 private:
  void UpdateCascade();
  std::optional<uint8_t> AcknowledgeRequest();

  Pic8259 master_;
  Pic8259 slave_;
  // The two controllers' change counts when AcknowledgeNext last found
  // nothing deliverable (asking again changes nothing then).
  uint64_t undeliverableAt_ = UINT64_MAX;
};

}  // namespace vpc
