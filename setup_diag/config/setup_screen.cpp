// Set Up New Configuration: the user edits newConfig (a copy of
// currentConfig) through the set-up menu and its sub-menus; on leaving, a
// changed configuration word is written to the EEPROM after the Update
// Confirm question and checked by reading it back.
#include "setup_diag/config/board_config.h"
#include "setup_diag/config/config_screens.h"
#include "setup_diag/config/config_windows.h"
#include "setup_diag/config/setup_menus.h"
#include "setup_diag/config/value_fields.h"
#include "setup_diag/program/board_table.h"
#include "setup_diag/ui/menu.h"
#include "setup_diag/ui/message_box.h"

namespace {

void WriteSetupMenuValues() {
  PutSetupValues(SetupMenuValueCell(0), kSetupMenuColumns, newConfig);
}

// The mark shows the setting the sub-menu was opened with; it is redrawn
// after each move because drawing the menu wipes it.
void MarkCurrentSetting(MenuList& menu, void* context) {
  MarkMenuRows(menu.window, menu.itemCount, *static_cast<const uint16_t*>(context),
               kCurrentSettingMark);
}

uint16_t RowBit(uint16_t row) { return static_cast<uint16_t>(1u << row); }

// Runs a sub-menu opened on `startItem` with the mark on the rows in
// `markMask`. A sub-menu whose Enter only records the choice keeps its
// status lines and bar open while it does so.
void RunSubMenu(MenuList& menu, uint16_t startItem, uint16_t markMask,
                MenuOutcome (*enter)(MenuList&, void*), bool enterOpensScreens) {
  menu.currentItem = startItem;
  MenuBehaviour behaviour;
  behaviour.enter = enter;
  behaviour.enterOpensScreens = enterOpensScreens;
  behaviour.afterDraw = MarkCurrentSetting;
  behaviour.context = &markMask;
  RunMenuLoop(menu, behaviour);
}

MenuOutcome ChooseMedium(MenuList& menu, void*) {
  const MediumType medium = static_cast<MediumType>(menu.currentItem);
  if (medium == LinkTestDisabled) ShowMessage(linkTestDisabledWarningWindow);
  SetMediumType(newConfig, medium);
  return MenuOutcome::kLeave;
}

void RunMediumMenu() {
  const uint16_t medium = GetMediumType(newConfig);
  RunSubMenu(mediumMenu, medium, RowBit(medium), ChooseMedium, false);
}

MenuOutcome ChooseFullDuplex(MenuList& menu, void*) {
  SetFullDuplex(newConfig, menu.currentItem == 0);
  return MenuOutcome::kLeave;
}

void RunFullDuplexMenu() {
  const uint16_t row = GetFullDuplex(newConfig) ? 0 : 1;
  RunSubMenu(fullDuplexMenu, row, RowBit(row), ChooseFullDuplex, false);
}

MenuOutcome ChooseRomSize(MenuList& menu, void*) {
  SetBootRomSize(newConfig, static_cast<BootRomSize>(Rom8K + menu.currentItem));
  return MenuOutcome::kLeave;
}

void RunRomSizeMenu() {
  const BootRomSize size = GetBootRomSize(newConfig);
  if (size == NoBootRom) {
    RunSubMenu(romSizeMenu, 0, 0, ChooseRomSize, false);
  } else {
    const uint16_t row = static_cast<uint16_t>(size - Rom8K);
    RunSubMenu(romSizeMenu, row, RowBit(row), ChooseRomSize, false);
  }
}

// Enabling always goes through the choice of a size; whatever happens in
// the size menu, the Boot ROM menu closes after it.
MenuOutcome ChooseBootRom(MenuList& menu, void*) {
  if (menu.currentItem == 0) {
    RunRomSizeMenu();
  } else {
    SetBootRomSize(newConfig, NoBootRom);
  }
  return MenuOutcome::kLeave;
}

void RunBootRomMenu() {
  const uint16_t row = GetBootRomSize(newConfig) != NoBootRom ? 0 : 1;
  RunSubMenu(bootRomMenu, row, RowBit(row), ChooseBootRom, true);
}

MenuOutcome RunSetupItem(MenuList& menu, void*) {
  switch (menu.currentItem) {
    case 0:
      RunMediumMenu();
      break;
    case 1:
      // Full duplex needs the auto-detecting twisted-pair medium.
      if (GetMediumType(newConfig) != AutoDetect) {
        ShowMessage(fullDuplexWarningWindow);
      } else {
        RunFullDuplexMenu();
      }
      break;
    default:
      RunBootRomMenu();
      break;
  }
  WriteSetupMenuValues();
  return MenuOutcome::kStay;
}

// Writes a changed configuration word after the user agreed, then reads the
// EEPROM back: a board that did not keep the word gets the bad-EEPROM
// warning. An unchanged configuration writes and asks nothing.
void UpdateEepromFromSetup() {
  if (SameConfiguration(newConfig, currentConfig)) return;
  if (AskUpdateConfirm() != 'Y') return;
  WriteConfigWord(newConfig, adapterContext.ioBase);
  (void)ReadConfigImage(currentConfig, adapterContext.ioBase);
  if (!SameConfiguration(newConfig, currentConfig)) ShowBadEepromWarning();
}

// The update question is asked with the menu box still on the screen but
// its status line and bar taken away; the menu loop closes them itself
// when it leaves, so they are put back first.
MenuOutcome LeaveSetupMenu(MenuList& menu, void*) {
  CloseItemWindows(menu);
  UpdateEepromFromSetup();
  OpenItemWindows(menu);
  return MenuOutcome::kLeave;
}

}  // namespace

void SetUpNewConfiguration() {
  newConfig = currentConfig;
  WriteSetupMenuValues();
  MenuBehaviour behaviour;
  behaviour.enter = RunSetupItem;
  behaviour.escape = LeaveSetupMenu;
  behaviour.valueBar = true;
  RunMenuLoop(setupMenu, behaviour);
}
