// Where a segment named by a relative path lives. "ptp://parvo-wire" and
// "vde://parvo-switch" name a socket (or a switch's folder) in the user's
// runtime folder, so that the stations of one user meet there and nobody
// else's: $XDG_RUNTIME_DIR, or else a private folder of the user's own.
// Absolute paths ("ptp:///tmp/wire") and the other kinds of segment (udp,
// vxvde, tap) are used as written.
#pragma once
#include <string>

namespace lan_board {

// The URL as libvdeplug is to open it: a relative path of a ptp:// or
// vde:// URL put under `runtimeFolder`; every other URL unchanged.
std::string SegmentOnHost(const std::string& url, const std::string& runtimeFolder);

// Whether the URL needs the runtime folder (SegmentOnHost would change it).
bool SegmentInRuntimeFolder(const std::string& url);

// $XDG_RUNTIME_DIR when it is set to an absolute path; else
// ${TMPDIR:-/tmp}/parvo-UID, made with mode 0700 if it is missing. Empty,
// with a one-line *problem, when that folder is not the user's alone (a
// link, another owner, open to others) or cannot be made.
std::string UserRuntimeFolder(std::string* problem);

}  // namespace lan_board
