// After an Initiator's test, as the user meets it: the result bar, F1 for
// the result help, Space for the explanation, keys other than Space and Esc
// (F1 among them) doing nothing on a result window, Esc back out. The test
// runs in process against a Responder the test plays (tests/adapter/).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "setup_diag/adapter/network_diagnostic.h"
#include "setup_diag/program/board_table.h"
#include "setup_diag/diag/diagnostics_screens.h"
#include "setup_diag/ui/text_screen.h"
#include "tests/adapter/net_station.h"

namespace adapter_test {
namespace {

class ResultKeys : public StationFixture {
 protected:
  void SetUp() override {
    BootStation();
    ChooseTextScreen(3);
    adapterContext.ioBase = kIoBase;
    adapterContext.irq = 11;
  }
  void TearDown() override {
    TextScreen = nullptr;
    adapterContext = {};
    StationFixture::TearDown();
  }
  using Screen = std::vector<uint8_t>;
  static std::string Text(const Screen& s, int row, int column, int length) {
    std::string text;
    for (int i = 0; i < length; ++i) text += static_cast<char>(s[(row * 80 + column + i) * 2]);
    return text;
  }
  static uint8_t Attr(const Screen& s, int row, int column) { return s[(row * 80 + column) * 2 + 1]; }
};

TEST_F(ResultKeys, HelpAndExplanationOverTheResultScreen) {
  Peer& responder = AddPeer(Peer::Role::kResponder);
  EscWhen([&] { return responder.Count(kData) >= 10; });
  // Each key is pressed when the program waits for one with the keyboard
  // quiet; the screen is taken just before.
  const std::vector<std::pair<uint8_t, uint8_t>> keys = {
      {0x00, 0x3B}, {' ', 0x39}, {' ', 0x39}, {0x00, 0x3B}, {'a', 0x1E}, {' ', 0x39}, {0x1B, 0x01}};
  std::vector<Screen> shown;
  driver_->keyboardWait = [&] {
    if (machine_->KeyboardVectorHooked() || !machine_->KeyboardQuiet()) return;
    if (shown.size() >= keys.size()) return;
    shown.emplace_back(machine_->Screen(), machine_->Screen() + 4000);
    machine_->PressKey(keys[shown.size() - 1].first, keys[shown.size() - 1].second);
  };
  NetworkTestScreen(kRoleInitiator);
  ASSERT_EQ(shown.size(), keys.size());

  const Screen& result = shown[0];
  EXPECT_EQ(Text(result, 7, 32, 28), "Tx/Rx test OK...............");
  EXPECT_EQ(Text(result, 24, 13, 9), "F1 = Help");
  EXPECT_EQ(Text(result, 24, 26, 26), "SPACE = Diagnostics Result");
  EXPECT_EQ(Text(result, 24, 56, 10), "ESC = Exit");
  EXPECT_EQ(Attr(result, 24, 0), 0x70);

  const Screen& help = shown[1];  // F1
  EXPECT_NE(Text(help, 5, 10, 61).find(" Help for Diagnostics Result "), std::string::npos);
  EXPECT_EQ(Text(help, 6, 13, 54), "Press SPACE BAR if you want an explanation of the test");
  EXPECT_EQ(Text(help, 7, 13, 7), "result.");
  EXPECT_EQ(Attr(help, 12, 30), 0x2F);
  EXPECT_EQ(Text(help, 24, 26, 27), "Press Space Bar To Continue");
  EXPECT_EQ(Attr(help, 24, 0), 0x4F);
  EXPECT_EQ(shown[2], result) << "Space closes the help";

  const Screen& explanation = shown[3];  // Space: 80h, no errors
  EXPECT_EQ(Text(explanation, 8, 12, 58), "The on-network diagnostics shows that there is no errors !");
  EXPECT_EQ(Attr(explanation, 8, 12), 0x4F);
  EXPECT_EQ(shown[4], explanation) << "F1 on a result window does nothing";
  EXPECT_EQ(shown[5], explanation) << "nor does a letter";
  EXPECT_EQ(shown[6], result) << "Space closes the result window";
}

}  // namespace
}  // namespace adapter_test
