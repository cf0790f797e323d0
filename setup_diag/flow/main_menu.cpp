#include "setup_diag/flow/main_menu.h"

#include "setup_diag/config/board_config.h"
#include "setup_diag/config/config_screens.h"
#include "setup_diag/config/config_windows.h"
#include "setup_diag/diag/diagnostics_menu.h"
#include "setup_diag/diag/test_log.h"
#include "setup_diag/program/board_table.h"
#include "setup_diag/flow/main_menu_windows.h"
#include "setup_diag/program/program_exit.h"
#include "setup_diag/program/run_flags.h"
#include "setup_diag/ui/hotkey_bars.h"
#include "setup_diag/ui/message_box.h"

namespace {

// An I/O base of 0, or an interrupt line that is 0 or has any of its upper
// four bits set (FFh: not connected), cannot be used.
bool ResourcesUsable(const AdapterContext& context) {
  return context.ioBase != 0 && context.irq != 0 && context.irq < 16;
}

MenuOutcome LeaveUnlessDeclined() {
  if (InstallerMode == 1) return MenuOutcome::kLeave;
  return ConfirmExit() ? MenuOutcome::kLeave : MenuOutcome::kStay;
}

MenuOutcome OnEnter(MenuList& menu, void*) {
  switch (menu.currentItem) {
    case kViewItem:
      ViewCurrentConfiguration();
      break;
    case kSetUpItem:
      SetUpNewConfiguration();
      break;
    case kDiagnosticsItem:
      RunDiagnosticsMenu();
      break;
    case kSaveItem:
      SaveConfigurationToFile();
      break;
    case kLoadItem:
      LoadConfigurationFromFile();
      break;
    case kExitItem:
      return LeaveUnlessDeclined();
    default:
      break;
  }
  return MenuOutcome::kStay;
}

MenuOutcome OnEscape(MenuList&, void*) { return LeaveUnlessDeclined(); }

}  // namespace

bool ConfirmExit() {
  return AskYesNo(exitWarning, kExitYesRow, kExitYesColumn, kExitNoRow, kExitNoColumn) ==
         'Y';
}

void RunMainMenu() {
  if (!ResourcesUsable(adapterContext)) {
    ShowMessageWithBar(illegalResourceMessage, ExitBar);
    QuitProgram();
  }
  // The image of a board starts from that board alone: after another board
  // was taken up, a read that fails part way must not leave that board's
  // words (its node ID, its configuration) beside this one's resources.
  currentConfig = {};
  if (ReadConfigImage(currentConfig, adapterContext.ioBase) != 0x00) {
    ShowBadEepromWarning();
  }
  if (TestAndLogMode == 1) FinishTestLog();

  MenuBehaviour behaviour;
  behaviour.enter = OnEnter;
  behaviour.escape = OnEscape;
  RunMenuLoop(mainMenu, behaviour);
}
