#include "virtual_pc/lan_board/lan_board.h"

#include "virtual_pc/lan_board/identity.h"
#include "virtual_pc/lan_board/pci_config.h"

namespace lan_board {
namespace {

class BoardImpl : public LanBoard, public vpc::IoDevice {
 public:
  BoardImpl(const BoardDescription& d, int index, vpc::DeviceContext& context)
      : context_(context),
        index_(index),
        pci_(d.ioBase, d.irq,
             {[this](uint16_t base) { context_.ioBus.Move(this, base); },
              [this](bool on) { context_.ioBus.SetEnabled(this, on); }}) {
    context_.ioBus.Map(this, pci_.IoBase(), 32);
    context_.ioBus.SetEnabled(this, pci_.IoEnabled());
    context_.pciBus.Attach(&pci_, 0, static_cast<uint8_t>((0x10 + index_) << 3));
  }
  ~BoardImpl() override { context_.ioBus.Unmap(this); }

  uint32_t Read(uint16_t offset, unsigned width) override {
    if (offset == 0x0A && width == 2) return ADAPTER_ID_WORD;
    return 0;
  }
  void Write(uint16_t, uint32_t, unsigned) override {}

  void SaveTo(vpc::Snapshot& snapshot) const override {
    snapshot[Key("pci")] = pci_.Save();
  }
  void RestoreFrom(const vpc::Snapshot& snapshot) override {
    auto it = snapshot.find(Key("pci"));
    if (it != snapshot.end()) pci_.Restore(it->second);
  }

 private:
  std::string Key(const char* part) const {
    return "board" + std::to_string(index_) + "." + part;
  }
  vpc::DeviceContext& context_;
  int index_;
  PciConfigSpace pci_;
};

}  // namespace

std::shared_ptr<const BoardDescription> ParseBoardDescription(const nlohmann::json& entry,
                                                              const std::string& where) {
  return std::make_shared<const BoardDescription>(ParseBoardEntry(entry, where));
}

std::unique_ptr<LanBoard> CreateLanBoard(const BoardDescription& description, int index,
                                         vpc::DeviceContext& context) {
  return std::make_unique<BoardImpl>(description, index, context);
}

}  // namespace lan_board
