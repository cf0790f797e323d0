// The Main Menu's records: the menu box with its six items, their
// description lines and help windows, the Exit Warning and the message for a
// board the system gave an unusable I/O base or IRQ.
#include "setup_diag/flow/main_menu_windows.h"

#include "setup_diag/ui/hotkey_bars.h"

namespace {

// Positions are screen rows and columns, and (6, 18) is the block's own corner, so {7, 24} falls
// in row 1, column 6 of the block. Item k must stand at row 7 + k, because HighlightMenuRow counts
// rows down from the window's top, and the order must match MainMenuItem, which OnEnter switches
// on.
constexpr TextBlock<8, 41> kMainMenuText(6, 18, {
    {7, 24, "View Current Configuration"},
    {8, 24, "Set Up New Configuration"},
    {9, 24, "Run Diagnostics"},
    {10, 24, "Save Configuration to File"},
    {11, 24, "Load Configuration from File"},
    {12, 24, "Exit Parvolin"},
});

// item 0: "View Current Configuration" / " Help for View Current Configuration "
constexpr TextBlock<2, 74> kDescription0Text(21, 4, {
    {21, 6, "Choose VIEW CURRENT CONFIGURATION to look at the current PCI LAN board"},
    {22, 6, "configuration."},
});
// item 1: "Set Up New Configuration" / " Help for Set Up New Configuration "
constexpr TextBlock<2, 74> kDescription1Text(21, 4, {
    {21, 6, "Choose SET UP NEW CONFIGURATION to setup new configuration of your PCI"},
    {22, 6, "LAN board."},
});
// item 2: "Run Diagnostics" / " Help for Run Diagnostics "
constexpr TextBlock<2, 74> kDescription2Text(21, 4, {
    {21, 6, "Choose RUN DIAGNOSTICS if you want to verify that your PCI LAN board"},
    {22, 6, "is working correctly."},
});
// item 3: "Save Configuration to File" / " Help for Save Configuration To File "
constexpr TextBlock<2, 74> kDescription3Text(21, 4, {
    {21, 6, "Choose SAVE CONFIGURATION TO FILE to save the current PCI LAN board's"},
    {22, 6, "configuration to a file."},
});
// item 4: "Load Configuration from File" / " Help for Load Configuration From File "
constexpr TextBlock<2, 74> kDescription4Text(21, 4, {
    {21, 6, "Choose LOAD CONFIGURATION FROM FILE to restore a configuration from a"},
    {22, 6, "file to a PCI LAN board."},
});
// item 5: "Exit Parvolin" / " Help for Exit Parvolin "
constexpr TextBlock<1, 74> kDescription5Text(22, 4, {
    {22, 6, "Choose EXIT Parvolin to leave this program."},
});
// The 15 rows match help0, which spans rows 5 to 19. Text starts at column 12 and the window ends
// at column 70, so a line of more than 58 characters would run into the right edge.
constexpr TextBlock<15, 61> kHelp0Text(5, 10, {
    {6, 12, "VIEW CURRENT CONFIGURATION is an information display. It"},
    {7, 12, "shows your PCI LAN board current configuration. It dose"},
    {8, 12, "not allow you to change the configuration."},
    {10, 12, "However, if you want to change the current configuration,"},
    {11, 12, "you can return to  the Main Menu and choose  SET UP NEW"},
    {12, 12, "CONFIGURATION to do it."},
});
// 13 rows for help1's rows 5 to 17. The last line is on row 12, so there is room for more text
// before both sizes have to grow.
constexpr TextBlock<13, 61> kHelp1Text(5, 10, {
    {6, 12, "SET UP NEW CONFIGURATION gives you complete control over"},
    {7, 12, "the configuration of the LAN board. It lets you set up"},
    {8, 12, "the board in this computer while  specifying parameters"},
    {9, 12, "for a different computer. You can designate the Node ID,"},
    {10, 12, "the Manufacturer's ID, Full-duplex mode, the BROM size"},
    {11, 12, "and medium type. Changing I/O base and Interrupt in PCI"},
    {12, 12, "system is not allowed."},
});
// The fullest of the help texts: its last line is on row 19, just above the window's bottom row
// 20. One more line needs a taller block and a lower bottom edge in help2.
constexpr TextBlock<16, 61> kHelp2Text(5, 10, {
    {6, 12, "RUN DIAGNOSTICS  lets you verify  that your LAN board is"},
    {7, 12, "working correctly."},
    {9, 12, "Select Run EEPROM Test to test the EEPROM of your LAN"},
    {10, 12, "board."},
    {12, 12, "Choose RUN DIAGNOSTICS ON BOARD to test your LAN board"},
    {13, 12, "off the network."},
    {15, 12, "Choose RUN DIAGNOSTICS ON NETWORK to test your LAN board"},
    {16, 12, "on the network."},
    {18, 12, "You are recommended that you test your LAN board off the"},
    {19, 12, "network before attaching it to the network."},
});
constexpr TextBlock<16, 61> kHelp3Text(5, 10, {
    {6, 12, "SAVE CONFIGURATION TO FILE  lets  you  copy  your  LAN"},
    {7, 12, "board's configuration to a file."},
    {9, 12, "When you are identically configuring several LAN boards,"},
    {10, 12, "you can use the same configuration saved in a file to"},
    {11, 12, "configure those boards."},
});
constexpr TextBlock<16, 61> kHelp4Text(5, 10, {
    {6, 12, "LOAD CONFIGURATION FROM FILE lets you load a LAN board's"},
    {7, 12, "configuration from a file."},
    {9, 12, "When you are identically configuring several LAN boards,"},
    {10, 12, "you can load a configuration from a file to identically"},
    {11, 12, "configure those boards."},
});
constexpr TextBlock<16, 61> kHelp5Text(5, 10, {
    {6, 12, "EXIT Parvolin will leave the Parvolin program and return"},
    {7, 12, "to DOS."},
});

// A description window and its block must agree in size: rows 21 to 22 and columns 4 to 77 give 2
// by 74.
constinit Window description0 =
    MakeWindow(21, 4, 22, 77, kDescriptionStyle, "", kDescription0Text);
constinit Window description1 =
    MakeWindow(21, 4, 22, 77, kDescriptionStyle, "", kDescription1Text);
constinit Window description2 =
    MakeWindow(21, 4, 22, 77, kDescriptionStyle, "", kDescription2Text);
constinit Window description3 =
    MakeWindow(21, 4, 22, 77, kDescriptionStyle, "", kDescription3Text);
constinit Window description4 =
    MakeWindow(21, 4, 22, 77, kDescriptionStyle, "", kDescription4Text);
// A single line, so this window takes row 22 alone. Row 21 does not keep the previous item's text,
// because the menu loop closes that item's window before it moves on.
constinit Window description5 =
    MakeWindow(22, 4, 22, 77, kDescriptionStyle, "", kDescription5Text);

// Rows 5 to 19 and columns 10 to 70 cover the whole menu box (rows 6 to 13, columns 18 to 58). The
// menu loop closes the item's description and legend before help opens and redraws the menu
// afterwards.
constinit Window help0 = MakeWindow(5, 10, 19, 70, kHelpStyle,
                                    " Help for View Current Configuration ", kHelp0Text);
// Two rows shorter than help0, matching its 13-row text, and still tall enough to cover the menu
// box.
constinit Window help1 = MakeWindow(5, 10, 17, 70, kHelpStyle,
                                    " Help for Set Up New Configuration ", kHelp1Text);
constinit Window help2 =
    MakeWindow(5, 10, 20, 70, kHelpStyle, " Help for Run Diagnostics ", kHelp2Text);
constinit Window help3 = MakeWindow(5, 10, 20, 70, kHelpStyle,
                                    " Help for Save Configuration To File ", kHelp3Text);
constinit Window help4 = MakeWindow(5, 10, 20, 70, kHelpStyle,
                                    " Help for Load Configuration From File ", kHelp4Text);
constinit Window help5 =
    MakeWindow(5, 10, 20, 70, kHelpStyle, " Help for Exit Parvolin ", kHelp5Text);

// Has the same legend and attribute as the shared mainLegendBar but is a window of its own. A bar
// can be open only once at a time, so this menu does not depend on whether the shared one is in
// use.
constinit Window mainMenuLegendBar = MakeHotkeyBar(kMainLegend, 0x70);

// "Yes" and "No" start at columns 29 and 44 of row 13. The button positions passed to AskYesNo,
// kExitYesColumn (28) and kExitNoColumn (43), are the cells just before them, so moving a word
// means changing its constant too.
constexpr TextBlock<9, 41> kExitWarningText(8, 20, {
    {10, 24, "Are you sure you want to exit ?"},
    {13, 29, "Yes"},
    {13, 44, "No"},
});

// Shown when the board's I/O base is 0 or its interrupt line is 0 or above 15, for example FFh;
// RunMainMenu then ends the program.
constexpr TextBlock<5, 61> kIllegalResourceText(8, 10, {
    {9, 13, "IO or IRQ assigned by system is illegal. Check your CMOS"},
    {10, 13, "setting or contact with your PCI mother board vandor for"},
    {11, 13, "solving this problem."},
});

}  // namespace

