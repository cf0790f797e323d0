// An in-process virtual PC with LAN boards for tests of the adapter layer:
// built from a machine description, bound as the program's platform, and
// re-creatable on the same state directory (the EEPROM persists there).
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "platform/platform.h"
#include "tests/support/program_run.h"
#include "virtual_pc/machine/machine.h"

namespace adapter_test {

constexpr uint16_t kIoBase = 0x6100;

// A machine with one board at kIoBase, IRQ 11, whose description entry gets
// `boardKeys` (JSON members, e.g. "\"cable\": \"none\"") added.
inline std::string OneBoardMachine(const std::string& boardKeys = "",
                                   const std::string& machineKeys = "") {
  std::string board = "{\"io_base\": \"0x6100\", \"irq\": 11";
  if (!boardKeys.empty()) board += ", " + boardKeys;
  board += "}";
  std::string json = "{\"boards\": [" + board + "]";
  if (!machineKeys.empty()) json += ", " + machineKeys;
  return json + "}";
}

class MachineFixture : public ::testing::Test {
 protected:
  // Builds (or re-builds on the same state) the machine and binds it.
  void Boot(const std::string& json) {
    machine_.reset();
    if (stateDir_.empty()) stateDir_ = testing_support::MakeTempDir("adapter");
    json_ = json;
    machine_ = vpc::Machine::Create(json, "test machine", stateDir_, stateDir_);
    machine_->Bind();
  }
  // Power off and on again with the same description and state.
  void Reboot() { Boot(json_); }

  uint8_t In8(uint16_t offset) {
    return platform::GetPortIo().In8(static_cast<uint16_t>(kIoBase + offset));
  }
  void Out8(uint16_t offset, uint8_t value) {
    platform::GetPortIo().Out8(static_cast<uint16_t>(kIoBase + offset), value);
  }
  uint8_t ScreenChar(int row, int column) {
    return machine_->Screen()[(row * 80 + column) * 2];
  }
  uint8_t ScreenAttr(int row, int column) {
    return machine_->Screen()[(row * 80 + column) * 2 + 1];
  }
  std::string ScreenText(int row, int column, int length) {
    std::string text;
    for (int i = 0; i < length; ++i) {
      text += static_cast<char>(ScreenChar(row, column + i));
    }
    return text;
  }
  // Writes text straight into the screen memory (what a window would show).
  void PutScreenText(int row, int column, const std::string& text) {
    uint8_t* memory = platform::GetVideo().TextMemory(0xB800);
    for (size_t i = 0; i < text.size(); ++i) {
      memory[(row * 80 + column + static_cast<int>(i)) * 2] =
          static_cast<uint8_t>(text[i]);
    }
  }
  // Medium bits 7-6 as the board holds them in force (page 3, offset 05h).
  uint8_t MediumRegister() {
    Out8(0x00, 0xE1);
    const uint8_t value = In8(0x05);
    Out8(0x00, 0x21);
    return value;
  }

  std::unique_ptr<vpc::Machine> machine_;
  std::string stateDir_;
  std::string json_;
};

}  // namespace adapter_test
