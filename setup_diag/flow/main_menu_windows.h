// The Main Menu's records (main_menu_windows.cpp).
#pragma once
#include "setup_diag/ui/menu.h"

enum MainMenuItem : uint16_t {
  kViewItem = 0,
  kSetUpItem = 1,
  kDiagnosticsItem = 2,
  kSaveItem = 3,
  kLoadItem = 4,
  kExitItem = 5,
};

extern MenuList mainMenu;
extern Window exitWarning;
extern Window illegalResourceMessage;

// Where the Exit Warning's buttons start (the cell before each word).
inline constexpr int16_t kExitYesRow = 13;
inline constexpr int16_t kExitYesColumn = 28;
inline constexpr int16_t kExitNoRow = 13;
inline constexpr int16_t kExitNoColumn = 43;
