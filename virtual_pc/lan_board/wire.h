// The segment a board's cable is plugged into: frames leave through Send
// and others' frames are collected with Receive. Frames carry no frame
// check sequence here, as on a virtual switch; the board adds and strips it.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace lan_board {

class Wire {
 public:
  virtual ~Wire() = default;
  // Never blocks: a frame the segment cannot take now is lost, as on a
  // congested network.
  virtual void Send(const std::vector<uint8_t>& frame) = 0;
  // Takes one waiting frame, if any, without waiting.
  virtual bool Receive(std::vector<uint8_t>& frame) = 0;
  // A descriptor that becomes readable when a frame is waiting, for the
  // host to sleep on; -1 when there is none (yet): such a wire is looked
  // at every so often instead.
  virtual int Descriptor() const { return -1; }
};

// A wire onto the libvdeplug segment `url` (for example "ptp://parvo-wire",
// a socket in the user's runtime folder (segment_path.h): the first station
// to open it creates the socket, the second connects, and no daemon is
// involved). The connection is made on
// first use, so a board that never goes on the network opens nothing. A URL
// that cannot be opened behaves as a segment nobody else is on, and is tried
// again at most once a second.
std::unique_ptr<Wire> OpenVdeWire(const std::string& url, const std::string& description);

}  // namespace lan_board
