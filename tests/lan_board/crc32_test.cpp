// The frame check sequence against the CRC-32 check values of the Ethernet
// polynomial, for lengths that end on and between four-byte steps, and the
// unit that forgets its preset; and every length up to three of the
// table's eight-byte steps and a frame's, byte for byte against the
// polynomial worked one bit at a time.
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

// The register worked one bit at a time, as the unit's shift register does.
uint32_t BitByBit(const std::vector<uint8_t>& data, size_t size, bool broken) {
  uint32_t c = broken ? 0u : 0xFFFFFFFFu;
  for (size_t i = 0; i < size; ++i) {
    c ^= data[i];
    for (int bit = 0; bit < 8; ++bit) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
  }
  return ~c;
}

TEST(FrameCheckOfEveryLength, AgreesWithTheRegisterWorkedBitByBit) {
  std::vector<uint8_t> data(1518);
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 151 + 29);
  std::vector<size_t> sizes;
  for (size_t size = 0; size <= 25; ++size) sizes.push_back(size);
  for (size_t size : {59u, 60u, 63u, 64u, 1035u, 1036u, 1514u, 1518u}) sizes.push_back(size);
  for (size_t size : sizes) {
    for (bool broken : {false, true}) {
      EXPECT_EQ(AsNumber(lan_board::FrameCheckSequence(data.data(), size, broken)),
                BitByBit(data, size, broken))
          << size << " bytes" << (broken ? ", register not preset" : "");
    }
  }
}

}  // namespace
