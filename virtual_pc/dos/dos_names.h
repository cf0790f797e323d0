// DOS file name rules: the characters a name may hold, the 8.3 form DOS
// stores (upper case, name cut to 8 and extension to 3 characters), the
// reserved device names, and the wildcard matching of find first.
#pragma once
#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace vpc {

// A character DOS accepts in a file name (the dot separating the extension
// aside). Only printable ASCII: names must map onto host names unchanged.
bool IsDosNameCharacter(char c);

// The 8.3 form of one path component ("readme.txt" -> "README.TXT",
// "longfilename.text" -> "LONGFILE.TEX", "abc." -> "ABC"); nullopt for a
// name DOS refuses (a bad character, an empty name, a second dot). "." and
// ".." are not names: the path resolver handles them.
std::optional<std::string> CanonicalDosName(std::string_view component);

// True when a host entry's name is already a DOS name exactly as DOS would
// store it apart from case: such entries are visible, all others are not.
bool IsHostNameVisible(std::string_view hostName);

// CON, PRN, AUX, NUL, CLOCK$, COM1-COM4, LPT1-LPT3, with any extension.
bool IsDeviceName(std::string_view canonicalName);

// A find first pattern in the 11-character form DOS compares names in: name
// and extension blank padded, "*" filling its field with "?". nullopt for a
// pattern with a character no name can hold.
using FcbName = std::array<char, 11>;
std::optional<FcbName> FcbPattern(std::string_view component);
// The 11-character form of a stored 8.3 name (also "." and "..").
FcbName FcbForm(std::string_view name);
bool FcbMatches(const FcbName& pattern, const FcbName& name);

std::string UpperAscii(std::string_view text);

}  // namespace vpc
