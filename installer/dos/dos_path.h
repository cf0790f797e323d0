// Small helpers for DOS path texts.
#pragma once
#include <string>

namespace parvoset {

// dir, a backslash and name; no second backslash when dir already ends in
// one (a target typed as "C:\").
std::string JoinDosPath(const char* dir, const char* name);
// Whether a file of that name exists, whatever its attributes.
bool FileExists(const char* path);
// Whether two paths name the same file: both are made whole (drive, the
// drive's current directory for a relative path, "." and ".." resolved,
// upper case) and compared. False when either cannot be made whole.
bool SameDosFile(const char* first, const char* second);

}  // namespace parvoset
