/*
 * Builds one LAN board out of its buffer memory, EEPROM, controller and PCI function, and connects
 * them to the machine's buses, clock, interrupt lines and persistent store. Port accesses arrive
 * in Read and Write, which hand data-port accesses to the controller at full width and split
 * others into bytes. In the other direction the parts call back into the board to drive the
 * interrupt, move or enable the port window and save the EEPROM's words. Snapshots are one record
 * per part under a key holding the board's number, and are restored in a fixed order with the
 * controller last.
 */
#include "virtual_pc/lan_board/lan_board.h"

#include "virtual_pc/core/state_bytes.h"
#include "virtual_pc/lan_board/buffer_memory.h"
#include "virtual_pc/lan_board/capture.h"
#include "virtual_pc/lan_board/eeprom_93c46.h"
#include "virtual_pc/lan_board/nic.h"
#include "virtual_pc/lan_board/pci_config.h"
#include "virtual_pc/lan_board/wire.h"

namespace lan_board {
namespace {

// The board's 32 ports: the paged registers, the data port, the reset port.
constexpr uint16_t kPortCount = 32;
constexpr uint16_t kDataPort = 0x10;
constexpr uint16_t kResetPort = 0x1F;
// PCI device number of board 0; each further board takes the next number.
constexpr uint8_t kFirstPciDevice = 0x10;

// Each word is stored low byte first, the order Persist writes: bytes 34h 12h give the word 1234h.
// With no record, or one that is not exactly 128 bytes long, the board starts with fresh words
// made from its description and index.
Eeprom93C46::Cells InitialCells(const BoardDescription& d, int index, vpc::PersistentStore& store,
                                const std::string& key) {
  const std::optional<std::vector<uint8_t>> saved = store.Load(key, 2 * Eeprom93C46::kWords);
  if (saved && saved->size() == 2 * Eeprom93C46::kWords) {
    Eeprom93C46::Cells cells;
    for (int i = 0; i < Eeprom93C46::kWords; ++i) {
      cells[i] = static_cast<uint16_t>((*saved)[2 * i] | (*saved)[2 * i + 1] << 8);
    }
    return cells;
  }
  return NewEepromWords(d, index);
}

// The bus's calls come first: they are by far the most frequent, and as the
// primary base they need no adjustment of `this`.
class Board : public vpc::IoDevice, public LanBoard {
 public:
  Board(const BoardDescription& d, int index, vpc::DeviceContext& context,
        std::unique_ptr<Wire> wire, std::unique_ptr<Capture> capture)
      : context_(context),
        index_(index),
        irq_(d.irq),
        memory_(d.faults.ramBit),
        eeprom_(context.clock, d.faults.eeprom,
                InitialCells(d, index, context.store, Key("eeprom")),
                [this](const Eeprom93C46::Cells& cells) { Persist(cells); }),
        wire_(std::move(wire)),
        capture_(std::move(capture)),
        nic_({context.clock, memory_, eeprom_, wire_.get(), capture_.get(), d.cable, d.faults,
              [this](bool high) { DriveInterrupt(high); }, d.fcsOnWire}),
        pci_(d.ioBase, d.irq,
             {[this](uint16_t base) { context_.ioBus.Move(this, base); },
              [this](bool on) { context_.ioBus.SetEnabled(this, on); }}) {
    // The controller takes its configuration from the EEPROM before the ports are mapped, so no
    // access can reach it unconfigured.
    nic_.LoadConfigurationNow();
    context_.ioBus.Map(this, pci_.IoBase(), kPortCount);
    // Mapping alone does not decide whether the ports answer: the PCI function's I/O enable does,
    // here at the start and later through the callback given to pci_.
    context_.ioBus.SetEnabled(this, pci_.IoEnabled());
    // The device number sits in the upper five bits and function 0 in the lower three: board 0
    // gives 10h << 3 = 80h, board 1 gives 88h. The mask keeps the number within five bits.
    context_.pciBus.Attach(&pci_, 0, static_cast<uint8_t>(((kFirstPciDevice + index) & 0x1F) << 3));
  }
  // Runs before the members are destroyed, so the I/O bus has let go of the board while its
  // controller still exists.
  ~Board() override { context_.ioBus.Unmap(this); }

