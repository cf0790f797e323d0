// Little-endian byte records of a device's saved power-on state.
//
// A record's fields are listed once, in a function template that takes
// either archive (a VisitState): the writer puts each field's value, the
// reader takes it back into the same field, in the same order and width,
// so a field cannot be saved and forgotten on restore. The record's first
// byte is its version; the reader refuses another version, a value above
// a field's bound and a record that is too short or too long, all as one.
#pragma once
#include <cstdint>
#include <vector>

namespace vpc {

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
  // The fields the reader checks: the record's version, a byte of at most
  // `most`, an enumeration of one byte up to its last value.
  StateWriter& Version(uint8_t version) { return U8(version); }
  StateWriter& U8(uint8_t v, uint8_t /*most*/) { return U8(v); }
  template <typename Enum>
  StateWriter& Enumeration(Enum v, Enum /*last*/) { return U8(static_cast<uint8_t>(v)); }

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
  StateReader& Block(Bytes& block) {
    for (auto& b : block) b = U8();
    return *this;
  }

  // The same fields as the writer's, taken back into the field named.
  StateReader& U8(uint8_t& v) { v = U8(); return *this; }
  StateReader& Bool(bool& v) { v = Bool(); return *this; }
  StateReader& U16(uint16_t& v) { v = U16(); return *this; }
  StateReader& U32(uint32_t& v) { v = U32(); return *this; }
  StateReader& U64(uint64_t& v) { v = U64(); return *this; }
  StateReader& Version(uint8_t version) {
    if (U8() != version) damaged_ = true;
    return *this;
  }
  StateReader& U8(uint8_t& v, uint8_t most) {
    v = U8();
    if (v > most) damaged_ = true;
    return *this;
  }
  template <typename Enum>
  StateReader& Enumeration(Enum& v, Enum last) {
    const uint8_t raw = U8();
    if (raw > static_cast<uint8_t>(last)) {
      damaged_ = true;
    } else {
      v = static_cast<Enum>(raw);
    }
    return *this;
  }

  // Every byte read, none missing, every check passed.
  bool Complete() const { return !overrun_ && !damaged_ && at_ == bytes_.size(); }

 private:
  const std::vector<uint8_t>& bytes_;
  size_t at_ = 0;
  bool overrun_ = false;
  bool damaged_ = false;
};

}  // namespace vpc
