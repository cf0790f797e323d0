#include "platform/platform.h"

#include <cstdlib>

namespace platform {
namespace {
Services bound;

template <typename T>
T& Require(T* service) {
  // Program code runs only after main has bound every service; reaching an
  // unbound one is a wiring fault of the build, not a runtime condition.
  if (service == nullptr) std::abort();
  return *service;
}
}  // namespace

void Bind(const Services& services) { bound = services; }
const Services& Bound() { return bound; }

Video& GetVideo() { return Require(bound.video); }
Keyboard& GetKeyboard() { return Require(bound.keyboard); }
Console& GetConsole() { return Require(bound.console); }
Timer& GetTimer() { return Require(bound.timer); }
PortIo& GetPortIo() { return Require(bound.portIo); }
PciBios& GetPciBios() { return Require(bound.pciBios); }
Interrupts& GetInterrupts() { return Require(bound.interrupts); }
DosFiles& GetDosFiles() { return Require(bound.dosFiles); }
Commands& GetCommands() { return Require(bound.commands); }
Process& GetProcess() { return Require(bound.process); }

}  // namespace platform
