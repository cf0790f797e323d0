// The frame check sequence against the CRC-32 check values of the Ethernet
// polynomial, for lengths that end on and between four-byte steps, and the
// unit that forgets its preset.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "tests/support/case_names.h"
#include "virtual_pc/lan_board/crc32.h"

namespace {

struct CrcCase {
  const char* data;
  uint32_t crc;        // low byte first on the cable
  uint32_t brokenCrc;  // register not preset to all ones
};

void PrintTo(const CrcCase& c, std::ostream* out) { *out << '"' << c.data << '"'; }

class FrameCheck : public ::testing::TestWithParam<CrcCase> {};

uint32_t AsNumber(const std::array<uint8_t, 4>& fcs) {
  return static_cast<uint32_t>(fcs[0] | fcs[1] << 8 | fcs[2] << 16) | static_cast<uint32_t>(fcs[3]) << 24;
}

TEST_P(FrameCheck, GivesTheCheckValue) {
  const CrcCase& c = GetParam();
  const auto* data = reinterpret_cast<const uint8_t*>(c.data);
  const size_t size = std::strlen(c.data);
  EXPECT_EQ(AsNumber(lan_board::FrameCheckSequence(data, size, false)), c.crc);
  EXPECT_EQ(AsNumber(lan_board::FrameCheckSequence(data, size, true)), c.brokenCrc);
  std::vector<uint8_t> frame(data, data + size);
  const std::array<uint8_t, 4> fcs = lan_board::FrameCheckSequence(data, size, false);
  frame.insert(frame.end(), fcs.begin(), fcs.end());
  EXPECT_TRUE(lan_board::FrameCheckSequenceValid(frame.data(), frame.size(), false));
  EXPECT_FALSE(lan_board::FrameCheckSequenceValid(frame.data(), frame.size(), true));
}

INSTANTIATE_TEST_SUITE_P(
    CheckValues, FrameCheck,
    ::testing::Values(CrcCase{"", 0x00000000, 0xFFFFFFFF}, CrcCase{"a", 0xE8B7BE43, 0xC54AAE31},
                      CrcCase{"123456789", 0xCBF43926, 0xD202D277},
                      CrcCase{"The quick brown fox jumps over the lazy dog", 0x414FA339,
                              0x4639F7F7}),
    [](const auto& p) {
      // A name made of digits alone reads as a case's index.
      return testing_support::CaseName(p.param.data) + "_" + std::to_string(std::strlen(p.param.data)) +
             "Bytes";
    });

}  // namespace
