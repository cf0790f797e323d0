// The host's back end of a board's capture: a pcap file through libpcap.
#pragma once
#include <memory>
#include <string>

#include "virtual_pc/lan_board/capture.h"

namespace lan_board {

// Whether an existing `path` may be overwritten by a capture: a regular file
// that is empty or starts as a pcap file does. Else false with *problem
// ("is a symbolic link, ...").
bool IsCaptureFile(const std::string& path, std::string* problem);

// A capture into `path`, through libpcap. A file that cannot be opened
// when the board goes on the cable leaves the board without a capture.
std::unique_ptr<Capture> OpenPcapCapture(const std::string& path);

}  // namespace lan_board
