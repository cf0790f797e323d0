/*
 * Runs the two questions of a file operation: the name entry, which works on a shared buffer, and
 * the Space-or-Esc confirmation. Each opening step leaves its windows open whatever the answer, so
 * the caller must call the matching close function on both results. The confirmation box covers
 * the name box, and the callers close it first.
 */
#include "setup_diag/config/file_flow_steps.h"

#include <cstring>

#include "platform/platform.h"
#include "setup_diag/config/file_name_editor.h"
#include "setup_diag/config/value_fields.h"
#include "setup_diag/ui/hotkey_bars.h"
#include "setup_diag/ui/keys.h"
#include "setup_diag/ui/text_screen.h"

char fileNameBuffer[kFileNameBufferSize] = {};

int16_t PrepareFileNameField() {
  platform::DosFiles& dos = platform::GetDosFiles();
  char directory[64] = {};
  const bool known = dos.GetCurrentDirectory(0, directory) == platform::kDosOk;
  const size_t length = 3 + std::strlen(directory);  // "C:\" and the path
  if (!known || length > static_cast<size_t>(kFileNameWidth)) {
    // An unknown or too long directory gives an empty field, so the user types the whole path.
    fileNameBuffer[0] = '\0';
    return 0;
  }
  fileNameBuffer[0] = static_cast<char>('A' + dos.GetCurrentDrive());
  fileNameBuffer[1] = ':';
  fileNameBuffer[2] = '\\';
  std::memcpy(fileNameBuffer + 3, directory, length - 3);
  size_t end = length;
  // For directory "NET" on drive C, length is 6, the added backslash makes end 7 and 6 is
  // returned, showing "C:\NET". In the root the text already ends in a backslash, so none is added
  // and 2 is returned.
  if (fileNameBuffer[end - 1] != '\\') fileNameBuffer[end++] = '\\';
  fileNameBuffer[end] = '\0';
  return static_cast<int16_t>(end - 1);
}

bool EnterFileName(const FileFlowWindows& windows, char* path) {
  OpenWindow(*windows.nameWindow);
  OpenWindow(*windows.nameLine);
  OpenWindow(editorLegendBar);
  RestoreCursor();
  const int16_t shown = PrepareFileNameField();
  if (EditFileName(kFileNameColumn, kFileNameRow, kFileNameWidth, fileNameBuffer,
                   shown, *windows.help) != kEditAccepted) {
    return false;
  }
  // The editor returns all 50 cells, so the unused ones are cut here; an entirely blank field
  // gives an empty path.
  size_t length = std::strlen(fileNameBuffer);
  while (length > 0 && fileNameBuffer[length - 1] == ' ') --length;
  std::memcpy(path, fileNameBuffer, length);
  path[length] = '\0';
  return true;
}

void CloseFileNameEntry(const FileFlowWindows& windows) {
  HideCursor();
  CloseWindow(*windows.nameWindow);
  CloseWindow(*windows.nameLine);
  CloseWindow(editorLegendBar);
}

bool ConfirmFileOperation(const FileFlowWindows& windows, const BoardConfig& config) {
  // The values go into the window's text cells, so they must be written before the window is
  // opened.
  PutSetupValues(windows.confirmValues, kConfirmColumns, config);
  OpenWindow(*windows.confirmWindow);
  OpenWindow(*windows.confirmLine);
  OpenWindow(confirmLegendBar);
  HideCursor();
  for (;;) {
    const uint8_t character = KeyChar(WaitAndReadKey());
    if (character == kCharSpace) return true;
    if (character == kCharEsc) return false;
  }
}

void CloseConfirmation(const FileFlowWindows& windows) {
  CloseWindow(*windows.confirmWindow);
  CloseWindow(*windows.confirmLine);
  CloseWindow(confirmLegendBar);
}
