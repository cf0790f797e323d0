// Page 3: the EEPROM command register, through which the host drives the
// EEPROM's pins in programming mode or orders an auto-load, and the medium
// configuration register that the auto-load fills from EEPROM word 0.
#include "virtual_pc/lan_board/nic.h"
#include "virtual_pc/lan_board/register_map.h"

namespace lan_board {
namespace {

constexpr uint8_t kReadOpcode = 0b10;

uint8_t MediumConfigFrom(uint16_t word0) {
  return static_cast<uint8_t>((word0 & 0xC0) | ((word0 & 0x4000) ? mcr::kFullDuplex : 0) |
                              (word0 & 0x03));
}

}  // namespace

uint8_t Nic::ReadPage3(uint8_t offset) const {
  if (offset == reg::page3::kEepromCommand) {
    return static_cast<uint8_t>(
        (regs_.eepromCommand & (eecr::kModeMask | eecr::kChipSelect | eecr::kClock | eecr::kDataIn)) |
        (w_.eeprom.DataOut() ? eecr::kDataOut : 0));
  }
  if (offset == reg::page3::kMediumConfig) return regs_.mediumConfig;
  return 0x00;
}

void Nic::WritePage3(uint8_t offset, uint8_t value) {
  if (offset == reg::page3::kEepromCommand) {
    WriteEepromCommand(value);
  } else if (offset == reg::page3::kMediumConfig) {
    regs_.mediumConfig = static_cast<uint8_t>((regs_.mediumConfig & ~mcr::kWritable) |
                                              (value & mcr::kWritable));
  }
}

void Nic::WriteEepromCommand(uint8_t value) {
  // The sequencer owns the pins until its load is done.
  if (autoLoading_) return;
  regs_.eepromCommand = value & static_cast<uint8_t>(~eecr::kDataOut);
  const uint8_t mode = value & eecr::kModeMask;
  if (mode == eecr::kModeProgram) {
    w_.eeprom.SetPins((value & eecr::kChipSelect) != 0, (value & eecr::kClock) != 0,
                      (value & eecr::kDataIn) != 0);
    return;
  }
  // Outside programming mode the host's pin bits go nowhere; the chip is
  // deselected.
  w_.eeprom.SetPins(false, false, false);
  if (mode == eecr::kModeAutoLoad) StartAutoLoad();
}

void Nic::StartAutoLoad() {
  autoLoading_ = true;
  autoLoadDoneAt_ = w_.clock.Now() + kAutoLoadTime;
  autoLoadEvent_ = w_.clock.Schedule(kAutoLoadTime, [this] { FinishAutoLoad(); });
}

void Nic::FinishAutoLoad() {
  autoLoadEvent_ = 0;
  autoLoading_ = false;
  LoadConfigurationNow();
  // The command register falls back to normal operation when the load is done.
  regs_.eepromCommand = eecr::kModeNormal;
}

void Nic::LoadConfigurationNow() {
  const uint16_t word0 = SequencerReadWord(0);
  std::array<uint8_t, 6> station{};
  for (uint8_t i = 0; i < 3; ++i) {
    const uint16_t word = SequencerReadWord(static_cast<uint8_t>(1 + i));
    station[2 * i] = static_cast<uint8_t>(word);
    station[2 * i + 1] = static_cast<uint8_t>(word >> 8);
  }
  regs_.mediumConfig = MediumConfigFrom(word0);
  w_.memory.LoadStationAddress(station);
}

uint16_t Nic::SequencerReadWord(uint8_t address) {
  // The board's own sequencer clocks a READ instruction like the host
  // does: start bit, opcode, six address bits, then the dummy 0 and sixteen
  // data bits, each taken after the rising clock edge.
  Eeprom93C46& chip = w_.eeprom;
  chip.SetPins(true, false, false, false);
  const uint16_t instruction = static_cast<uint16_t>(1 << 8 | kReadOpcode << 6 | (address & 0x3F));
  for (int bit = 8; bit >= 0; --bit) {
    const bool di = ((instruction >> bit) & 1) != 0;
    chip.SetPins(true, false, di, false);
    chip.SetPins(true, true, di, false);
  }
  uint16_t word = 0;
  for (int bit = 0; bit < 16; ++bit) {
    chip.SetPins(true, false, false, false);
    chip.SetPins(true, true, false, false);
    word = static_cast<uint16_t>(word << 1 | (chip.DataOut() ? 1 : 0));
  }
  chip.SetPins(false, false, false, false);
  return word;
}

}  // namespace lan_board
