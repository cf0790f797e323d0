// Finding the boards through the PCI BIOS and making each answer at an I/O
// range of its own.
#pragma once
#include <cstdint>

// Scans, relocates, and takes up the only board (returns when its main menu
// is left) or runs the board list (never returns).
void DiscoverBoards();

enum : uint16_t {
  kProbeAnswers = 0,
  kProbeWrongId = 1,
  kProbeReadBackDiffers = 2,
};
uint16_t ProbeAdapterAt(uint16_t ioBase);
// True when the 32 ports from base all read the same byte.
bool IsIoRangeFree(uint16_t base);
// The first free range from 1000h at which the board answers, written into
// its BAR 0; 0 when there is none.
uint16_t RelocateAdapterIo(uint16_t oldBase, uint16_t deviceIndex);
