// Copying the driver files of an environment from the driver disk.
#pragma once

namespace parvoset {

// Copies every file of source into target, directories (attribute exactly
// 10h) recursively. A source that does not exist copies nothing.
void CopyTree(const char* source, const char* target);
// Copies sourceDir\name to targetDir\name in blocks of 8192 bytes,
// replacing an existing target (but never the source itself). Warns when a
// file cannot be opened or created, and when the copy could not be written
// whole.
void CopyFile(const char* sourceDir, const char* targetDir, const char* name);

inline constexpr char kFileOpenFail[] = "File Open Fail !";
inline constexpr char kFileWriteFail[] = "File Write Fail !";

}  // namespace parvoset
