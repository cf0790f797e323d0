// Build constants that identify our LAN board: its PCI vendor and device
// identifiers and the identification word it returns at offset 0Ah of
// register page 0 while stopped.
#pragma once
#include <cstdint>

constexpr uint16_t ADAPTER_VENDOR_ID = 0x1D6F;
constexpr uint16_t ADAPTER_DEVICE_ID = 0x2390;
constexpr uint16_t ADAPTER_ID_WORD = 0x4C50;
