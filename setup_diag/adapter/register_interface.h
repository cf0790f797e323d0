// Register-level access shared by the EEPROM and test operations: register
// reads and writes relative to the layer's ioBase, the software reset, the
// initialisation used by the on-board tests and the ring layout.
#pragma once
#include <cstdint>

#include "platform/helpers.h"

// Register access at adapterLayer.ioBase + offset.
uint8_t ReadRegister(uint16_t offset);
void WriteRegister(uint16_t offset, uint8_t value);
void WriteRegister16(uint16_t offset, uint16_t value);

// Reset through the reset port; true when RST rose within the 5-tick limit.
bool ResetAdapter();
// Leaves the stopped controller in internal loopback with every event bit
// cleared, the state the on-board tests start from.
void InitAdapter();
// Loads the fixed RingLayout.
void ApplyRingLayout();

// Asks `done` until it says yes or more than `tickLimit` ticks have
// passed (the 16-bit tick difference of every limit); true when it said yes.
template <typename Done>
bool WaitUntil(Done done, uint16_t tickLimit) {
  const uint16_t start = platform::TickCount16();
  for (;;) {
    if (done()) return true;
    if (platform::TicksSince(start) > tickLimit) return false;
  }
}

// Polls ISR until one of `bits` is set or more than `tickLimit` ticks have
// passed; true when a bit was seen.
bool WaitForIsrBits(uint8_t bits, uint16_t tickLimit);
