// The host's back end of a board's cable: a libvdeplug segment.
#pragma once
#include <memory>
#include <string>

#include "virtual_pc/lan_board/wire.h"

namespace lan_board {

// A wire onto the libvdeplug segment `url` (for example "ptp://parvo-wire",
// a socket in the user's runtime folder (segment_path.h): the first station
// to open it creates the socket, the second connects, and no daemon is
// involved). The connection is made on
// first use, so a board that never goes on the network opens nothing. A URL
// that cannot be opened behaves as a segment nobody else is on, and is tried
// again at most once a second.
std::unique_ptr<Wire> OpenVdeWire(const std::string& url, const std::string& description);

}  // namespace lan_board
