// Load Configuration from File: a configuration file's word into newConfig
// and, once the user confirms, into the EEPROM and currentConfig. The load
// writes without the Update Confirm question: the confirmation window is the
// only question.
#include "setup_diag/adapter/eeprom_access.h"
#include "setup_diag/config/board_config.h"
#include "setup_diag/config/config_file.h"
#include "setup_diag/config/config_screens.h"
#include "setup_diag/config/config_windows.h"
#include "setup_diag/config/file_flow_steps.h"
#include "setup_diag/program/board_table.h"
#include "setup_diag/program/program_exit.h"
#include "setup_diag/ui/message_box.h"
#include "setup_diag/ui/text_screen.h"

namespace {

// The EEPROM is read back into a scratch record so that a board that did
// not keep the word gets the bad-EEPROM warning instead of a view screen
// showing a configuration the board does not have. currentConfig takes the
// loaded bits only when the word arrived; its other bits stay as they were
// read when the board was taken up.
void WriteLoadedWord(uint16_t loadedWord) {
  WriteConfigWord(newConfig, adapterContext.ioBase);
  BoardConfig readBack = currentConfig;
  const uint8_t result = ReadConfigImage(readBack, adapterContext.ioBase);
  if (result != kAdapterOk || ConfigurationWord(readBack) != loadedWord) {
    ShowBadEepromWarning();
    return;
  }
  MergeLoadedWord(currentConfig, loadedWord);
}

}  // namespace

void LoadConfigurationFromFile() {
  const FileFlowWindows& windows = loadFlowWindows;
  char path[kFileNameBufferSize];
  if (EnterFileName(windows, path)) {
    uint16_t loadedWord = 0;
    const ConfigFileOutcome outcome = LoadConfigFile(path, &loadedWord);
    HideCursor();
    if (outcome.result == ConfigFileResult::kCloseFailed) {
      FatalExit(kFatalFileOperation, outcome.errorNumber);
    }
    if (outcome.result != ConfigFileResult::kDone) {
      ShowMessage(*windows.wrongFile);
    } else {
      // newConfig keeps the loaded word even when the user cancels, until
      // the next set-up rebuilds it.
      SetConfigurationWord(newConfig, loadedWord);
      if (ConfirmFileOperation(windows, newConfig)) {
        WriteLoadedWord(loadedWord);
      }
      CloseConfirmation(windows);
    }
  }
  CloseFileNameEntry(windows);
}
