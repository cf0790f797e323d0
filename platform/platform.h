// The services through which program code reaches the machine. A program's
// main binds them once; everything else calls the accessors.
#pragma once
#include "platform/commands.h"
#include "platform/console.h"
#include "platform/dos_files.h"
#include "platform/interrupts.h"
#include "platform/keyboard.h"
#include "platform/pci_bios.h"
#include "platform/port_io.h"
#include "platform/process.h"
#include "platform/timer.h"
#include "platform/video.h"

namespace platform {

struct Services {
  Video* video = nullptr;
  Keyboard* keyboard = nullptr;
  Console* console = nullptr;
  Timer* timer = nullptr;
  PortIo* portIo = nullptr;
  PciBios* pciBios = nullptr;
  Interrupts* interrupts = nullptr;
  DosFiles* dosFiles = nullptr;
  Commands* commands = nullptr;
  Process* process = nullptr;
};

// Binds the services for the rest of the run (or until bound again).
void Bind(const Services& services);
const Services& Bound();

Video& GetVideo();
Keyboard& GetKeyboard();
Console& GetConsole();
Timer& GetTimer();
PortIo& GetPortIo();
PciBios& GetPciBios();
Interrupts& GetInterrupts();
DosFiles& GetDosFiles();
Commands& GetCommands();
Process& GetProcess();

}  // namespace platform
