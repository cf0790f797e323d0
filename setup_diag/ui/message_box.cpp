/*
 * Runs a modal box in one call: the box and a key bar are opened, keys are read until one ends the
 * wait, and both are closed. The Yes/No dialog holds its selection in locals and shows it through
 * cell attributes alone, so the button words must already be in the window's text block.
 */
#include "setup_diag/ui/message_box.h"

#include "setup_diag/ui/hotkey_bars.h"
#include "setup_diag/ui/keys.h"
#include "setup_diag/ui/text_screen.h"

namespace {

constexpr uint8_t kSelectedColour = 0x07;
constexpr uint8_t kSelectedInitial = 0x0F;
constexpr uint8_t kSelectedMonochrome = 0x70;
// Same value as the text attribute of kWarningStyle, so in a window of that style a deselected
// button looks like the text around it.
constexpr uint8_t kDeselected = 0x4F;

struct Button {
  int16_t row;
  int16_t column;
  int16_t width;
};

void SetButtonAttr(const Button& button, uint8_t attribute) {
  for (int16_t i = 0; i < button.width; ++i) {
    PutCellAttr(button.row, button.column + i, attribute);
  }
}

void SelectButton(const Button& button) {
  if (ColourDisplay == 1) {
    SetButtonAttr(button, kSelectedColour);
    PutCellAttr(button.row, button.column + 1, kSelectedInitial);
  } else {
    SetButtonAttr(button, kSelectedMonochrome);
  }
}

}  // namespace

void ShowMessageWithBar(Window& window, Window& bar) {
  OpenWindow(window);
  OpenWindow(bar);
  WaitForSpaceOrEsc();
  // Closing in opening order restores the screen only if the two do not overlap, shadows included:
  // with a bar on row 24, window.bottom may be 22 at most.
  CloseWindow(window);
  CloseWindow(bar);
}

void ShowMessage(Window& window) { ShowMessageWithBar(window, MessageContinueBar); }

char AskYesNo(Window& window, int16_t yesRow, int16_t yesColumn, int16_t noRow,
              int16_t noColumn) {
  const Button yes{yesRow, yesColumn, 5};
  const Button no{noRow, noColumn, 4};
  OpenWindow(window);
  OpenWindow(YesNoBar);
  // No is not painted here; it keeps the window's text attribute until a selection key is pressed.
  SelectButton(yes);
  bool yesChosen = true;
  char answer = 'N';
  for (;;) {
    const KeyCode key = WaitAndReadKey();
    const uint8_t character = KeyChar(key);
    if (character == kCharEnter || character == kCharEsc) {
      answer = (character == kCharEnter && yesChosen) ? 'Y' : 'N';
      break;
    }
    const bool toNo = character == 'N' || character == 'n' ||
                      (character == 0 && KeyScan(key) == kScanRight);
    const bool toYes = character == 'Y' || character == 'y' ||
                       (character == 0 && KeyScan(key) == kScanLeft);
    if (toNo) {
      SelectButton(no);
      SetButtonAttr(yes, kDeselected);
      yesChosen = false;
    } else if (toYes) {
      SelectButton(yes);
      SetButtonAttr(no, kDeselected);
      yesChosen = true;
    }
  }
  CloseWindow(window);
  CloseWindow(YesNoBar);
  return answer;
}
