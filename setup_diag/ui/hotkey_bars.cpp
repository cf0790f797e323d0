/*
 * Defines the key legends as constant data and wraps them in windows that screens open and close
 * like any other. Several windows can be built on one legend, which is how the same words appear
 * in two colours. A legend only states what the keys do; the screen that opens the bar handles
 * them itself, so wording and key handling have to be changed together.
 */
#include "setup_diag/ui/hotkey_bars.h"

// A hex escape takes in every hex digit that follows it, so a letter from A to F straight after
// one would need a split string.
constexpr LegendText kMainLegend{{{0, 8, "Help = F1"},
                                  {0, 23, "Exit = Esc"},
                                  {0, 39, "Select = \x18\x19"},
                                  {0, 57, "Accept   = \x11\xC4\xD9"}}};
constexpr LegendText kPreviousLegend{{{0, 6, "Help = F1"},
                                      {0, 21, "Previous = Esc"},
                                      {0, 41, "Select = \x18\x19"},
                                      {0, 59, "Accept   = \x11\xC4\xD9"}}};
constexpr LegendText kEditorLegend{{{0, 9, "Help = F1"},
                                    {0, 23, "Edit = <- ->"},
                                    {0, 40, "Accept = <\xC4\xC4\xD9"},
                                    {0, 59, "Cancel = ESC"}}};
constexpr LegendText kConfirmLegend{{{0, 21, "Cancel = ESC"},
                                     {0, 40, "Accept = Space Bar"}}};
// The last two entries read as one: "Space Bar =" ends at column 44 and its meaning starts at
// column 47.
constexpr LegendText kOnBoardLegend{{{0, 5, "F1 = Help"},
                                     {0, 19, "Esc = Exit"},
                                     {0, 34, "Space Bar ="},
                                     {0, 47, "Help for LAN Board Failure"}}};
constexpr LegendText kNetworkResultLegend{{{0, 13, "F1 = Help"},
                                           {0, 26, "SPACE = Diagnostics Result"},
                                           {0, 56, "ESC = Exit"}}};
// The 33 characters from column 23 leave 24 cells on the right, so the text is nearly centred in
// the 80 columns.
constexpr LegendText kNetworkRunningLegend{
    {{0, 23, "Esc = Exit Diagnostics on Network"}}};
constexpr LegendText kViewLegend{{{0, 17, "Help = F1"},
                                  {0, 36, "Press Space Bar to continue"}}};
constexpr LegendText kIntroLegend{{{0, 13, "Space Bar = Continue"},
                                   {0, 49, "Esc = Exit to DOS"}}};
constexpr LegendText kHelpContinueLegend{{{0, 17, "F1 = Help"},
                                          {0, 36, "Press Space Bar To Continue"}}};
constexpr LegendText kContinueLegend{{{0, 26, "Press Space Bar To Continue"}}};
constexpr LegendText kExitLegend{{{0, 24, "Press Space Bar to Exit Parvolin"}}};
constexpr LegendText kYesNoLegend{{{0, 3, "'Y' = Yes"},
                                   {0, 17, "'N' = No"},
                                   {0, 30, "Select = \x11\xC4 \xC4\x10"},
                                   {0, 49, "Done = \x11\xC4\xD9"},
                                   {0, 64, "ESC = Cancel"}}};

// As PC text attributes, 70h is black on light grey and 4Fh is bright white on red. ContinueBar
// and MessageContinueBar share a legend but are separate windows, so both can be open at once.
constinit Window ContinueBar = MakeHotkeyBar(kContinueLegend, 0x70);
constinit Window MessageContinueBar = MakeHotkeyBar(kContinueLegend, 0x4F);
constinit Window ExitBar = MakeHotkeyBar(kExitLegend, 0x4F);
constinit Window YesNoBar = MakeHotkeyBar(kYesNoLegend, 0x4F);
constinit Window HelpMessageBar = MakeHotkeyBar(kHelpContinueLegend, 0x4F);

constinit Window mainLegendBar = MakeHotkeyBar(kMainLegend, 0x70);
constinit Window previousLegendBar = MakeHotkeyBar(kPreviousLegend, 0x70);
constinit Window editorLegendBar = MakeHotkeyBar(kEditorLegend, 0x70);
constinit Window confirmLegendBar = MakeHotkeyBar(kConfirmLegend, 0x70);
constinit Window onBoardLegendBar = MakeHotkeyBar(kOnBoardLegend, 0x70);
constinit Window networkResultLegendBar = MakeHotkeyBar(kNetworkResultLegend, 0x70);
constinit Window networkRunningLegendBar = MakeHotkeyBar(kNetworkRunningLegend, 0x70);
constinit Window viewLegendBar = MakeHotkeyBar(kViewLegend, 0x70);
constinit Window introLegendBar = MakeHotkeyBar(kIntroLegend, 0x70);
