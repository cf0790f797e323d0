// Frames a board lost on its wire in ways the program on the machine never
// learns from its own counts: frames that found the receive ring full, and
// frames the segment would not take from it. The program sees only the
// end of its test (an overflow ends it as Esc does) and its partner only
// frames missing; the host tells the user what happened when the run ends.
#pragma once
#include <cstdint>

#include "virtual_pc/core/clock.h"

namespace vpc {

struct WireLosses {
  // Times the ring overflowed: a frame found it full after the last one
  // that found room (the frames that then found it full too belong to the
  // same overflow).
  uint32_t overflows = 0;
  uint32_t framesMissed = 0;  // frames that found the ring full
  // How long the board had been on the wire, the receiver running, when
  // the ring overflowed first: the point of its test.
  Nanoseconds firstOverflowAfter = 0;
  // Frames sent whose segment refused them: its queue to the station or
  // switch at the other end was full (one that did not read meanwhile).
  uint32_t refused = 0;

  WireLosses& operator+=(const WireLosses& other) {
    if (other.overflows != 0 &&
        (overflows == 0 || other.firstOverflowAfter < firstOverflowAfter)) {
      firstOverflowAfter = other.firstOverflowAfter;
    }
    overflows += other.overflows;
    framesMissed += other.framesMissed;
    refused += other.refused;
    return *this;
  }
};

}  // namespace vpc
