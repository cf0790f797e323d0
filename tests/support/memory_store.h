// A persistent store in memory for boards under test and the fuzz rigs: it
// keeps what a board saves (its EEPROM) for as long as the rig keeps it, so
// a board built again finds it, and counts the saves.
#pragma once
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "virtual_pc/files/persistent_store.h"

namespace testing_support {

class MemoryStore : public vpc::PersistentStore {
 public:
  std::optional<std::vector<uint8_t>> Load(const std::string& key, size_t) override {
    auto it = blobs.find(key);
    if (it == blobs.end()) return std::nullopt;
    return it->second;
  }
  void Save(const std::string& key, const std::vector<uint8_t>& data) override {
    blobs[key] = data;
    ++saves;
  }
  std::map<std::string, std::vector<uint8_t>> blobs;
  int saves = 0;
};

}  // namespace testing_support
