// The Set Up New Configuration menu and its four sub-menus (medium type,
// full duplex, boot ROM, ROM size): static menu records with their status
// lines, the set-up hotkey bar and their help windows.
#pragma once
#include <cstdint>

#include "setup_diag/ui/menu.h"

// Items 0-2: medium type, full duplex, boot ROM size. Its value fields (from
// column 42 of rows 5-7) are written at run time.
extern MenuList setupMenu;
inline constexpr int16_t kSetupMenuTop = 4;
inline constexpr int16_t kSetupMenuLeft = 8;
inline constexpr int16_t kSetupMenuColumns = 64;
char* SetupMenuValueCell(int item);

// Items in MediumType order.
extern MenuList mediumMenu;
// Item 0 "Enabled", item 1 "Disabled".
extern MenuList fullDuplexMenu;
// Item 0 "Boot ROM Enabled", item 1 "Boot ROM Disabled".
extern MenuList bootRomMenu;
// Items 0-2: 8, 16 and 32 kilobytes.
extern MenuList romSizeMenu;

// The mark of the current setting in a sub-menu (►).
inline constexpr uint8_t kCurrentSettingMark = 0x10;
