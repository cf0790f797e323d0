// An Initiator's result explained on the space bar: which windows, in which
// order, each over the red bar until Space or Esc.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "setup_diag/diag/diagnostics_screens.h"
#include "setup_diag/ui/keys.h"
#include "tests/ui/toolkit_fixture.h"

namespace {

// One result byte and the windows it must bring up. The number of first lines is also the number
// of windows expected.
struct ResultCase {
  const char* name;
  uint8_t result;
  std::vector<std::string> firstLines;  // of the windows, in order (row 8)
};

class NetworkResult : public ToolkitTest, public ::testing::WithParamInterface<ResultCase> {};

// A cell is a character byte followed by its attribute byte, 80 cells to a row. Row 7, column 10
// is therefore at (560 + 10) * 2 = 1140.
std::string TextAt(const std::vector<uint8_t>& screen, int row, int column, int length) {
  std::string text;
  for (int i = 0; i < length; ++i) text += static_cast<char>(screen[((row * 80) + column + i) * 2]);
  return text;
}

TEST_P(NetworkResult, ShowsTheWindowsOfItsFlagsInOrder) {
  const ResultCase& c = GetParam();
  pc.keys.video = &pc.video;
  const std::vector<uint8_t> before(pc.video.Active(), pc.video.Active() + 4000);
  // Esc dismisses as Space does.
  for (size_t i = 0; i < c.firstLines.size(); ++i) {
    // One key per window, queued before the call because the function reads them as it runs. Three
    // windows get Space, Esc, Space.
    pc.keys.keys.push_back(i % 2 ? 0x011B : 0x3920);
  }
  ExplainNetworkResult(c.result);
  EXPECT_TRUE(pc.keys.keys.empty());
  // With the empty queue above, this rules out both a missing window and an extra one.
  ASSERT_EQ(pc.keys.screenAtKey.size(), c.firstLines.size());
  for (size_t i = 0; i < c.firstLines.size(); ++i) {
    const std::vector<uint8_t>& shown = pc.keys.screenAtKey[i];
    EXPECT_EQ(TextAt(shown, 7, 10, 1), "\xC9");
    EXPECT_NE(TextAt(shown, 7, 10, 61).find(" Diagnostics Result "), std::string::npos);
    // Position 0 means the row must begin with the expected text, so a leading blank counts.
    EXPECT_EQ(TextAt(shown, 8, 12, 58).find(c.firstLines[i]), 0u) << i;
    EXPECT_EQ(shown[(8 * 80 + 30) * 2 + 1], 0x4F);
    EXPECT_EQ(TextAt(shown, 24, 26, 27), "Press Space Bar To Continue");
    EXPECT_EQ(shown[(24 * 80) * 2 + 1], 0x4F);
  }
  EXPECT_EQ(std::vector<uint8_t>(pc.video.Active(), pc.video.Active() + 4000), before);
}

const std::string kNoErrors = "The on-network diagnostics shows that there is no errors !";
const std::string kReceive = " There are some problems during receiving data from the";
const std::string kSend = "There are some problems while sending data to the network.";
const std::string kMissing = "The received data packets does not match the transmited";

// Bits 0, 1 and 2 each add a window, in that order: 0x83 gives receive, then send. 0x80 alone
// gives the no-errors window.
INSTANTIATE_TEST_SUITE_P(
    Results, NetworkResult,
    ::testing::Values(ResultCase{"Clean", 0x80, {kNoErrors}},
                      ResultCase{"ReceiveErrors", 0x81, {kReceive}},
                      ResultCase{"TransmitErrors", 0x82, {kSend}},
                      ResultCase{"ReceiveAndTransmit", 0x83, {kReceive, kSend}},
                      ResultCase{"MissingData", 0x84, {kMissing}},
                      ResultCase{"All", 0x87, {kReceive, kSend, kMissing}}),
    [](const auto& p) { return std::string(p.param.name); });

}  // namespace
