#pragma once
// The little-endian byte form of a box (CCell::Store / CCell::Load). Nothing is
// stored in this form; it exists for copying boxes and is kept exact.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace zeb {

class LeWriter {
 public:
  void U16(std::uint16_t v) { Bytes(v, 2); }
  void U32(std::uint32_t v) { Bytes(v, 4); }
  void I32(std::int32_t v) { Bytes(static_cast<std::uint32_t>(v), 4); }
  const std::vector<std::uint8_t>& data() const { return bytes_; }

 private:
  void Bytes(std::uint32_t v, int n) {
    for (int i = 0; i < n; ++i) bytes_.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  }
  std::vector<std::uint8_t> bytes_;
};

class LeReader {
 public:
  LeReader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  explicit LeReader(const std::vector<std::uint8_t>& v) : LeReader(v.data(), v.size()) {}
  // Each read gives false, and leaves v alone, once fewer bytes remain than it needs.
  bool U16(std::uint16_t& v) {
    std::uint32_t x;
    if (!Bytes(x, 2)) return false;
    v = static_cast<std::uint16_t>(x);
    return true;
  }
  bool U32(std::uint32_t& v) { return Bytes(v, 4); }
  bool I32(std::int32_t& v) {
    std::uint32_t x;
    if (!Bytes(x, 4)) return false;
    v = static_cast<std::int32_t>(x);
    return true;
  }
  std::size_t remaining() const { return size_ - pos_; }

 private:
  bool Bytes(std::uint32_t& v, int n) {
    if (size_ - pos_ < std::size_t(n)) return false;
    v = 0;
    for (int i = 0; i < n; ++i) v |= std::uint32_t(data_[pos_ + i]) << (8 * i);
    pos_ += n;
    return true;
  }
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t pos_ = 0;
};

}  // namespace zeb
