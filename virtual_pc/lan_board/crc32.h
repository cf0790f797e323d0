// The Ethernet CRC-32 as the controller's CRC unit computes it: the frame
// check sequence appended to transmitted frames and checked on received
// ones, and the hash that indexes the multicast filter.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

namespace lan_board {

// The four frame check sequence bytes for `data`, in transmission order.
// A `broken` unit forgets to preset its register to all ones, so its result
// is wrong for every frame while still looking like a CRC.
std::array<uint8_t, 4> FrameCheckSequence(const uint8_t* data, size_t size, bool broken);

// Whether the last four of `size` bytes are the check sequence of the rest.
bool FrameCheckSequenceValid(const uint8_t* frame, size_t size, bool broken);

// Bit number 0-63 of the multicast filter (MAR0 bit 0 = 0 ... MAR7 bit 7 =
// 63) that a destination address selects: the top six bits of the CRC the
// address computes to.
unsigned MulticastHashIndex(const uint8_t* address);

}  // namespace lan_board
