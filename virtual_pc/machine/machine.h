// A whole virtual PC built from a machine description: the platform services
// both programs run on, and what tests reach inside it.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "platform/platform.h"
#include "virtual_pc/core/description_error.h"
#include "virtual_pc/core/clock.h"
#include "virtual_pc/core/io_bus.h"
#include "virtual_pc/core/pci_bus.h"

namespace vpc {

// Thrown by Process::Exit to unwind to the host's main (never caught by
// program code).
struct ProcessExit {
  uint8_t status;
};

class Machine {
 public:
  virtual ~Machine() = default;

  // Builds a machine from a description (JSON text; empty: the built-in
  // default machine). `name` is what messages call the description (its
  // file). Relative drive folders count from `baseDirectory`. Persistent
  // state (EEPROM contents...) lives in `stateDirectory`. Throws
  // DescriptionError.
  static std::unique_ptr<Machine> Create(const std::string& descriptionJson,
                                         const std::string& name,
                                         const std::string& baseDirectory,
                                         const std::string& stateDirectory);

  // The services bound to this machine; Bind() makes them the program's.
  virtual platform::Services Services() = 0;
  void Bind() { platform::Bind(Services()); }

  virtual Clock& GetClock() = 0;
  virtual IoBus& GetIoBus() = 0;
  virtual PciBus& GetPciBus() = 0;

  // A key press and release, as the keyboard controller would send it
  // (character 00h for an extended key).
  virtual void PressKey(uint8_t character, uint8_t scanCode) = 0;
  // The 4000 bytes of the text memory of the current video mode.
  virtual const uint8_t* Screen() = 0;
};

}  // namespace vpc
