// Save Configuration to File: currentConfig's configuration word into a
// configuration file the user names.
#include "setup_diag/config/board_config.h"
#include "setup_diag/config/config_file.h"
#include "setup_diag/config/config_screens.h"
#include "setup_diag/config/file_flow_steps.h"
#include "setup_diag/program/program_exit.h"
#include "setup_diag/ui/message_box.h"

// Takes a file name, shows the current configuration and writes the file only after Space; Esc at
// either step writes nothing. A file that cannot be opened brings a warning, while a failed write
// or close goes to FatalExit with the error number. The name windows are closed last, after a
// cancelled entry too.
void SaveConfigurationToFile() {
  const FileFlowWindows& windows = saveFlowWindows;
  char path[kFileNameBufferSize];
  if (EnterFileName(windows, path)) {
    if (ConfirmFileOperation(windows, currentConfig)) {
      const ConfigFileOutcome outcome =
          SaveConfigFile(path, ConfigurationWord(currentConfig));
      if (outcome.result == ConfigFileResult::kCannotOpen) {
        ShowMessage(*windows.wrongFile);
      } else if (outcome.result == ConfigFileResult::kCloseFailed) {
        FatalExit(kFatalFileOperation, outcome.errorNumber);
      }
    }
    CloseConfirmation(windows);
  }
  CloseFileNameEntry(windows);
}
