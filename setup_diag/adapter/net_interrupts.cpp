// The on-network test's two interrupt handlers and their hooks: vector 09h
// and the adapter line's vector are taken over for the test, the line is
// enabled at its 8259, and all three are put back afterwards exactly as
// they were found.
#include "platform/platform.h"
#include "setup_diag/adapter/adapter_layer_state.h"
#include "setup_diag/adapter/adapter_registers.h"
#include "setup_diag/adapter/net_engine.h"
#include "setup_diag/adapter/net_events.h"
#include "setup_diag/adapter/register_interface.h"

using namespace adapter_regs;

namespace {

constexpr uint8_t kKeyboardVector = 0x09;
constexpr uint8_t kMasterVectorBase = 0x08;  // lines 0-7
constexpr uint8_t kSlaveVectorBase = 0x68;   // + line: 70h-77h for lines 8-15
constexpr uint16_t kMasterCommand = 0x20;
constexpr uint16_t kMasterMask = 0x21;
constexpr uint16_t kSlaveCommand = 0xA0;
constexpr uint16_t kSlaveMask = 0xA1;
constexpr uint8_t kNonSpecificEoi = 0x20;
constexpr uint16_t kKeyboardData = 0x60;
constexpr uint16_t kSystemControl = 0x61;
constexpr uint8_t kKeyboardAcknowledge = 0x80;  // port 61h bit 7
constexpr uint8_t kEscMake = 0x01;

void AddTallyCountersAsErrors() {
  WriteRegister(kIsr, kIsrRxe);
  // Reading the counters clears them.
  const uint32_t errors = static_cast<uint32_t>(ReadRegister(kCntr0)) +
                          ReadRegister(kCntr1) + ReadRegister(kCntr2);
  NetEvents().receiveErrors(errors);
}

}  // namespace

void AcknowledgeTransmission(uint8_t events) {
  // PTX and TXE are acknowledged together and make one transmission.
  WriteRegister(kIsr, kIsrPtx | kIsrTxe);
  if (adapterLayer.net.endPhase) return;
  if (events & kIsrPtx) {
    NetEvents().frameTransmitted();
  } else {
    NetEvents().transmitError();
  }
}

void DiscardTransmissionOutcome() {
  if (ReadRegister(kIsr) & (kIsrPtx | kIsrTxe)) WriteRegister(kIsr, kIsrPtx | kIsrTxe);
}

void HookNetInterrupts(uint8_t irqLine) {
  NetHooks& hooks = adapterLayer.netHooks;
  platform::Interrupts& interrupts = platform::GetInterrupts();
  platform::PortIo& io = platform::GetPortIo();
  hooks.irqLine = irqLine;
  const bool onSlave = irqLine >= 8;
  hooks.vectorNumber =
      static_cast<uint8_t>((onSlave ? kSlaveVectorBase : kMasterVectorBase) + irqLine);
  hooks.picMaskPort = onSlave ? kSlaveMask : kMasterMask;
  hooks.irqBit = static_cast<uint8_t>(1u << (irqLine % 8));

  interrupts.Disable();
  hooks.savedKeyboardVector = interrupts.GetVector(kKeyboardVector);
  interrupts.SetVector(kKeyboardVector, {&KeyboardHandler, nullptr});
  interrupts.Enable();

  // Only the board's own line is enabled; on the slave the master's cascade
  // line is left as the system set it.
  hooks.savedPicMask = io.In8(hooks.picMaskPort);
  io.Out8(hooks.picMaskPort, static_cast<uint8_t>(hooks.savedPicMask & ~hooks.irqBit));

  hooks.savedIrqVector = interrupts.GetVector(hooks.vectorNumber);
  interrupts.Disable();
  interrupts.SetVector(hooks.vectorNumber, {&AdapterHandler, nullptr});
  interrupts.Enable();
}

void UnhookNetInterrupts() {
  const NetHooks& hooks = adapterLayer.netHooks;
  platform::Interrupts& interrupts = platform::GetInterrupts();
  interrupts.Disable();
  WriteRegister(kCr, kCrStopped);
  // The board no longer raises its line: an event after the test (a frame
  // that came in as the controller stopped) must not wait there for the
  // next test to take it while that one is still setting the board up.
  WriteRegister(kImr, 0x00);
  platform::GetPortIo().Out8(hooks.picMaskPort, hooks.savedPicMask);
  interrupts.SetVector(kKeyboardVector, hooks.savedKeyboardVector);
  interrupts.SetVector(hooks.vectorNumber, hooks.savedIrqVector);
  interrupts.Enable();
}

void AdapterHandler(void*) {
  platform::Interrupts& interrupts = platform::GetInterrupts();
  platform::PortIo& io = platform::GetPortIo();
  interrupts.Disable();
  const char savedHexText[2] = {adapterLayer.hexText[0], adapterLayer.hexText[1]};

  io.Out8(kMasterCommand, kNonSpecificEoi);
  io.Out8(kSlaveCommand, kNonSpecificEoi);
  // With the board masked the keyboard may interrupt the handler, and the
  // board cannot.
  WriteRegister(kImr, 0x00);
  interrupts.Enable();

  for (;;) {
    const uint8_t events = ReadRegister(kIsr) & kAdapterEvents;
    if (events & kIsrPrx) {
      ReceivePackets();
    } else if (events & kIsrRxe) {
      AddTallyCountersAsErrors();
    } else if (events & (kIsrPtx | kIsrTxe)) {
      AcknowledgeTransmission(events);
    } else if (events & kIsrOvw) {
      RecoverOverflow();
    } else {
      break;
    }
  }

  // Events that came meanwhile raise the line anew here.
  WriteRegister(kImr, kAdapterEvents);
  interrupts.Disable();
  adapterLayer.hexText[0] = savedHexText[0];
  adapterLayer.hexText[1] = savedHexText[1];
}

void KeyboardHandler(void*) {
  platform::PortIo& io = platform::GetPortIo();
  const uint8_t scanCode = io.In8(kKeyboardData);
  const uint8_t control = io.In8(kSystemControl);
  io.Out8(kSystemControl, static_cast<uint8_t>(control | kKeyboardAcknowledge));
  io.Out8(kSystemControl, static_cast<uint8_t>(control & ~kKeyboardAcknowledge));
  // Every other key is dropped: nothing reaches the BIOS keyboard buffer.
  if (scanCode == kEscMake) adapterLayer.net.stopRequested = true;
  platform::GetInterrupts().Disable();
  io.Out8(kMasterCommand, kNonSpecificEoi);
}
