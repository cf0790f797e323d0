// Remote DMA: the host moves bytes between the data port and buffer memory
// from RSAR on, RBCR bytes in all. The address wraps from PSTOP to PSTART as
// the ring does, and RDC shows when the count runs out.
#include "virtual_pc/lan_board/nic.h"

namespace lan_board {

void Nic::StartRemote(RemoteMode mode) {
  regs_.remoteMode = mode;
  regs_.remoteAddress = regs_.rsar;
  regs_.remoteCount = regs_.rbcr;
  if (regs_.remoteCount == 0) {
    regs_.remoteMode = RemoteMode::kIdle;
    regs_.isr |= isr::kRemoteDmaComplete;
  }
}

void Nic::StartSendPacket() {
  // Fetch the frame at BNRY: its ring header gives the byte count.
  const uint16_t at = static_cast<uint16_t>(regs_.bnry << 8);
  regs_.rsar = at;
  regs_.rbcr = static_cast<uint16_t>(w_.memory.Read(static_cast<uint16_t>(at + 2)) |
                                     w_.memory.Read(static_cast<uint16_t>(at + 3)) << 8);
  StartRemote(RemoteMode::kRead);
}

void Nic::AdvanceRemote() {
  ++regs_.remoteAddress;
  if (regs_.remoteAddress == static_cast<uint16_t>(regs_.pstop << 8)) {
    regs_.remoteAddress = static_cast<uint16_t>(regs_.pstart << 8);
  }
  if (--regs_.remoteCount == 0) {
    regs_.remoteMode = RemoteMode::kIdle;
    regs_.isr |= isr::kRemoteDmaComplete;
  }
}

bool Nic::MoveRemoteByte(uint8_t& byte) {
  if (regs_.remoteMode != RemoteMode::kRead) {
    byte = 0xFF;
    return false;
  }
  byte = w_.memory.Read(regs_.remoteAddress);
  AdvanceRemote();
  return true;
}

bool Nic::StoreRemoteByte(uint8_t byte) {
  if (regs_.remoteMode != RemoteMode::kWrite) return false;
  w_.memory.Write(regs_.remoteAddress, byte);
  AdvanceRemote();
  return true;
}

unsigned Nic::FindRun() {
  run_ = {};
  if (regs_.remoteCount == 0) return 0;
  const uint16_t address = regs_.remoteAddress;
  // The last byte of the count, and the byte before PSTOP (whose next
  // address wraps), are left to the byte-by-byte rules.
  unsigned left = regs_.remoteCount - 1u;
  const uint16_t toStop = static_cast<uint16_t>((regs_.pstop << 8) - address);
  if (toStop != 0 && toStop - 1u < left) left = toStop - 1u;
  const unsigned inRam = w_.memory.RamRun(address, regs_.remoteMode == RemoteMode::kRead);
  if (inRam < left) left = inRam;
  if (left == 0) return 0;
  uint8_t* at = w_.memory.RamAt(address);
  run_ = {at, at + left, static_cast<uint16_t>(address + regs_.remoteCount)};
  return left;
}

uint32_t Nic::ReadOutsideRun(unsigned width) {
  const unsigned bytes = (regs_.dcr & dcr::kWordWide) ? width : 1;
  if (regs_.remoteMode == RemoteMode::kRead && FindRun() >= bytes) return ReadData(width);
  return ReadDataByBytes(width);
}

void Nic::WriteOutsideRun(uint32_t value, unsigned width) {
  const unsigned bytes = (regs_.dcr & dcr::kWordWide) ? width : 1;
  if (regs_.remoteMode == RemoteMode::kWrite && FindRun() >= bytes) {
    WriteData(value, width);
  } else {
    WriteDataByBytes(value, width);
  }
}

// The data port byte by byte: where an access ends the count, wraps at
// PSTOP, leaves the RAM or covers the faulty bit (and when no transfer runs).
uint32_t Nic::ReadDataByBytes(unsigned width) {
  DropRun();
  uint32_t value = 0;
  if (!(regs_.dcr & dcr::kWordWide)) {
    uint8_t b;
    MoveRemoteByte(b);
    value = b;
  } else if (width == 1) {
    uint8_t b;
    MoveRemoteByte(b);
    value = b;
  } else {
    for (unsigned word = 0; word < width / 2; ++word) {
      uint8_t first;
      uint8_t second;
      MoveRemoteByte(first);
      MoveRemoteByte(second);
      const uint16_t w = (regs_.dcr & dcr::kBigEndian)
                             ? static_cast<uint16_t>(first << 8 | second)
                             : static_cast<uint16_t>(second << 8 | first);
      value |= static_cast<uint32_t>(w) << (16 * word);
    }
  }
  UpdateInterruptLine();
  return value;
}

void Nic::WriteDataByBytes(uint32_t value, unsigned width) {
  DropRun();
  if (!(regs_.dcr & dcr::kWordWide) || width == 1) {
    StoreRemoteByte(static_cast<uint8_t>(value));
  } else {
    for (unsigned word = 0; word < width / 2; ++word) {
      const uint16_t w = static_cast<uint16_t>(value >> (16 * word));
      const bool bigEndian = (regs_.dcr & dcr::kBigEndian) != 0;
      StoreRemoteByte(static_cast<uint8_t>(bigEndian ? w >> 8 : w));
      StoreRemoteByte(static_cast<uint8_t>(bigEndian ? w : w >> 8));
    }
  }
  UpdateInterruptLine();
}

}  // namespace lan_board
