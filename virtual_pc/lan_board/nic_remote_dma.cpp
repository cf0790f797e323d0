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

// An access that neither ends the count nor wraps at PSTOP, all of it in
// the RAM, moves its bytes at once; the rest go byte by byte.
bool Nic::RemoteRunsOn(RemoteMode mode, unsigned bytes) const {
  if (regs_.remoteMode != mode || regs_.remoteCount <= bytes) return false;
  const uint16_t stop = static_cast<uint16_t>(regs_.pstop << 8);
  return static_cast<uint16_t>(stop - regs_.remoteAddress - 1) >= bytes - 1;
}

void Nic::SkipRemote(unsigned bytes) {
  const uint16_t next = static_cast<uint16_t>(regs_.remoteAddress + bytes);
  regs_.remoteAddress =
      next == static_cast<uint16_t>(regs_.pstop << 8) ? static_cast<uint16_t>(regs_.pstart << 8) : next;
  regs_.remoteCount = static_cast<uint16_t>(regs_.remoteCount - bytes);
}

namespace {

// The two bytes of a word-wide transfer as the host sees them.
uint32_t Word(const uint8_t* at, bool bigEndian) {
  return bigEndian ? static_cast<uint32_t>(at[0] << 8 | at[1])
                   : static_cast<uint32_t>(at[1] << 8 | at[0]);
}

void PutWord(uint8_t* at, uint32_t word, bool bigEndian) {
  at[bigEndian ? 1 : 0] = static_cast<uint8_t>(word);
  at[bigEndian ? 0 : 1] = static_cast<uint8_t>(word >> 8);
}

}  // namespace

// In byte-wide mode every access moves one byte in the low lane. In
// word-wide mode an access moves as many bytes as it is wide; byte-order
// select puts the byte at the lower address into the high half of each word.
uint32_t Nic::ReadData(unsigned width) {
  const unsigned bytes = (regs_.dcr & dcr::kWordWide) ? width : 1;
  if (RemoteRunsOn(RemoteMode::kRead, bytes)) {
    if (const uint8_t* at = w_.memory.RamToRead(regs_.remoteAddress, bytes)) {
      const bool bigEndian = (regs_.dcr & dcr::kBigEndian) != 0;
      const uint32_t value = bytes == 1   ? at[0]
                             : bytes == 2 ? Word(at, bigEndian)
                                          : Word(at, bigEndian) | Word(at + 2, bigEndian) << 16;
      SkipRemote(bytes);
      UpdateInterruptLine();
      return value;
    }
  }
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

void Nic::WriteData(uint32_t value, unsigned width) {
  const unsigned bytes = (regs_.dcr & dcr::kWordWide) ? width : 1;
  if (RemoteRunsOn(RemoteMode::kWrite, bytes)) {
    if (uint8_t* at = w_.memory.RamToWrite(regs_.remoteAddress, bytes)) {
      const bool bigEndian = (regs_.dcr & dcr::kBigEndian) != 0;
      if (bytes == 1) {
        at[0] = static_cast<uint8_t>(value);
      } else {
        PutWord(at, value, bigEndian);
        if (bytes == 4) PutWord(at + 2, value >> 16, bigEndian);
      }
      SkipRemote(bytes);
      UpdateInterruptLine();
      return;
    }
  }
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
