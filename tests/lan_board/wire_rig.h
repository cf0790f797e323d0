// Two stations whose cables go to one segment: one in memory
// (testing_support::MemorySegment), or, for the tests of the socket
// itself, a point-to-point libvdeplug socket in a fresh short folder of the
// test's own, so nothing leaves the machine, whatever the length of TMPDIR.
#pragma once
#include <stdlib.h>

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/lan_board/register_sequences.h"
#include "tests/support/short_folders.h"
#include "virtual_pc/lan_board/nic.h"

namespace board_test {

constexpr std::array<uint8_t, 6> kStationA = {0x02, 0x00, 0x4C, 0x50, 0x00, 0xA1};
constexpr std::array<uint8_t, 6> kStationB = {0x02, 0x00, 0x4C, 0x50, 0x00, 0xB2};
constexpr std::array<uint8_t, 6> kBroadcast = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

inline std::string FreshSegment() {
  return "ptp://" + testing_support::MakeShortFolder("segment") + "/wire";
}

inline std::string StationEntry(const std::string& segment, const std::string& nodeId,
                                const std::string& more = "") {
  std::string entry = R"({"segment": ")" + segment + R"(", "node_id": ")" + nodeId + "\"";
  if (!more.empty()) entry += ", " + more;
  return entry + "}";
}

// A station's entry for a rig on a segment in memory.
inline std::string NodeEntry(const std::string& nodeId, const std::string& more = "") {
  std::string entry = R"({"node_id": ")" + nodeId + "\"";
  if (!more.empty()) entry += ", " + more;
  return entry + "}";
}

// The controller started on the receive ring 46h-7Fh, CURR 47h, as the
// on-network test starts it.
inline void StartStation(BoardRig& rig, const std::array<uint8_t, 6>& address, uint8_t rcr,
                         const std::array<uint8_t, 8>& mar = {}) {
  InitAdapter(rig);
  rig.Out8(port::kCommand, 0x61);
  rig.Out8(port::kCurr, 0x47);
  for (uint16_t i = 0; i < 6; ++i) rig.Out8(static_cast<uint16_t>(1 + i), address[i]);
  for (uint16_t i = 0; i < 8; ++i) rig.Out8(static_cast<uint16_t>(8 + i), mar[i]);
  rig.Out8(port::kCommand, 0x21);
  rig.Out8(port::kPstart, 0x46);
  rig.Out8(port::kBnry, 0x46);
  rig.Out8(port::kPstop, 0x80);
  rig.Out8(port::kTpsr, 0x40);
  rig.Out8(port::kDcr, 0x49);
  rig.Out8(port::kTcr, 0x00);
  rig.Out8(port::kRcr, rcr);
  rig.Out8(port::kIsr, 0xFF);
  rig.Out8(port::kImr, 0x1F);
  rig.Out8(port::kCommand, 0x22);
}

inline std::vector<uint8_t> MakeFrame(const std::array<uint8_t, 6>& to,
                                      const std::array<uint8_t, 6>& from, size_t size,
                                      uint8_t fill = 0xA5) {
  std::vector<uint8_t> frame(size, fill);
  std::copy(to.begin(), to.end(), frame.begin());
  std::copy(from.begin(), from.end(), frame.begin() + 6);
  frame[12] = static_cast<uint8_t>((size - 16) & 0xFF);
  frame[13] = static_cast<uint8_t>((size - 16) >> 8);
  for (size_t i = 14; i < size; ++i) frame[i] = static_cast<uint8_t>(i % 2 ? i : fill);
  return frame;
}

// Copies the frame to the transmit page and gives the transmit command.
inline void StartTransmit(BoardRig& rig, const std::vector<uint8_t>& frame) {
  rig.Out8(port::kCommand, 0x22);
  rig.Out8(port::kImr, 0x00);
  rig.Out16(port::kRsar0, 0x4000);
  rig.Out16(port::kRbcr0, static_cast<uint16_t>(frame.size()));
  rig.Out8(port::kCommand, 0x12);
  for (size_t i = 0; i < frame.size(); i += 2) {
    const uint8_t hi = i + 1 < frame.size() ? frame[i + 1] : 0;
    rig.Out16(port::kData, static_cast<uint16_t>(frame[i] | hi << 8));
  }
  rig.Out16(port::kTbcr0, static_cast<uint16_t>(frame.size()));
  rig.Out8(port::kCommand, 0x26);
  rig.Out8(port::kImr, 0x1F);
}

// Sends the frame and waits for the transmission to end; gives TSR.
inline uint8_t Transmit(BoardRig& rig, const std::vector<uint8_t>& frame) {
  StartTransmit(rig, frame);
  while (rig.In8(port::kCommand) & 0x04) rig.Wait(10 * vpc::kMicrosecond);
  return rig.In8(port::read::kTsr);
}

// Runs the station's clock until `done` holds, for at most `limit` of
// virtual time: a frame that never comes (its wire could not be opened)
// fails the test instead of keeping the clock, and a core, running for ever.
inline bool RunUntil(BoardRig& rig, const std::function<bool()>& done, vpc::Nanoseconds limit) {
  for (vpc::Nanoseconds waited = 0; !done(); waited += 10 * vpc::kMicrosecond) {
    if (waited >= limit) return false;
    rig.Wait(10 * vpc::kMicrosecond);
  }
  return true;
}

// Lets the receiving station's clock run long enough to take the next frame
// from the wire: the longest frame's time on the cable (after which the one
// behind it may come) and a look at the segment.
inline void Listen(BoardRig& rig) {
  rig.Wait(lan_board::Nic::CableTime(1518) + lan_board::Nic::kWirePollInterval);
}

struct RingEntry {
  uint8_t status;
  uint8_t next;
  uint16_t count;
  std::vector<uint8_t> bytes;  // with the check sequence
};

inline RingEntry ReadRingEntry(BoardRig& rig, uint8_t page) {
  rig.Out8(port::kCommand, 0x22);
  rig.Out16(port::kRsar0, static_cast<uint16_t>(page << 8));
  rig.Out16(port::kRbcr0, 4);
  rig.Out8(port::kCommand, 0x0A);
  const uint16_t w0 = rig.In16(port::kData);
  const uint16_t w1 = rig.In16(port::kData);
  RingEntry e{static_cast<uint8_t>(w0), static_cast<uint8_t>(w0 >> 8), w1, {}};
  rig.Out16(port::kRsar0, static_cast<uint16_t>((page << 8) + 4));
  rig.Out16(port::kRbcr0, e.count);
  rig.Out8(port::kCommand, 0x0A);
  for (uint16_t i = 0; i < e.count; ++i) {
    rig.Out8(port::kDcr, 0x48);
    e.bytes.push_back(rig.In8(port::kData));
  }
  rig.Out8(port::kDcr, 0x49);
  return e;
}

inline uint8_t Curr(BoardRig& rig) {
  rig.Out8(port::kCommand, 0x62);
  const uint8_t curr = rig.In8(port::kCurr);
  rig.Out8(port::kCommand, 0x22);
  return curr;
}

}  // namespace board_test
