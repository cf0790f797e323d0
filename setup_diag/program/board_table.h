// The boards discovery found, and the one the program works on.
#pragma once
#include <cstdint>

inline constexpr int kMaxBoards = 16;

struct BoardEntry {
  uint8_t present;         // found under this PCI device index
  uint8_t irq;             // PCI Interrupt Line as the system assigned it
  uint32_t ioBase;         // BAR 0 with bit 0 cleared; low 16 bits are the base
  uint8_t eepromWords[16]; // EEPROM words 0-7, low byte first (board list only)
};

struct BoardTable {
  BoardEntry entries[kMaxBoards];
  uint16_t boardCount;  // the present entries are 0 to boardCount-1
};

// The board taken up: every screen and adapter operation works on it.
struct AdapterContext {
  uint16_t ioBase;
  uint8_t irq;
};

extern BoardTable boardTable;
extern AdapterContext adapterContext;
