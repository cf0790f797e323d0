// The controller's registers, named once by page and direction: the page
// functions take these names as their case labels and the tests drive the
// board through them. A register read and one written at the same offset
// are two registers with two names (RSR is read where RCR is written); a
// register that reads back what is written (BNRY, ISR, CURR) is named on
// both sides.
#pragma once
#include <cstdint>

namespace lan_board::reg {

// CR, on every page.
inline constexpr uint8_t kCommand = 0x00;

namespace page0_read {
inline constexpr uint8_t kClda0 = 0x01;  // current local DMA address
inline constexpr uint8_t kClda1 = 0x02;
inline constexpr uint8_t kBnry = 0x03;
inline constexpr uint8_t kTsr = 0x04;
inline constexpr uint8_t kNcr = 0x05;   // collisions of the last transmission
inline constexpr uint8_t kFifo = 0x06;
inline constexpr uint8_t kIsr = 0x07;
inline constexpr uint8_t kCrda0 = 0x08;  // current remote DMA address
inline constexpr uint8_t kCrda1 = 0x09;
inline constexpr uint8_t kId0 = 0x0A;    // the adapter's ID word, low byte
inline constexpr uint8_t kId1 = 0x0B;
inline constexpr uint8_t kRsr = 0x0C;
inline constexpr uint8_t kCntr0 = 0x0D;  // tally: frame alignment errors
inline constexpr uint8_t kCntr1 = 0x0E;  // tally: CRC errors
inline constexpr uint8_t kCntr2 = 0x0F;  // tally: missed frames
}  // namespace page0_read

namespace page0_write {
inline constexpr uint8_t kPstart = 0x01;
inline constexpr uint8_t kPstop = 0x02;
inline constexpr uint8_t kBnry = 0x03;
inline constexpr uint8_t kTpsr = 0x04;
inline constexpr uint8_t kTbcr0 = 0x05;
inline constexpr uint8_t kTbcr1 = 0x06;
inline constexpr uint8_t kIsr = 0x07;
inline constexpr uint8_t kRsar0 = 0x08;
inline constexpr uint8_t kRsar1 = 0x09;
inline constexpr uint8_t kRbcr0 = 0x0A;
inline constexpr uint8_t kRbcr1 = 0x0B;
inline constexpr uint8_t kRcr = 0x0C;
inline constexpr uint8_t kTcr = 0x0D;
inline constexpr uint8_t kDcr = 0x0E;
inline constexpr uint8_t kImr = 0x0F;
}  // namespace page0_write

// The same both ways.
namespace page1 {
inline constexpr uint8_t kPar0 = 0x01;  // station address, PAR0-PAR5
inline constexpr uint8_t kPar5 = 0x06;
inline constexpr uint8_t kCurr = 0x07;
inline constexpr uint8_t kMar0 = 0x08;  // multicast filter, MAR0-MAR7
inline constexpr uint8_t kMar7 = 0x0F;
}  // namespace page1

namespace page2_read {
inline constexpr uint8_t kPstart = 0x01;
inline constexpr uint8_t kPstop = 0x02;
inline constexpr uint8_t kRnpp = 0x03;  // remote next packet pointer
inline constexpr uint8_t kTpsr = 0x04;
inline constexpr uint8_t kLnpp = 0x05;  // local next packet pointer
inline constexpr uint8_t kAddressCounterHigh = 0x06;
inline constexpr uint8_t kAddressCounterLow = 0x07;
inline constexpr uint8_t kRcr = 0x0C;
inline constexpr uint8_t kTcr = 0x0D;
inline constexpr uint8_t kDcr = 0x0E;
inline constexpr uint8_t kImr = 0x0F;
}  // namespace page2_read

namespace page2_write {
inline constexpr uint8_t kClda0 = 0x01;
inline constexpr uint8_t kClda1 = 0x02;
inline constexpr uint8_t kRnpp = 0x03;
inline constexpr uint8_t kLnpp = 0x05;
inline constexpr uint8_t kAddressCounterHigh = 0x06;
inline constexpr uint8_t kAddressCounterLow = 0x07;
}  // namespace page2_write

// The same both ways.
namespace page3 {
inline constexpr uint8_t kEepromCommand = 0x01;
inline constexpr uint8_t kMediumConfig = 0x05;
}  // namespace page3

}  // namespace lan_board::reg
