/*
 * Defines the set-up menu and its four sub-menus as static records, each joining a box with a
 * status line, a legend bar and a help window for every item. The lists run parallel to the item
 * rows in the box text, so adding or moving an item means changing the text, the count and all
 * three lists together. Only the set-up menu's text is writable, because it also shows the current
 * values, which are reached through SetupMenuValueCell.
 */
#include "setup_diag/config/setup_menus.h"

#include "setup_diag/config/value_fields.h"
#include "setup_diag/ui/hotkey_bars.h"
#include "setup_diag/ui/window.h"

namespace {

// Help windows, shared by the set-up menu and the sub-menus.

constexpr TextBlock<14, 61> kMediumHelpText(5, 10, {
    {6, 13, "Supported medium types:"},
    {8, 13, "- 10 BASE T, TP/CX Auto Detect"},
    {9, 13, "- 10 BASE T, LinkTest disabled"},
    {10, 13, "- 10 BASE 5"},
    {11, 13, "- 10 BASE 2"},
});
// Used by the medium item of the set-up menu and by all four items of the medium menu, so the
// wording has to suit both places.
constinit Window mediumHelpWindow = MakeWindow(
    5, 10, 18, 70, kHelpStyle, " HELP for Set Up Medium ", kMediumHelpText);

constexpr TextBlock<16, 61> kFullDuplexHelpText(5, 10, {
    {6, 12, "This option allows you to set up Full-duplex function."},
    {8, 12, "If you ENABLE the Full-duplex function, you should have"},
    {9, 12, "a Full-duplex Ethernet switching HUB to communicate with"},
    {10, 12, "the LAN board."},
    {12, 12, "The Full-duplex function allows simultaneous transmission"},
    {13, 12, "and reception on the twisted-pair link to the Full-duplex"},
    {14, 12, "Ethernet switching HUB. This feature not only increases"},
    {15, 12, "the channel bandwidth from 10 to 20 Mbps but also avoids"},
    {16, 12, "the  performance degrading problem  due to  the channel"},
    {17, 12, "contention  characteristics  of  the  Ethernet  CSMA/CD"},
    {18, 12, "protocol."},
});
constinit Window fullDuplexHelpWindow =
    MakeWindow(5, 10, 20, 70, kHelpStyle, " HELP for Set Up Full-duplex Function ",
               kFullDuplexHelpText);

constexpr TextBlock<10, 61> kBootRomHelpText(5, 10, {
    {6, 12, "This option allows you to set up a Boot ROM size in order"},
    {7, 12, "to use the remote boot function."},
    {9, 12, "The remote boot function allows a diskless workstation"},
    {10, 12, "to download the operation system from a server."},
    {12, 12, "To use remote boot function, you must enable and select"},
    {13, 12, "a adaptive boot ROM size for your system."},
});
// Serves three menus: the set-up menu, the Boot ROM menu and the ROM size menu.
constinit Window bootRomHelpWindow = MakeWindow(
    5, 10, 14, 70, kHelpStyle, " HELP for Set Up Boot ROM ", kBootRomHelpText);

// Status lines of the set-up menu: one row, 22.

constexpr TextBlock<1, 74> kMediumItemText(22, 4, {
    {22, 5, "Choose MEDIUM TYPE option to select a medium type."},
});
// Each set-up item has its own one-row line, since the description changes as the selection moves.
constinit Window mediumItemLine =
    MakeWindow(22, 4, 22, 77, kDescriptionStyle, "", kMediumItemText);

constexpr TextBlock<1, 74> kFullDuplexItemText(22, 4, {
    {22, 5, "Choose Full-Duplex option to enable or disable Full-duplex function."},
});
constinit Window fullDuplexItemLine =
    MakeWindow(22, 4, 22, 77, kDescriptionStyle, "", kFullDuplexItemText);

constexpr TextBlock<1, 74> kBootRomItemText(22, 4, {
    {22, 5, "Choose BOOT ROM option if you want to set up boot ROM on your system."},
});
constinit Window bootRomItemLine =
    MakeWindow(22, 4, 22, 77, kDescriptionStyle, "", kBootRomItemText);

// Status lines of the sub-menus: rows 21 and 22.

constexpr TextBlock<2, 74> kMediumChoiceText(21, 4, {
    {21, 7, "Select  a  medium type."},
    {22, 6, "( Note:   \x10 = Current setting )"},
});
// One pair of lines serves the whole sub-menu because the hint is the same for each item. It takes
// row 21 as well, while the set-up menu's line uses row 22 alone.
constinit Window mediumChoiceLines =
    MakeWindow(21, 4, 22, 77, kDescriptionStyle, "", kMediumChoiceText);

// The character \x10 is the right-pointing triangle of the PC character set. The blank after it
// matters: a hexadecimal escape takes in every hex digit that follows it.
constexpr TextBlock<2, 74> kFullDuplexChoiceText(21, 4, {
    {21, 7, "Enable or disable Full-duplex Function."},
    {22, 7, "( Note:   \x10 = Current setting )"},
});
constinit Window fullDuplexChoiceLines =
    MakeWindow(21, 4, 22, 77, kDescriptionStyle, "", kFullDuplexChoiceText);

constexpr TextBlock<2, 74> kBootRomChoiceText(21, 4, {
    {21, 7, "Enable or disable Boot ROM."},
    {22, 6, "( Note:   \x10 = Current setting )"},
});
constinit Window bootRomChoiceLines =
    MakeWindow(21, 4, 22, 77, kDescriptionStyle, "", kBootRomChoiceText);

constexpr TextBlock<2, 74> kRomSizeChoiceText(21, 4, {
    {21, 7, "Select your Boot ROM size."},
    {22, 6, "( Note:   \x10 = Current setting )"},
});
constinit Window romSizeChoiceLines =
    MakeWindow(21, 4, 22, 77, kDescriptionStyle, "", kRomSizeChoiceText);

// Menu boxes.

constinit TextBlock<5, kSetupMenuColumns> setupMenuText(kSetupMenuTop, kSetupMenuLeft, {
    {5, 10, "Medium Type: .................."},
    {6, 10, "Full-duplex: .................."},
    {7, 10, "Boot ROM Size: ................"},
});

// The items stand in the order of kMediumTexts in config_texts.cpp, so item 0 is Auto Detect and
// item 3 is 10 Base 2, matching the medium index. The wording repeats that table's menu texts, so
// a change belongs in both places.
constexpr TextBlock<6, 36> kMediumMenuText(10, 25, {
    {11, 29, "10 Base T, TP/CX Auto Detect"},
    {12, 29, "10 Base T, Link Test Disabled"},
    {13, 29, "10 Base 5"},
    {14, 29, "10 Base 2"},
});

// "Enabled" is item 0 and "Disabled" item 1, the reverse of a bool's numeric value, so an item
// number cannot be used directly as the enabled flag.
constexpr TextBlock<4, 20> kFullDuplexMenuText(11, 30, {
    {12, 34, "Enabled"},
    {13, 34, "Disabled"},
});

// Here too "Enabled" comes first. The box offers no sizes; those are in the ROM size menu.
constexpr TextBlock<4, 26> kBootRomMenuText(12, 15, {
    {13, 19, "Boot ROM Enabled"},
    {14, 19, "Boot ROM Disabled"},
});

// The items count from 0 for 8 Kilo-Bytes, while kBootRomTexts has "No Boot ROM" at 0 and the
// sizes at 1-3. Item 1, 16 Kilo-Bytes, is therefore entry 2 there. The 8 starts one column further
// right to line up with the last digit of 16 and 32.
constexpr TextBlock<5, 26> kRomSizeMenuText(14, 25, {
    {15, 30, "8 Kilo-Bytes"},
    {16, 29, "16 Kilo-Bytes"},
    {17, 29, "32 Kilo-Bytes"},
});

}  // namespace

