/*
 * Builds four warning and question boxes as static records and wraps two of them in calls that
 * show the box and, for the update question, return the answer. Text positions are absolute screen
 * rows and columns, and each text block has the same origin and size as its window, so moving a
 * box means changing both.
 */
#include "setup_diag/config/config_windows.h"

#include "setup_diag/ui/message_box.h"
#include "setup_diag/ui/text_block.h"

namespace {

constexpr TextBlock<7, 64> kBadEepromText(7, 10, {
    {8, 13, "Parvolin has detected that either there is no EEPROM(9346"},
    {9, 13, "or 9306) or you have a bad EEPROM on your PCI LAN board !"},
    {11, 13, "If you still want your LAN board to work correctly, make"},
    {12, 13, "sure you have a good EEPROM on your LAN board !"},
});

// Seven rows by 44 columns match the window's rows 13-19 and columns 18-61. "Yes" starts in column
// 29 and "No" in column 44, each one column right of its button column in the header; the two must
// move together.
constexpr TextBlock<7, 44> kUpdateConfirmText(13, 18, {
    {14, 20, "Do you really want to update the EEPROM ?"},
    {16, 29, "Yes            No"},
});

constexpr TextBlock<9, 64> kFullDuplexWarningText(8, 9, {
    {9, 12, "If you want to ENABLE the Full-duplex function, you must"},
    {10, 12, "set the medium type to 'Auto Detect' first."},
});

constexpr TextBlock<8, 61> kLinkTestDisabledWarningText(8, 10, {
    {9, 12, "You have now selected the Link Test Disabled mode !"},
    {11, 12, "Since there are not many repeaters support this mode, you"},
    {12, 12, "are advised to switch back to Auto Detection mode if there"},
    {13, 12, "is any unusual phenomenon."},
});

}  // namespace

constinit Window badEepromWindow =
    MakeWindow(7, 10, 13, 73, kWarningStyle, "", kBadEepromText);
constinit Window updateConfirmWindow = MakeWindow(13, 18, 19, 61, kWarningStyle,
                                        " Update Confirm ", kUpdateConfirmText);
constinit Window fullDuplexWarningWindow = MakeWindow(8, 9, 16, 72, kWarningStyle,
                                            "   Warning   ", kFullDuplexWarningText);
constinit Window linkTestDisabledWarningWindow =
    MakeWindow(8, 10, 15, 70, kWarningStyle, " Link Test Disabled Warning ",
               kLinkTestDisabledWarningText);

void ShowBadEepromWarning() { ShowMessage(badEepromWindow); }

char AskUpdateConfirm() {
  return AskYesNo(updateConfirmWindow, kUpdateYesRow, kUpdateYesColumn,
                  kUpdateNoRow, kUpdateNoColumn);
}
