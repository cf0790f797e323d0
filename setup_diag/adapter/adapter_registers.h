// The board's I/O window as the adapter layer uses it: register offsets from
// the I/O base and the only command-register values the program writes.
#pragma once
#include <cstdint>

namespace adapter_regs {

// Every page.
constexpr uint16_t kCr = 0x00;
// Page 0, write side.
constexpr uint16_t kPstart = 0x01;
constexpr uint16_t kPstop = 0x02;
constexpr uint16_t kBnry = 0x03;
constexpr uint16_t kTpsr = 0x04;
constexpr uint16_t kTbcr0 = 0x05;
constexpr uint16_t kTbcr1 = 0x06;
constexpr uint16_t kIsr = 0x07;
constexpr uint16_t kRsar0 = 0x08;
constexpr uint16_t kRsar1 = 0x09;
constexpr uint16_t kRbcr0 = 0x0A;
constexpr uint16_t kRbcr1 = 0x0B;
constexpr uint16_t kRcr = 0x0C;
constexpr uint16_t kTcr = 0x0D;
constexpr uint16_t kDcr = 0x0E;
constexpr uint16_t kImr = 0x0F;
// Page 0, read side.
constexpr uint16_t kTsr = 0x04;
constexpr uint16_t kFifo = 0x06;
constexpr uint16_t kIdWord = 0x0A;
constexpr uint16_t kRsr = 0x0C;
constexpr uint16_t kCntr0 = 0x0D;
constexpr uint16_t kCntr1 = 0x0E;
constexpr uint16_t kCntr2 = 0x0F;
// Page 1.
constexpr uint16_t kPar0 = 0x01;
constexpr uint16_t kCurr = 0x07;
constexpr uint16_t kMar0 = 0x08;
// Page 3 (vendor registers).
constexpr uint16_t kEepromCommand = 0x01;
constexpr uint16_t kMediumConfig = 0x05;
// Outside the register pages.
constexpr uint16_t kDataPort = 0x10;
constexpr uint16_t kResetPort = 0x1F;

// Command register values.
constexpr uint8_t kCrStopped = 0x21;       // page 0, stopped, remote DMA aborted
constexpr uint8_t kCrStarted = 0x22;       // page 0, started, remote DMA aborted
constexpr uint8_t kCrTransmit = 0x26;      // page 0, started, transmit
constexpr uint8_t kCrRemoteRead = 0x0A;    // page 0, started, remote read
constexpr uint8_t kCrRemoteWrite = 0x12;   // page 0, started, remote write
constexpr uint8_t kCrPage1Stopped = 0x61;  // page 1, stopped
constexpr uint8_t kCrPage1Started = 0x62;  // page 1, started
constexpr uint8_t kCrPage3Stopped = 0xE1;  // page 3, stopped

// ISR bits.
constexpr uint8_t kIsrPrx = 0x01;
constexpr uint8_t kIsrPtx = 0x02;
constexpr uint8_t kIsrRxe = 0x04;
constexpr uint8_t kIsrTxe = 0x08;
constexpr uint8_t kIsrOvw = 0x10;
constexpr uint8_t kIsrRst = 0x80;
// The interrupts of the on-network test, in IMR: PRX, PTX, RXE, TXE, OVW.
constexpr uint8_t kAdapterEvents = kIsrPrx | kIsrPtx | kIsrRxe | kIsrTxe | kIsrOvw;

}  // namespace adapter_regs
