// The controller's register contents and the bit names of its registers.
#pragma once
#include <array>
#include <cstdint>

namespace lan_board {

namespace cr {
constexpr uint8_t kStop = 0x01;
constexpr uint8_t kStart = 0x02;
constexpr uint8_t kTransmit = 0x04;
constexpr uint8_t kRemoteMask = 0x38;
constexpr uint8_t kPageMask = 0xC0;
}  // namespace cr

namespace isr {
constexpr uint8_t kPacketReceived = 0x01;     // PRX
constexpr uint8_t kPacketTransmitted = 0x02;  // PTX
constexpr uint8_t kReceiveError = 0x04;       // RXE
constexpr uint8_t kTransmitError = 0x08;      // TXE
constexpr uint8_t kOverwrite = 0x10;          // OVW
constexpr uint8_t kCounterOverflow = 0x20;    // CNT
constexpr uint8_t kRemoteDmaComplete = 0x40;  // RDC
constexpr uint8_t kReset = 0x80;              // RST
}  // namespace isr

namespace tsr {
constexpr uint8_t kTransmitted = 0x01;
constexpr uint8_t kCollided = 0x04;
constexpr uint8_t kAborted = 0x08;
constexpr uint8_t kCarrierLost = 0x10;
constexpr uint8_t kHeartbeatLost = 0x40;
}  // namespace tsr

namespace rsr {
constexpr uint8_t kReceivedIntact = 0x01;
constexpr uint8_t kCrcError = 0x02;
constexpr uint8_t kMissed = 0x10;
constexpr uint8_t kMulticast = 0x20;
constexpr uint8_t kDisabled = 0x40;
}  // namespace rsr

namespace rcr {
constexpr uint8_t kSaveErrors = 0x01;
constexpr uint8_t kAcceptRunts = 0x02;
constexpr uint8_t kBroadcast = 0x04;
constexpr uint8_t kMulticast = 0x08;
constexpr uint8_t kPromiscuous = 0x10;
constexpr uint8_t kMonitor = 0x20;
}  // namespace rcr

namespace tcr {
constexpr uint8_t kInhibitCrc = 0x01;
constexpr uint8_t kLoopbackMask = 0x06;
}  // namespace tcr

namespace dcr {
constexpr uint8_t kWordWide = 0x01;
constexpr uint8_t kBigEndian = 0x02;  // byte-order select
constexpr uint8_t kNormal = 0x08;     // loopback select off
}  // namespace dcr

// The page-3 EEPROM command register.
namespace eecr {
constexpr uint8_t kModeMask = 0xC0;
constexpr uint8_t kModeNormal = 0x00;
constexpr uint8_t kModeAutoLoad = 0x40;
constexpr uint8_t kModeProgram = 0x80;
constexpr uint8_t kChipSelect = 0x08;
constexpr uint8_t kClock = 0x04;
constexpr uint8_t kDataIn = 0x02;
constexpr uint8_t kDataOut = 0x01;
}  // namespace eecr

// The page-3 medium configuration register, loaded from EEPROM word 0.
namespace mcr {
constexpr uint8_t kMediumMask = 0xC0;      // word 0 bits 7-6
constexpr uint8_t kFullDuplex = 0x10;      // word 0 bit 14
constexpr uint8_t kBootRomMask = 0x03;     // word 0 bits 1-0, read-only
constexpr uint8_t kWritable = kMediumMask | kFullDuplex;
}  // namespace mcr

enum class RemoteMode : uint8_t { kIdle, kRead, kWrite };

struct NicRegisters {
  uint8_t page = 0;
  uint8_t remoteCommand = 0x20;  // CR bits 5-3 as last written
  bool started = false;
  uint8_t pstart = 0;
  uint8_t pstop = 0;
  uint8_t bnry = 0;
  uint8_t tpsr = 0;
  uint16_t tbcr = 0;
  uint8_t isr = 0;  // bit 7: RST of the stopped or reset controller
  // A ring overflow shows RST too, until frames are taken out of the ring.
  bool ringOverflow = false;
  uint16_t rsar = 0;
  uint16_t rbcr = 0;
  uint8_t rcr = 0;
  uint8_t tcr = 0;
  uint8_t dcr = 0;
  uint8_t imr = 0;
  uint8_t tsr = 0;
  uint8_t ncr = 0;
  uint8_t rsr = 0;
  std::array<uint8_t, 3> tally{};  // frame alignment, CRC, missed
  std::array<uint8_t, 6> par{};
  uint8_t curr = 0;
  std::array<uint8_t, 8> mar{};
  // Remote DMA in progress: the current address (CRDA) and bytes to go.
  RemoteMode remoteMode = RemoteMode::kIdle;
  uint16_t remoteAddress = 0;
  uint16_t remoteCount = 0;
  uint16_t localAddress = 0;  // CLDA: where reception last wrote
  uint8_t rnpp = 0;
  uint8_t lnpp = 0;
  uint16_t addressCounter = 0;
  // The receive FIFO: received bytes go round its eight slots.
  std::array<uint8_t, 8> fifo{};
  uint8_t fifoRead = 0;
  uint8_t eepromCommand = 0;  // mode and pin bits as written
  uint8_t mediumConfig = 0;
};

}  // namespace lan_board