  // The data port apart: a buffer is filled or checked through it in
  // thousands of accesses, each worth keeping short.
  uint32_t Read(uint16_t offset, unsigned width) override {
    // The width goes along undivided, because the controller decides from its data configuration
    // how many bytes the access moves.
    if (offset == kDataPort) return nic_.ReadData(width);
    if (width == 1 && offset < kDataPort) return nic_.ReadRegister(static_cast<uint8_t>(offset));
    return ReadBytes(offset, width);
  }

  // Register writes of any width go through WriteBytes; the data port alone has a short path here.
  void Write(uint16_t offset, uint32_t value, unsigned width) override {
    if (offset == kDataPort) {
      nic_.WriteData(value, width);
      return;
    }
    WriteBytes(offset, value, width);
  }

  bool LiveOnWire() const override { return nic_.LiveOnWire(); }
  vpc::Nanoseconds RingRoom() const override { return nic_.RingRoom(); }
  const vpc::WireLosses& Losses() const override { return nic_.Losses(); }
  int WireDescriptor() const override { return nic_.WireDescriptor(); }
  void WireReadable() override { nic_.WireReadable(); }
  void HostWatchesWire() override { nic_.HostWatchesWire(); }
  vpc::Nanoseconds NextFrameOut() const override { return nic_.NextFrameOut(); }
  void SendFramesDue(vpc::Nanoseconds host) override { nic_.SendFramesDue(host); }
  void HostTimeShifted(vpc::Nanoseconds back) override { nic_.HostTimeShifted(back); }
  std::string CaptureProblem() const override {
    return capture_ ? capture_->Problem() : std::string();
  }

  // RestoreFrom reads these records field by field in the same order, so a change to one side
  // needs the same change in the other.
  void SaveTo(vpc::Snapshot& snapshot) const override {
    snapshot[Key("pci")] = pci_.Save();
    snapshot[Key("nic")] = nic_.SaveState();
    snapshot[Key("eeprom_chip")] = eeprom_.SaveState();
    vpc::StateWriter memory;
    // PROM first, then RAM, with nothing between them; RestoreFrom relies on this order and on the
    // sum of the two sizes.
    memory.Block(memory_.Prom()).Block(memory_.Ram());
    snapshot[Key("memory")] = memory.Take();
    const vpc::WireLosses& l = nic_.Losses();
    snapshot[Key("losses")] =
        vpc::StateWriter().U32(l.overflows).U32(l.framesMissed).U64(l.firstOverflowAfter).U32(l.refused).Take();
    // Whether this run has begun the capture file, so that a program the
    // machine is handed to goes on writing it instead of starting afresh.
    if (capture_) snapshot[Key("capture")] = {static_cast<uint8_t>(capture_->Begun() ? 1 : 0)};
  }

  // A part with no record in the snapshot keeps its present state; a record that does not fit
  // throws with its full key.
  void RestoreFrom(const vpc::Snapshot& snapshot) override {
    auto find = [&](const char* part) -> const std::vector<uint8_t>* {
      auto it = snapshot.find(Key(part));
      return it == snapshot.end() ? nullptr : &it->second;
    };
    // A record that is there but refused ends the run: a board left as at
    // power-up would pass for the one handed over.
    auto refuse = [&](const char* part) { throw vpc::RefusedState(Key(part)); };
    if (const auto* memory = find("memory")) {
      if (memory->size() != BufferMemory::kPromSize + BufferMemory::kRamSize) refuse("memory");
      vpc::StateReader r(*memory);
      r.Block(memory_.Prom());
      r.Block(memory_.Ram());
    }
    if (const auto* chip = find("eeprom_chip"); chip && !eeprom_.RestoreState(*chip)) {
      refuse("eeprom_chip");
    }
    if (const auto* pci = find("pci"); pci && !pci_.Restore(*pci)) refuse("pci");
    if (const auto* saved = find("losses")) {
      vpc::StateReader r(*saved);
      vpc::WireLosses l;
      l.overflows = r.U32();
      l.framesMissed = r.U32();
      l.firstOverflowAfter = r.U64();
      l.refused = r.U32();
      // Checked before the counters are handed over, so a record of the wrong length never reaches
      // the controller.
      if (!r.Complete()) refuse("losses");
      nic_.RestoreLosses(l);
    }
    // Before the controller: a running receiver restored goes on the cable.
    if (const auto* capture = find("capture");
        capture_ && capture && capture->size() == 1 && (*capture)[0] == 1) {
      capture_->ContinueBegunFile();
    }
    if (const auto* nic = find("nic"); nic && !nic_.RestoreState(*nic)) refuse("nic");
  }

