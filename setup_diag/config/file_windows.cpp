/*
 * Defines the windows of the save and load flows and gathers each set in a FileFlowWindows record,
 * so that the shared steps can run either flow from one pointer table. Text rows and columns are
 * absolute screen positions, and each text block repeats the origin and size of its window. The
 * two confirmation texts are writable because the configuration values are put into their cells at
 * run time; the other texts are constant.
 */
#include "setup_diag/config/file_windows.h"

#include "setup_diag/config/value_fields.h"

namespace {

// The name is typed in row 10, columns 15-64, set by the kFileName constants in file_flow_steps.h.
// Moving this box means moving those constants as well.
constexpr int16_t kNameTop = 7;
constexpr int16_t kNameLeft = 8;
// The confirmation box spans rows 5-15 and the same columns as the name box in rows 7-12, so it
// hides that box completely while both are open.
constexpr int16_t kConfirmTop = 5;
constexpr int16_t kConfirmLeft = 8;

// Save flow.

constexpr TextBlock<6, 64> kSaveNameText(kNameTop, kNameLeft, {
    {9, 11, "Enter File Name To Save :"},
});
constinit Window saveNameWindow = MakeWindow(
    kNameTop, kNameLeft, 12, 71, kDialogStyle, " Save Configuration To File", kSaveNameText);

constexpr TextBlock<1, 74> kSaveNameLineText(22, 4, {
    {22, 7, "Input the filename of the file to be saved."},
});
constinit Window saveNameLine =
    MakeWindow(22, 4, 22, 77, kDescriptionStyle, "", kSaveNameLineText);

constexpr TextBlock<16, 61> kSaveHelpText(5, 10, {
    {6, 12, "SAVE CONFIGURATION TO FILE lets you copy your LAN Board's"},
    {7, 12, "Configuration to a file."},
    {9, 12, "When you are identically configuring several  LAN boards,"},
    {10, 12, "you  can use  the same configuration  saved  in a file to"},
    {11, 12, "configure those boards."},
});
// Shown when F1 is pressed in the editor. It covers the name box but ends at row 20, leaving the
// status line in row 22 visible.
constinit Window saveHelpWindow = MakeWindow(
    5, 10, 20, 70, kHelpStyle, " Help for Save Configuration to File ", kSaveHelpText);

// Not constexpr, since confirmValues points into its cells. The dots end in column 40 and the
// values start in column 42, so a 28-character medium text ends in column 69, inside the box edge
// at column 71.
constinit TextBlock<11, kConfirmColumns> saveConfirmText(kConfirmTop, kConfirmLeft, {
    {6, 10, "Medium Type: .................."},
    {7, 10, "Full-duplex: .................."},
    {8, 10, "Boot ROM Size: ................"},
    {10, 10, "Please press  SPACE BAR  to confirm saving the configuration"},
    {11, 10, "to file. To cancel the save operation, press ESC."},
});
constinit Window saveConfirmWindow = MakeWindow(
    kConfirmTop, kConfirmLeft, 15, 71, kDialogStyle, " Current Configuration ",
    saveConfirmText);

constexpr TextBlock<1, 74> kSaveConfirmLineText(22, 4, {
    {22, 7, "Confirm saving to file."},
});
constinit Window saveConfirmLine =
    MakeWindow(22, 4, 22, 77, kDescriptionStyle, "", kSaveConfirmLineText);

// The save flow shows this when the file cannot be opened for writing; it does not check what an
// existing file contains.
constexpr TextBlock<8, 61> kSaveWrongFileText(7, 10, {
    {8, 13, "The file you specified is not a legal LAN Board Config"},
    {9, 13, "file !!! Save Config From File operation is cancelled !"},
});
constinit Window saveWrongFileWindow =
    MakeWindow(7, 10, 14, 70, kWarningStyle, " Wrong LAN Board Config File Warning ",
               kSaveWrongFileText);

// Load flow.

constexpr TextBlock<6, 64> kLoadNameText(kNameTop, kNameLeft, {
    {9, 11, "Enter File Name To Load :"},
});
constinit Window loadNameWindow = MakeWindow(
    kNameTop, kNameLeft, 12, 71, kDialogStyle, " Load Configuration To File", kLoadNameText);

constexpr TextBlock<1, 74> kLoadNameLineText(22, 4, {
    {22, 6, "Input the filename of the file contained the configuration."},
});
constinit Window loadNameLine =
    MakeWindow(22, 4, 22, 77, kDescriptionStyle, "", kLoadNameLineText);

constexpr TextBlock<16, 61> kLoadHelpText(5, 10, {
    {6, 13, "LOAD CONFIGURATION FROM FILE lets you load a LAN board's"},
    {7, 13, "configuration from a file."},
    {9, 13, "When you are identically configuring several LAN boards,"},
    {10, 13, "you can load a configuration from a file to identically"},
    {11, 13, "configure those boards."},
});
constinit Window loadHelpWindow = MakeWindow(
    5, 10, 20, 70, kHelpStyle, " Help for Load Configuration from File ", kLoadHelpText);

// The three value rows stand at the same place as in the save text, which lets one offset serve
// both flows. A change of layout here must be made there too.
constinit TextBlock<11, kConfirmColumns> loadConfirmText(kConfirmTop, kConfirmLeft, {
    {6, 10, "Medium Type: .................."},
    {7, 10, "Full-duplex: .................."},
    {8, 10, "Boot ROM Size: ................"},
    {10, 10, "This  is the  configuration contained in the file specified."},
    {11, 10, "If you want this configuration to be the configuration of"},
    {12, 10, "your LAN board press SPACE BAR, otherwise press ESC."},
});
constinit Window loadConfirmWindow = MakeWindow(
    kConfirmTop, kConfirmLeft, 15, 71, kDialogStyle, " Current Configuration ",
    loadConfirmText);

constexpr TextBlock<1, 74> kLoadConfirmLineText(22, 4, {
    {22, 7, "Confirm loading the configuration."},
});
constinit Window loadConfirmLine =
    MakeWindow(22, 4, 22, 77, kDescriptionStyle, "", kLoadConfirmLineText);

// The load flow shows this both for a file that cannot be opened and for one without the signature
// or the complete word.
constexpr TextBlock<8, 61> kLoadWrongFileText(7, 10, {
    {8, 13, "The file you specified is not a legal LAN Board Config"},
    {9, 13, "file !!! Load Config From File operation is cancelled !"},
});
constinit Window loadWrongFileWindow =
    MakeWindow(7, 10, 14, 70, kWarningStyle, " Wrong LAN Board Config File Warning ",
               kLoadWrongFileText);

// One row down and 34 columns in: 1 * 64 + (42 - 8) = 98. Adding 64 each time reaches the
// full-duplex and boot ROM values at 162 and 226.
constexpr int kFirstValueOffset =
    (6 - kConfirmTop) * kConfirmColumns + (kValueFieldColumn - kConfirmLeft);

}  // namespace

// The record is constant, but the windows and value cells it points to stay writable. The entries
// follow the member order of FileFlowWindows; most are of one pointer type, so a swapped pair
// would still compile.
constinit const FileFlowWindows saveFlowWindows = {
    &saveNameWindow,    &saveNameLine,     &saveHelpWindow,
    &saveConfirmWindow, &saveConfirmLine,  &saveWrongFileWindow,
    saveConfirmText.cells + kFirstValueOffset};

constinit const FileFlowWindows loadFlowWindows = {
    &loadNameWindow,    &loadNameLine,     &loadHelpWindow,
    &loadConfirmWindow, &loadConfirmLine,  &loadWrongFileWindow,
    loadConfirmText.cells + kFirstValueOffset};
