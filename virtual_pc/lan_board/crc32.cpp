#include "virtual_pc/lan_board/crc32.h"

namespace lan_board {
namespace {

constexpr uint32_t kReflectedPolynomial = 0xEDB88320u;
constexpr uint32_t kPolynomial = 0x04C11DB7u;

constexpr std::array<uint32_t, 256> MakeTable() {
  std::array<uint32_t, 256> table{};
  for (uint32_t n = 0; n < 256; ++n) {
    uint32_t c = n;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? kReflectedPolynomial ^ (c >> 1) : c >> 1;
    table[n] = c;
  }
  return table;
}

constexpr std::array<uint32_t, 256> kTable = MakeTable();

// kTables[k][n]: the register after byte n and k zero bytes, so that eight
// bytes are taken in one step of eight independent lookups (every frame is
// checked on its way out and again on its way in).
constexpr size_t kSlice = 8;

constexpr std::array<std::array<uint32_t, 256>, kSlice> MakeTables() {
  std::array<std::array<uint32_t, 256>, kSlice> tables{};
  tables[0] = kTable;
  for (size_t k = 1; k < kSlice; ++k) {
    for (uint32_t n = 0; n < 256; ++n) {
      const uint32_t before = tables[k - 1][n];
      tables[k][n] = kTable[before & 0xFF] ^ (before >> 8);
    }
  }
  return tables;
}

constexpr std::array<std::array<uint32_t, 256>, kSlice> kTables = MakeTables();

uint32_t Little32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

uint32_t Crc(const uint8_t* data, size_t size, bool broken) {
  uint32_t c = broken ? 0u : 0xFFFFFFFFu;
  size_t i = 0;
  for (; i + kSlice <= size; i += kSlice) {
    const uint32_t low = c ^ Little32(data + i);
    const uint32_t high = Little32(data + i + 4);
    c = kTables[7][low & 0xFF] ^ kTables[6][(low >> 8) & 0xFF] ^
        kTables[5][(low >> 16) & 0xFF] ^ kTables[4][low >> 24] ^ kTables[3][high & 0xFF] ^
        kTables[2][(high >> 8) & 0xFF] ^ kTables[1][(high >> 16) & 0xFF] ^ kTables[0][high >> 24];
  }
  for (; i < size; ++i) c = kTable[(c ^ data[i]) & 0xFF] ^ (c >> 8);
  return ~c;
}

}  // namespace

std::array<uint8_t, 4> FrameCheckSequence(const uint8_t* data, size_t size, bool broken) {
  // Bits leave least significant first, so the low byte goes first.
  const uint32_t c = Crc(data, size, broken);
  return {static_cast<uint8_t>(c), static_cast<uint8_t>(c >> 8), static_cast<uint8_t>(c >> 16),
          static_cast<uint8_t>(c >> 24)};
}

bool FrameCheckSequenceValid(const uint8_t* frame, size_t size, bool broken) {
  if (size < 4) return false;
  const std::array<uint8_t, 4> fcs = FrameCheckSequence(frame, size - 4, broken);
  for (size_t i = 0; i < 4; ++i) {
    if (frame[size - 4 + i] != fcs[i]) return false;
  }
  return true;
}

unsigned MulticastHashIndex(const uint8_t* address) {
  // The filter taps the CRC register as the bits come in, first bit into
  // the register's top: the big-endian form of the same polynomial.
  uint32_t c = 0xFFFFFFFFu;
  for (int i = 0; i < 6; ++i) {
    uint8_t byte = address[i];
    for (int bit = 0; bit < 8; ++bit, byte >>= 1) {
      const bool feedback = ((c >> 31) ^ (byte & 1)) != 0;
      c <<= 1;
      if (feedback) c ^= kPolynomial;
    }
  }
  return c >> 26;
}

}  // namespace lan_board
