// Load Configuration from File: a configuration file's word into newConfig
// and, once the user confirms, into the EEPROM and currentConfig. The load
// writes without the Update Confirm question and without reading back: the
// confirmation window is the only question.
#include "setup_diag/config/board_config.h"
#include "setup_diag/config/config_file.h"
#include "setup_diag/config/config_screens.h"
#include "setup_diag/config/file_flow_steps.h"
#include "setup_diag/flow/board_table.h"
#include "setup_diag/flow/program_exit.h"
#include "setup_diag/ui/message_box.h"
#include "setup_diag/ui/text_screen.h"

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
        WriteConfigWord(newConfig, adapterContext.ioBase);
        MergeLoadedWord(currentConfig, loadedWord);
      }
      CloseConfirmation(windows);
    }
  }
  CloseFileNameEntry(windows);
}
