#include "virtual_pc/core/keyboard_controller.h"

namespace vpc {

KeyboardController::KeyboardController(IrqLines& irqLines) : irqLines_(irqLines) {}

void KeyboardController::MapPorts(IoBus& bus) {
  bus.Map(&dataPort_, 0x60, 1);
  bus.Map(&statusPort_, 0x64, 1);
}

void KeyboardController::Send(const std::vector<uint8_t>& scanCodes) {
  queue_.insert(queue_.end(), scanCodes.begin(), scanCodes.end());
  if (!outputFull_) LoadNext();
}

void KeyboardController::LoadNext() {
  if (queue_.empty()) return;
  output_ = queue_.front();
  queue_.pop_front();
  outputFull_ = true;
  irqLines_.SetLine(1, true);
}

uint8_t KeyboardController::TakeOutput() {
  const uint8_t value = output_;  // an empty buffer repeats the last byte
  if (outputFull_) {
    outputFull_ = false;
    // The line has to fall before LoadNext raises it, since only a rising edge latches a request;
    // otherwise the next byte would bring no interrupt.
    irqLines_.SetLine(1, false);
    LoadNext();
  }
  return value;
}

uint32_t KeyboardController::DataPort::Read(uint16_t, unsigned width) {
  const uint8_t value = owner_.TakeOutput();
  return width == 1 ? value : (value | 0xFFFFFF00u);
}

uint32_t KeyboardController::StatusPort::Read(uint16_t, unsigned width) {
  // Bit 0 output buffer full, bit 2 self test passed, bit 4 not inhibited.
  const uint8_t value = static_cast<uint8_t>(0x14 | (owner_.outputFull_ ? 0x01 : 0));
  return width == 1 ? value : (value | 0xFFFFFF00u);
}

}  // namespace vpc
