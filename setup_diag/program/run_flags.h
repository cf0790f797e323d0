// The run flags, set once at start-up and never changed afterwards. The
// screen selection (TextScreen, ColourDisplay) is made by start-up too; it
// lives with the screen primitives (ui/text_screen.h), above this file.
#pragma once
#include <cstdint>

// 1 in a run started with X (as the installer does): no desktop, title bar
// or intro, and no exit confirmation.
extern uint16_t InstallerMode;
// 1 in a run started with T: the test log instead of the menus.
extern uint16_t TestAndLogMode;

// What the PCI BIOS presence check found.
enum : uint16_t {
  kNoPciBios = 0,
  kPciMechanism1 = 1,
  kPciMechanism2Only = 2,
  kPciNoUsableMechanism = 3,
};
extern uint16_t PciMechanism;
