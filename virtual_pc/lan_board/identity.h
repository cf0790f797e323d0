// How the board identifies itself: its PCI identifiers and the word its
// register file answers at page 0, offsets 0Ah-0Bh. The programs carry the
// same values in their own header; a test keeps the two in step.
#pragma once
#include <cstdint>

namespace lan_board {

constexpr uint16_t ADAPTER_VENDOR_ID = 0x1D6F;
constexpr uint16_t ADAPTER_DEVICE_ID = 0x2390;
constexpr uint16_t ADAPTER_ID_WORD = 0x4C50;

}  // namespace lan_board
