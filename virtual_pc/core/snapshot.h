// The power-on state of a machine that a parent program hands to the child it
// starts (and takes back): device registers, PCI configuration, video
// memory, time. Each part stores its own blobs under keys of its own.
#pragma once
#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace vpc {

using Snapshot = std::map<std::string, std::vector<uint8_t>>;

// A part's record that its device refuses (another version, too short or
// too long, a value it cannot hold): the machine is not what was handed
// over, and running it as though powered up afresh would hide that. The
// message is one line naming the record.
class RefusedState : public std::runtime_error {
 public:
  explicit RefusedState(const std::string& key)
      : std::runtime_error("the machine state handed over is damaged: " + key +
                           " cannot be restored") {}
};

class SnapshotPart {
 public:
  virtual ~SnapshotPart() = default;
  virtual void SaveTo(Snapshot& snapshot) const = 0;
  // A record there that the part's device refuses throws RefusedState.
  virtual void RestoreFrom(const Snapshot& snapshot) = 0;
};

}  // namespace vpc