 private:
  // Lanes go from the lowest port up, and each has its port's side effects. A 32-bit read at 0Eh
  // reads registers 0Eh and 0Fh, then moves one data-port access of width 1 from 10h, and takes
  // 00h from the unused port 11h.
  [[gnu::noinline]] uint32_t ReadBytes(uint16_t offset, unsigned width) {
    uint32_t value = 0;
    for (unsigned lane = 0; lane < width; ++lane) {
      value |= static_cast<uint32_t>(ReadByte(static_cast<uint16_t>(offset + lane))) << (8 * lane);
    }
    return value;
  }

  [[gnu::noinline]] void WriteBytes(uint16_t offset, uint32_t value, unsigned width) {
    for (unsigned lane = 0; lane < width; ++lane) {
      WriteByte(static_cast<uint16_t>(offset + lane), static_cast<uint8_t>(value >> (8 * lane)));
    }
  }

  // An access may start inside the window and run past its end: 32 bits at 1Eh give 00h for ports
  // 1Eh and 1Fh and FFh for the two beyond, together FFFF0000h.
  uint8_t ReadByte(uint16_t port) {
    if (port < kDataPort) return nic_.ReadRegister(static_cast<uint8_t>(port));
    if (port == kDataPort) return static_cast<uint8_t>(nic_.ReadData(1));
    if (port >= kPortCount) return 0xFF;  // beyond the board's window
    return 0x00;  // the reset port and the unused ports read 00h
  }

  // Any value written to the reset port starts the reset. Writes to the unused ports and beyond
  // the window are dropped.
  void WriteByte(uint16_t port, uint8_t value) {
    if (port < kDataPort) {
      nic_.WriteRegister(static_cast<uint8_t>(port), value);
    } else if (port == kDataPort) {
      nic_.WriteData(value, 1);
    } else if (port == kResetPort) {
      nic_.StartReset();
    }
  }

  void DriveInterrupt(bool high) {
    // Pin A is routed to the line the system assigned; FFh means none.
    if (irq_ < 16) context_.irqLines.SetLine(irq_, high);
  }

  // Called by the EEPROM with its contents; the whole array is saved each time, in the byte order
  // InitialCells expects.
  void Persist(const Eeprom93C46::Cells& cells) {
    std::vector<uint8_t> bytes;
    bytes.reserve(2 * cells.size());
    for (uint16_t c : cells) {
      bytes.push_back(static_cast<uint8_t>(c));
      bytes.push_back(static_cast<uint8_t>(c >> 8));
    }
    context_.store.Save(Key("eeprom"), bytes);
  }

  // Gives names such as "board1.eeprom", used for both the persistent store and the snapshot.
  // Changing the form would leave records saved earlier unfound.
  std::string Key(const char* part) const {
    return "board" + std::to_string(index_) + "." + part;
  }

  // The order of these members matters, as they are constructed from top to bottom. Key needs
  // index_ while eeprom_ is being built, and nic_ takes references or plain pointers to memory_,
  // eeprom_, wire_ and capture_. Destruction runs the other way, so nic_ goes before the parts it
  // points to.
  vpc::DeviceContext& context_;
  int index_;
  uint8_t irq_;
  BufferMemory memory_;
  Eeprom93C46 eeprom_;
  std::unique_ptr<Wire> wire_;
  std::unique_ptr<Capture> capture_;
  Nic nic_;
  PciConfigSpace pci_;
};

}  // namespace

std::shared_ptr<const BoardDescription> ParseBoardDescription(const nlohmann::json& entry,
                                                              const std::string& where,
                                                              const std::string& baseDirectory,
                                                              const BoardHostChecks& checks) {
  return std::make_shared<const BoardDescription>(
      ParseBoardEntry(entry, where, baseDirectory, checks));
}

// The board takes ownership of the wire and the capture but keeps only a reference to the context,
// which must therefore outlive it.
std::unique_ptr<LanBoard> CreateLanBoard(const BoardDescription& description, int index,
                                         vpc::DeviceContext& context, std::unique_ptr<Wire> wire,
                                         std::unique_ptr<Capture> capture) {
  return std::make_unique<Board>(description, index, context, std::move(wire),
                                 std::move(capture));
}

}  // namespace lan_board
