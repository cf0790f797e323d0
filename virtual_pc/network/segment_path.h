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
// link, another owner, open to others), is not there (XDG_RUNTIME_DIR) or
// cannot be made. Either is checked alike.
std::string UserRuntimeFolder(std::string* problem);

// The URL as the wire module is given it. A socket of a relative ptp://
// URL is reached through the runtime folder's descriptor, held from the
// first call on (/proc/self/fd/N/NAME: the folder's path swapped for a link
// later changes nothing, and the name stays short); a relative vde:// is
// the switch's folder under the runtime folder's path, which the switch
// itself must be able to find. Empty with a one-line *problem when the
// runtime folder is refused.
std::string SegmentForModule(const std::string& url, std::string* problem);

// "" when a board can get on the wire: a refused runtime folder, a socket
// name longer than a Unix socket's address holds, a point-to-point
// socket's folder that is not there, or a vde:// switch that is not
// running is a one-line problem. Other kinds of wire are not looked at.
std::string SegmentProblem(const std::string& url);

}  // namespace lan_board
