// The power-on state of a machine that a parent program hands to the child it
// starts (and takes back): device registers, PCI configuration, video
// memory, time. Each part stores its own blobs under keys of its own.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace vpc {

using Snapshot = std::map<std::string, std::vector<uint8_t>>;

class SnapshotPart {
 public:
  virtual ~SnapshotPart() = default;
  virtual void SaveTo(Snapshot& snapshot) const = 0;
  virtual void RestoreFrom(const Snapshot& snapshot) = 0;
};

}  // namespace vpc
