/*
 * Scrolls the intro text upwards through an eight-row window until the user presses Space or Esc.
 * Each frame closes the text window, loads the rows one line further down and opens the window
 * again. Keys are polled between frames, so Space can cut the scrolling short.
 */
#include <cstring>

#include "platform/helpers.h"
#include "platform/platform.h"
#include "setup_diag/program/program_exit.h"
#include "setup_diag/flow/startup.h"
#include "setup_diag/ui/hotkey_bars.h"
#include "setup_diag/ui/keys.h"

namespace {

constexpr int kIntroRows = 19;
constexpr int kIntroColumns = 57;
constexpr int kScrollRows = 8;
// Frame 0 shows rows 0 to 7, with the title on the bottom line. The last one, frame 14, has row 14
// with the Space Bar prompt on the top line, then rows 15 to 18 and three blank lines.
constexpr uint16_t kFrames = 15;
constexpr uint16_t kFramePause = 12;

constexpr TextBlock<kIntroRows, kIntroColumns> IntroText{{
    {7, 6, "Ethernet PCI LAN Adapter SetUp and Diagnostics"},
    {12, 2, "If any network driver installed, press ESC to exit !!"},
    {14, 12, "<  Press Space Bar to Continue  >"},
}};

constexpr TextBlock<10, 61> kOuterBoxText;
constexpr TextBlock<kScrollRows, kIntroColumns> kInnerAreaText;
// Loaded with the rows of the current frame before each opening.
TextBlock<kScrollRows, kIntroColumns> scrollingText;

constinit Window introOuterBox =
    MakeWindow(7, 10, 16, 70, WindowStyle{1, 0x3F, 0x3F, 0x07}, "", kOuterBoxText);
// Has the same place and colours as the scrolling window and stays open beneath it while that one
// is closed and reopened.
constinit Window introInnerArea =
    MakeWindow(8, 12, 15, 68, WindowStyle{0, 0x0E, 0x0E, 0x3F}, "", kInnerAreaText);
constinit Window introScrollingText =
    MakeWindow(8, 12, 15, 68, WindowStyle{0, 0x0E, 0x0E, 0x3F}, "", scrollingText);

// Rows `first` to first+7 of the intro text; rows past its end are blank.
void LoadFrame(uint16_t first) {
  for (int row = 0; row < kScrollRows; ++row) {
    const int source = first + row;
    if (source < kIntroRows) {
      std::memcpy(scrollingText.Row(row), IntroText.cells + source * kIntroColumns,
                  kIntroColumns);
    } else {
      std::memset(scrollingText.Row(row), ' ', kIntroColumns);
    }
  }
}

}  // namespace

void ShowIntroScreen() {
  LoadFrame(kIntroRows);  // blank at first
  OpenWindow(introOuterBox);
  OpenWindow(introInnerArea);
  OpenWindow(introScrollingText);
  OpenWindow(introLegendBar);
  uint16_t frame = 0;
  for (;;) {
    if (frame < kFrames) {
      CloseWindow(introScrollingText);
      LoadFrame(frame);
      OpenWindow(introScrollingText);
      platform::WaitTicks(kFramePause);
      ++frame;
    }
    // After the last frame the loop only polls here. While scrolling, at most one key is taken per
    // frame, after the pause.
    if (!platform::GetKeyboard().KeyAvailable(nullptr)) continue;
    // Other keys are read and dropped, so they cannot hold up a later Space or Esc.
    const uint8_t character = KeyChar(platform::ReadKey());
    if (character == kCharSpace) break;
    if (character == kCharEsc) QuitProgram();
  }
  CloseWindow(introLegendBar);
  CloseWindow(introScrollingText);
  CloseWindow(introInnerArea);
  CloseWindow(introOuterBox);
}
