// The board's receiver fed arbitrary frames from the wire, with a ring,
// an address filter and a receive configuration the input chooses. Every
// frame the board takes into the ring sits behind a header that names the
// next free page (the new CURR) and the frame's length with its check
// sequence; CURR never leaves the ring. Whatever state the frames leave,
// the board hands it over whole: saved, restored into a board built
// afresh and saved again, it gives the same bytes.
//
// Input: PSTART, PSTOP, BNRY, CURR, RCR, DCR, the station address (6), the
// multicast filter (8), then frames: a flags byte (bit 0: the program
// frees the ring first), a length byte pair, that many bytes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/board_rig.h"
#include "fuzz/fuzz_support.h"

namespace {

constexpr uint8_t kStopPage0 = 0x21;
constexpr uint8_t kStartPage0 = 0x22;
constexpr uint8_t kStopPage1 = 0x61;
constexpr uint8_t kStartPage1 = 0x62;

uint8_t Curr(fuzz::Rig& rig) {
  rig.Out(0x00, kStartPage1);
  const uint8_t curr = rig.In8(0x07);
  rig.Out(0x00, kStartPage0);
  return curr;
}

// Four bytes of buffer memory by remote read.
std::vector<uint8_t> ReadBuffer(fuzz::Rig& rig, uint16_t address, uint16_t count) {
  rig.Out(0x08, address & 0xFF);
  rig.Out(0x09, address >> 8);
  rig.Out(0x0A, count & 0xFF);
  rig.Out(0x0B, count >> 8);
  rig.Out(0x00, 0x0A);  // remote read, started
  std::vector<uint8_t> bytes;
  for (uint16_t i = 0; i < count; ++i) bytes.push_back(rig.In8(0x10));
  rig.Out(0x00, kStartPage0);
  return bytes;
}

void ExpectHandedOverWhole(fuzz::Rig& rig) {
  vpc::Snapshot saved;
  rig.board->SaveTo(saved);
  fuzz::Rig child;
  try {
    child.board->RestoreFrom(saved);
  } catch (const vpc::RefusedState& refused) {
    fuzz::Finding(std::string("the board refuses its own state: ") + refused.what());
  }
  vpc::Snapshot again;
  child.board->SaveTo(again);
  for (const auto& [key, record] : saved) {
    fuzz::Expect(again.contains(key) && again.at(key) == record,
                 key + " saved again differs from the record restored");
  }
  fuzz::Expect(again.size() == saved.size(), "the board saved again has other records");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  constexpr size_t kSetup = 20;
  if (size < kSetup) return 0;
  fuzz::Rig rig;
  const uint8_t pstart = data[0], pstop = data[1], bnry = data[2], curr = data[3];
  rig.Out(0x1F, 0);  // reset
  rig.clock.Advance(2 * vpc::kMillisecond);
  rig.Out(0x00, kStopPage0);
  rig.Out(0x0E, data[5] & 0x03);  // DCR: byte-wide reads keep the header simple to follow
  rig.Out(0x0C, data[4]);          // RCR
  rig.Out(0x0D, 0x00);             // TCR: normal operation, off the loopback
  rig.Out(0x01, pstart);
  rig.Out(0x02, pstop);
  rig.Out(0x03, bnry);
  rig.Out(0x07, 0xFF);
  rig.Out(0x00, kStopPage1);
  for (int i = 0; i < 6; ++i) rig.Out(0x01 + i, data[6 + i]);
  rig.Out(0x07, curr);
  for (int i = 0; i < 8; ++i) rig.Out(0x08 + i, data[12 + i]);
  rig.Out(0x00, kStartPage0);
  const bool ringValid = pstart < pstop && pstop <= 0x80 && pstart >= 0x40 && curr >= pstart &&
                         curr < pstop && bnry >= pstart && bnry < pstop;

  size_t at = kSetup;
  while (at + 3 <= size) {
    const uint8_t flags = data[at];
    const size_t length = (data[at + 1] | data[at + 2] << 8) % 1600;
    at += 3;
    const size_t take = length < size - at ? length : size - at;
    if (flags & 1) {
      // The program frees the ring up to CURR, as its receive routine does.
      rig.Out(0x03, Curr(rig) == pstart ? static_cast<uint8_t>(pstop - 1)
                                        : static_cast<uint8_t>(Curr(rig) - 1));
    }
    const uint8_t before = Curr(rig);
    rig.wire->incoming.emplace_back(data + at, data + at + take);
    at += take;
    // The receiver polls the wire every 100 us and takes a frame only once
    // the one before it would have finished arriving on the cable (at most
    // 1.3 ms at 10 Mbit/s for the longest one here).
    rig.clock.Advance(2 * vpc::kMillisecond);
    rig.Out(0x07, 0xFF);                          // ISR acknowledged
    const uint8_t after = Curr(rig);
    if (!ringValid) continue;
    fuzz::Expect(after >= pstart && after < pstop, "CURR left the ring");
    if (after == before) continue;
    const std::vector<uint8_t> header = ReadBuffer(rig, static_cast<uint16_t>(before << 8), 4);
    fuzz::Expect(header[1] == after, "the header's next page is not the new CURR");
    const size_t stored = (take < 60 ? 60 : take) + 4;
    fuzz::Expect(static_cast<size_t>(header[2] | header[3] << 8) == stored,
                 "the header's count is " + std::to_string(header[2] | header[3] << 8) +
                     ", the frame " + std::to_string(stored));
  }
  ExpectHandedOverWhole(rig);
  return 0;
}
