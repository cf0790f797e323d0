// Steps the save and load flows share: taking a file name in the file-name
// window, and the confirmation window with its Space-or-Esc question.
#pragma once

#include "setup_diag/config/board_config.h"
#include "setup_diag/config/file_windows.h"

// The file-name buffer both flows share for the whole run.
inline constexpr int kFileNameBufferSize = 62;
extern char fileNameBuffer[kFileNameBufferSize];

// Where the name is typed.
inline constexpr int16_t kFileNameColumn = 15;
inline constexpr int16_t kFileNameRow = 10;
inline constexpr int16_t kFileNameWidth = 50;

// Puts the current directory (drive, colon, backslash, path, and a closing
// backslash) into the buffer and gives the number of characters the field
// shows: the directory without its closing backslash. A directory too long
// for the field leaves the field empty.
int16_t PrepareFileNameField();

// Opens the file-name window, its status line and the editor legend, shows
// the cursor and runs the editor on a prepared field. True when the user
// accepted; `path` (kFileNameBufferSize bytes) then holds the name typed,
// without the blanks after it.
bool EnterFileName(const FileFlowWindows& windows, char* path);
// Hides the cursor and closes what EnterFileName opened.
void CloseFileNameEntry(const FileFlowWindows& windows);

// Writes the confirmation window's value fields from `config`, opens it with
// its status line and the confirm legend, hides the cursor and waits for
// Space (true) or Esc (false).
bool ConfirmFileOperation(const FileFlowWindows& windows, const BoardConfig& config);
void CloseConfirmation(const FileFlowWindows& windows);
