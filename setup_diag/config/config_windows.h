// The message boxes of the configuration record: the bad-EEPROM warning, the
// Update Confirm dialog and the two warnings of the set-up rules. Static
// window records; the screens open them through the message operations.
#pragma once
#include <cstdint>

#include "setup_diag/ui/window.h"

// No EEPROM, or one that does not keep what was written (rows 7-13).
extern Window badEepromWindow;
// "Do you really want to update the EEPROM ?" (rows 13-19), for AskYesNo
// with the buttons below.
extern Window updateConfirmWindow;
constexpr int16_t kUpdateYesRow = 16;
constexpr int16_t kUpdateYesColumn = 28;
constexpr int16_t kUpdateNoRow = 16;
constexpr int16_t kUpdateNoColumn = 43;
// Full duplex can be changed only with the medium on Auto Detect (rows 8-16).
extern Window fullDuplexWarningWindow;
// The medium was set to 10BASE-T with link test disabled (rows 8-15).
extern Window linkTestDisabledWarningWindow;

// The bad-EEPROM warning over the "Press Space Bar To Continue" bar.
void ShowBadEepromWarning();
// The Update Confirm dialog; 'Y' for Yes, 'N' for No or Esc.
char AskUpdateConfirm();
