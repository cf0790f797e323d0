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
};

}  // namespace lan_board
