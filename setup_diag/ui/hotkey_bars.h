// Every key legend of the program (80-character rows with the words at their
// columns) and a bar window for each. A bar window can be open only once at
// a time; a screen that needs a legend while its bar is already open makes
// its own bar with MakeHotkeyBar(legend, attribute).
//
// Glyphs: 18h 19h up and down arrows, 10h 11h right and left triangles,
// C4h a horizontal line, D9h a lower-right corner (11h C4h D9h: Enter).
#pragma once
#include "setup_diag/ui/window.h"

extern const LegendText kMainLegend;
extern const LegendText kPreviousLegend;
extern const LegendText kEditorLegend;
extern const LegendText kConfirmLegend;
extern const LegendText kOnBoardLegend;
extern const LegendText kNetworkResultLegend;
extern const LegendText kNetworkRunningLegend;
extern const LegendText kViewLegend;
extern const LegendText kIntroLegend;
extern const LegendText kContinueLegend;  // ContinueBar and MessageContinueBar
extern const LegendText kHelpContinueLegend;
extern const LegendText kExitLegend;
extern const LegendText kYesNoLegend;

// The four bars of the message boxes.
extern Window ContinueBar;         // 70h, help windows
extern Window MessageContinueBar;  // 4Fh, ShowMessage
extern Window ExitBar;             // 4Fh, fatal message windows
extern Window YesNoBar;            // 4Fh, AskYesNo
// 4Fh, a message window whose F1 explains it.
extern Window HelpMessageBar;

// One bar per legend (70h).
extern Window mainLegendBar;
extern Window previousLegendBar;
extern Window editorLegendBar;
extern Window confirmLegendBar;
extern Window onBoardLegendBar;
extern Window networkResultLegendBar;
extern Window networkRunningLegendBar;
extern Window viewLegendBar;
extern Window introLegendBar;
