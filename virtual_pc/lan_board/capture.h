// A capture of the frames on a board's cable, written as a pcap file that a
// network analyser opens: Ethernet link type, frames without their check
// sequence (as the segment carries them), stamped with the host's real time.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace lan_board {

class Capture {
 public:
  virtual ~Capture() = default;
  // Makes the file if this run has none yet: the first time truncates it,
  // later calls do nothing.
  virtual void Open() = 0;
  // Writes one frame and flushes it, so that a program that is killed
  // leaves every frame so far readable. Opens the file first if need be.
  virtual void Record(const std::vector<uint8_t>& frame) = 0;
  // Whether this run has begun the file.
  virtual bool Begun() const = 0;
  // The run began the file elsewhere (in the program that handed the
  // machine over, or in a child that handed it back): later frames go at
  // its end.
  virtual void ContinueBegunFile() = 0;
  // Empty while every frame so far is in the file; else one line saying
  // what was lost (a full disk, a file that could not be made).
  virtual const std::string& Problem() const = 0;
};

// Whether an existing `path` may be overwritten by a capture: a regular file
// that is empty or starts as a pcap file does. Else false with *problem
// ("is a symbolic link, ...").
bool IsCaptureFile(const std::string& path, std::string* problem);

// A capture into `path`, through libpcap. A file that cannot be opened
// when the board goes on the cable leaves the board without a capture.
std::unique_ptr<Capture> OpenPcapCapture(const std::string& path);

}  // namespace lan_board
