// The query dialog of an installation: target directory and the change
// prompts; with both flags -1 it draws the completion box instead.
#pragma once
#include <cstdint>

namespace parvoset {

// The target directory buffer: 40 characters (the query edits the first
// 30) and a terminating zero.
inline constexpr int kTargetBufferLength = 40;
inline constexpr int kTargetFieldWidth = 30;

// Fills the buffer with blanks and copies the default into it.
void PrepareTarget(char* buffer, const char* defaultTarget);
// Cuts the directory name at its first blank within the field (all 30
// characters when there is none); returns its length.
int CutTargetName(char* buffer);

// Before: a flag of 1 asks, 0 does not. After: 1 change the file, 0 leave
// it. Returns false when the user gave up (Esc) or the directory is empty.
// With both flags -1, `directory` is the guide file named in the completion
// box, which this draws, and the result is true.
bool TargetQuery(char* directory, int16_t* autoexecFlag, int16_t* configFlag);

}  // namespace parvoset