// The leading 3 equals the number of entries in each of the three lists below. The box ends at row
// 8, one row under the last item.
constinit MenuList setupMenu = {
    3, 0, 0x0F, {MENU_KEYS},
    MakeWindow(kSetupMenuTop, kSetupMenuLeft, 8, 71, kDialogStyle,
               " Set Up New Configuration Menu ", setupMenuText),
    {&mediumItemLine, &fullDuplexItemLine, &bootRomItemLine},
    {&previousLegendBar, &previousLegendBar, &previousLegendBar},
    {&mediumHelpWindow, &fullDuplexHelpWindow, &bootRomHelpWindow}};

constinit MenuList mediumMenu = {
    4, 0, 0x0F, {MENU_KEYS},
    MakeWindow(10, 25, 15, 60, kDialogStyle, " Medium type SetUp ", kMediumMenuText),
    {&mediumChoiceLines, &mediumChoiceLines, &mediumChoiceLines, &mediumChoiceLines},
    {&previousLegendBar, &previousLegendBar, &previousLegendBar, &previousLegendBar},
    {&mediumHelpWindow, &mediumHelpWindow, &mediumHelpWindow, &mediumHelpWindow}};

constinit MenuList fullDuplexMenu = {
    2, 0, 0x0F, {MENU_KEYS},
    MakeWindow(11, 30, 14, 49, kDialogStyle, " Full-duplex ", kFullDuplexMenuText),
    {&fullDuplexChoiceLines, &fullDuplexChoiceLines},
    {&previousLegendBar, &previousLegendBar},
    {&fullDuplexHelpWindow, &fullDuplexHelpWindow}};

constinit MenuList bootRomMenu = {
    2, 0, 0x0F, {MENU_KEYS},
    MakeWindow(12, 15, 15, 40, kDialogStyle, " Boot ROM ", kBootRomMenuText),
    {&bootRomChoiceLines, &bootRomChoiceLines},
    {&previousLegendBar, &previousLegendBar},
    {&bootRomHelpWindow, &bootRomHelpWindow}};

// This box shares rows 14-15 and columns 25-40 with the Boot ROM box, so whichever is drawn later
// covers that corner of the other.
constinit MenuList romSizeMenu = {
    3, 0, 0x0F, {MENU_KEYS},
    MakeWindow(14, 25, 18, 50, kDialogStyle, " ROM Size Select ", kRomSizeMenuText),
    {&romSizeChoiceLines, &romSizeChoiceLines, &romSizeChoiceLines},
    {&previousLegendBar, &previousLegendBar, &previousLegendBar},
    {&bootRomHelpWindow, &bootRomHelpWindow, &bootRomHelpWindow}};

// Gives the writable cell where an item's value starts; item must be 0 to 2. Row 0 of the text is
// the frame row, hence the 1: item 2, the boot ROM size, is Row(3), screen row 7. The column is
// made relative to the box because the text block starts at its left edge.
char* SetupMenuValueCell(int item) {
  return setupMenuText.Row(1 + item) + (kValueFieldColumn - kSetupMenuLeft);
}
