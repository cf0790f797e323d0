// What the machine keeps over power-off (EEPROM contents and the like), one
// blob per key, in the state directory. Saves are atomic: a reader sees the
// old or the new contents, never a mixture.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vpc {

class PersistentStore {
 public:
  virtual ~PersistentStore() = default;
  // nullopt when nothing was saved under the key. Contents larger than
  // `limit` bytes are refused (std::runtime_error), as is anything kept
  // there that is not a plain file.
  virtual std::optional<std::vector<uint8_t>> Load(const std::string& key, size_t limit) = 0;
  virtual void Save(const std::string& key, const std::vector<uint8_t>& data) = 0;
};

}  // namespace vpc
