/*
 * Shows a message in a framed box centred across the screen and blocks until a key is pressed.
 * WarningBoxFor derives the box from the message length, and WarningBox paints it from back to
 * front: fill, frame, then the texts.
 */
#include "installer/ui/warning_box.h"

#include <cstring>

#include "installer/ui/keys.h"
#include "installer/ui/screen_toolkit.h"

namespace parvoset {
namespace {

constexpr int kMinimumTextWidth = 30;
constexpr int kTop = 10;
constexpr int kHeight = 7;
const char kTitle[] = "Warning";
const char kFooter[] = "Press any Key to Continue...";

}  // namespace

WarningBoxGeometry WarningBoxFor(int messageLength) {
  const int a = messageLength < kMinimumTextWidth ? kMinimumTextWidth
                                                  : messageLength;
  // Two columns go to the frame, so 78 - a is what remains of 80. A 19-character message is
  // widened to 30, giving left 24 and width 32.
  return {(78 - a) / 2, a + 2};
}

void WarningBox(const char* message) {
  const int length = static_cast<int>(std::strlen(message));
  const WarningBoxGeometry box = WarningBoxFor(length);
  const int a = box.width - 2;
  FillCells(kTop, box.left, kHeight, box.width, kBlank, kAttrBackground);
  DrawFrame(kTop, box.left, kHeight, box.width, kFrameDouble, true,
            kAttrAlertFrame);
  // 7 is the length of the title, which overwrites part of the top frame line and so has to follow
  // DrawFrame.
  WriteText(kTop, box.left + (a - 7) / 2, kTitle, kAttrAlertFrame);
  WriteText(kTop + 3, box.left + 2, message, kAttrAlertFrame);
  WriteText(kTop + 5, box.left + 2, kFooter, kAttrPrompt);
  (void)WaitKeyCode();
}

}  // namespace parvoset
