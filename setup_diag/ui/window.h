// Windows: fixed rectangles of the text screen, each a static record with
// its geometry, colours, title and text. Opening saves the cells the window
// and its shadow cover and draws it; closing puts them back. There is no
// window stack: windows that overlap are closed in reverse order of opening.
//
// Declaring a window (in a .cpp, next to the screen that shows it):
//
//   constexpr TextBlock<5, 61> kNoBoardText(8, 10, {
//       {9, 13, "There is no LAN board found ..."}, ...});   // screen coords
//   Window noBoardWindow = MakeWindow(8, 10, 12, 70, kFatalMessageStyle,
//                                     " Fatal Error ", kNoBoardText);
//
// MakeWindow checks at compile time that the block is as wide as the window
// and at least as high. A block the program fills at run time is a
// non-const TextBlock whose cells the owner writes before DrawWindow.
#pragma once
#include <cstdint>

#include "setup_diag/ui/text_block.h"

struct Window {
  int16_t top;
  int16_t left;
  int16_t bottom;
  int16_t right;
  uint16_t isOpen;
  uint16_t framed;
  uint8_t textAttr;
  uint8_t shadowAttr;
  uint8_t frameAttr;
  const char* title;  // zero-terminated; shown only when framed and not empty
  const char* text;   // (bottom-top+1) x (right-left+1) characters, row after row
  uint8_t* saveArea;  // covered cells while open, column by column
};

// Frame, text and shadow colours of a window family.
struct WindowStyle {
  uint16_t framed;
  uint8_t textAttr;
  uint8_t frameAttr;
  uint8_t shadowAttr;
};

inline constexpr WindowStyle kHotkeyBarStyle{0, 0x70, 0x70, 0x07};
inline constexpr WindowStyle kAlertBarStyle{0, 0x4F, 0x4F, 0x07};
inline constexpr WindowStyle kDescriptionStyle{0, 0x2F, 0x2F, 0x07};
inline constexpr WindowStyle kHelpStyle{1, 0x2F, 0x2F, 0x07};
inline constexpr WindowStyle kWarningStyle{1, 0x4F, 0x4F, 0x07};
inline constexpr WindowStyle kDialogStyle{1, 0x3F, 0x3B, 0x07};
inline constexpr WindowStyle kTestScreenStyle{1, 0x0F, 0x3F, 0x07};
inline constexpr WindowStyle kFailureHelpMenuStyle{1, 0x5F, 0x5F, 0x07};

// Deliberately not constexpr: a window whose text block does not fit stops
// the build when the window is made at compile time.
inline void WindowTextDoesNotFit() {}

template <int Rows, int Columns>
constexpr Window MakeWindow(int16_t top, int16_t left, int16_t bottom,
                            int16_t right, WindowStyle style, const char* title,
                            const TextBlock<Rows, Columns>& text) {
  if (Columns != right - left + 1 || Rows < bottom - top + 1) {
    WindowTextDoesNotFit();
  }
  return Window{top,          left,           bottom,          right,
                0,            style.framed,   style.textAttr,  style.shadowAttr,
                style.frameAttr, title,       text.data(),     nullptr};
}

// A hotkey bar: row 24, columns 0-79, no frame, the legend as its text.
constexpr Window MakeHotkeyBar(const LegendText& legend, uint8_t attribute) {
  return MakeWindow(24, 0, 24, 79, WindowStyle{0, attribute, attribute, 0x07},
                    "", legend);
}

// Saves the covered cells and draws the window. FatalExit 4 when it is
// already open or its save area cannot be had.
void OpenWindow(Window& window);
// Puts the saved cells back. FatalExit 5 when it is not open.
void CloseWindow(Window& window);
// Draws text, frame, title and shadow without saving anything.
void DrawWindow(const Window& window);

// Size in bytes of a window's save area.
int SaveAreaSize(const Window& window);
