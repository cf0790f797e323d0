// Small helpers for DOS path texts.
#pragma once
#include <string>

namespace parvoset {

// dir, a backslash and name; no second backslash when dir already ends in
// one (a target typed as "C:\").
std::string JoinDosPath(const char* dir, const char* name);
// Whether a file of that name exists, whatever its attributes.
bool FileExists(const char* path);

}  // namespace parvoset
