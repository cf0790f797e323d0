// Little-endian byte records for the board's saved power-on state.
#pragma once
#include <cstdint>
#include <vector>

namespace lan_board {

class StateWriter {
 public:
  StateWriter& U8(uint8_t v) { bytes_.push_back(v); return *this; }
  StateWriter& Bool(bool v) { return U8(v ? 1 : 0); }
  StateWriter& U16(uint16_t v) { return U8(static_cast<uint8_t>(v)).U8(static_cast<uint8_t>(v >> 8)); }
  StateWriter& U32(uint32_t v) { return U16(static_cast<uint16_t>(v)).U16(static_cast<uint16_t>(v >> 16)); }
  StateWriter& U64(uint64_t v) { return U32(static_cast<uint32_t>(v)).U32(static_cast<uint32_t>(v >> 32)); }
  template <typename Bytes>
  StateWriter& Block(const Bytes& block) {
    bytes_.insert(bytes_.end(), block.begin(), block.end());
    return *this;
  }
  std::vector<uint8_t> Take() { return std::move(bytes_); }

 private:
  std::vector<uint8_t> bytes_;
};

// Reads what a StateWriter wrote; reading past the end gives zeros and
// makes Complete() false, so a damaged record is refused as a whole.
class StateReader {
 public:
  explicit StateReader(const std::vector<uint8_t>& bytes) : bytes_(bytes) {}
  uint8_t U8() {
    if (at_ >= bytes_.size()) {
      overrun_ = true;
      return 0;
    }
    return bytes_[at_++];
  }
  bool Bool() { return U8() != 0; }
  uint16_t U16() { const uint16_t lo = U8(); return static_cast<uint16_t>(lo | U8() << 8); }
  uint32_t U32() { const uint32_t lo = U16(); return lo | static_cast<uint32_t>(U16()) << 16; }
  uint64_t U64() { const uint64_t lo = U32(); return lo | static_cast<uint64_t>(U32()) << 32; }
  template <typename Bytes>
  void Block(Bytes& block) {
    for (auto& b : block) b = U8();
  }
  bool Complete() const { return !overrun_ && at_ == bytes_.size(); }

 private:
  const std::vector<uint8_t>& bytes_;
  size_t at_ = 0;
  bool overrun_ = false;
};

}  // namespace lan_board