// Six items, starting on item 0, with highlight attribute 0Fh. The description, bar and help
// arrays are indexed by currentItem, so their order must follow MainMenuItem. One bar can serve
// all the items because only the current item's bar is open. Nothing resets currentItem when the
// menu is run again, so the selection stays where it was left.
constinit MenuList mainMenu = {
    6,
    0,
    0x0F,
    {MENU_KEYS},
    MakeWindow(6, 18, 13, 58, kDialogStyle, "  Main Menu ", kMainMenuText),
    {&description0, &description1, &description2, &description3, &description4,
     &description5},
    {&mainMenuLegendBar, &mainMenuLegendBar, &mainMenuLegendBar, &mainMenuLegendBar,
     &mainMenuLegendBar, &mainMenuLegendBar},
    {&help0, &help1, &help2, &help3, &help4, &help5},
};

// Columns 20 to 60 and rows 8 to 16 match the 9 by 41 block. ConfirmExit uses this one window for
// leaving both the main menu and the board list.
constinit Window exitWarning =
    MakeWindow(8, 20, 16, 60, kWarningStyle, " Exit Warning ", kExitWarningText);

constinit Window illegalResourceMessage =
    MakeWindow(8, 10, 12, 70, kWarningStyle, " Fatal Error ", kIllegalResourceText);
