// Little-endian fields of wire records and files: the one place that puts
// integers into bytes and takes them out again. Records are read and written
// field by field, never cast onto bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

// Raw forms for a field the caller has already bounded (a fixed-size record,
// a cipher block).
constexpr uint16_t LoadLe16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
constexpr uint32_t LoadLe32(const uint8_t* p) {
  return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
constexpr void StoreLe16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
constexpr void StoreLe32(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
  p[2] = static_cast<uint8_t>(v >> 16);
  p[3] = static_cast<uint8_t>(v >> 24);
}

// Checked forms at an offset: a field past the end reads as 0 and is not
// written (the store answers false).
constexpr uint16_t LoadLe16(std::span<const uint8_t> bytes, size_t at) {
  return at <= bytes.size() && bytes.size() - at >= 2 ? LoadLe16(bytes.data() + at) : 0;
}
constexpr uint32_t LoadLe32(std::span<const uint8_t> bytes, size_t at) {
  return at <= bytes.size() && bytes.size() - at >= 4 ? LoadLe32(bytes.data() + at) : 0;
}
constexpr bool StoreLe32(std::span<uint8_t> bytes, size_t at, uint32_t v) {
  if (at > bytes.size() || bytes.size() - at < 4) return false;
  StoreLe32(bytes.data() + at, v);
  return true;
}

// Reads fields in sequence. A read past the end gives 0 (or an empty span),
// moves to the end and leaves the reader not Ok(), so a parser may read a
// whole head and check once.
class LeReader {
 public:
  explicit LeReader(std::span<const uint8_t> bytes, size_t at = 0) : bytes_(bytes) { Seek(at); }

  uint8_t U8() { return Has(1) ? bytes_[pos_++] : Short(); }
  uint16_t U16() {
    if (!Has(2)) return Short();
    const uint16_t v = LoadLe16(bytes_.data() + pos_);
    pos_ += 2;
    return v;
  }
  uint32_t U32() {
    if (!Has(4)) return Short();
    const uint32_t v = LoadLe32(bytes_.data() + pos_);
    pos_ += 4;
    return v;
  }
  int32_t I32() { return static_cast<int32_t>(U32()); }
  // The next `count` bytes; empty (and not Ok) when fewer remain.
  std::span<const uint8_t> Bytes(size_t count) {
    if (!Has(count)) {
      Short();
      return {};
    }
    const auto view = bytes_.subspan(pos_, count);
    pos_ += count;
    return view;
  }
  void Skip(size_t count) {
    if (Has(count)) pos_ += count;
    else Short();
  }
  // Moves to an absolute offset; past the end is a short read.
  void Seek(size_t at) {
    if (at <= bytes_.size()) pos_ = at;
    else Short();
  }

  bool Ok() const { return ok_; }
  bool Has(size_t count) const { return bytes_.size() - pos_ >= count; }
  size_t Position() const { return pos_; }
  size_t Remaining() const { return bytes_.size() - pos_; }
  // Everything not read yet.
  std::span<const uint8_t> Rest() const { return bytes_.subspan(pos_); }

 private:
  uint8_t Short() {
    ok_ = false;
    pos_ = bytes_.size();
    return 0;
  }

  std::span<const uint8_t> bytes_;
  size_t pos_ = 0;
  bool ok_ = true;
};

// Appends fields to a byte vector, and fills in a field written earlier
// (a length known only at the end).
class LeWriter {
 public:
  explicit LeWriter(std::vector<uint8_t>& out) : out_(out) {}

  LeWriter& U8(uint8_t v) {
    out_.push_back(v);
    return *this;
  }
  LeWriter& U16(uint16_t v) {
    uint8_t b[2];
    StoreLe16(b, v);
    out_.insert(out_.end(), b, b + 2);
    return *this;
  }
  LeWriter& U32(uint32_t v) {
    uint8_t b[4];
    StoreLe32(b, v);
    out_.insert(out_.end(), b, b + 4);
    return *this;
  }
  LeWriter& I32(int32_t v) { return U32(static_cast<uint32_t>(v)); }
  LeWriter& Bytes(std::span<const uint8_t> bytes) {
    out_.insert(out_.end(), bytes.begin(), bytes.end());
    return *this;
  }
  LeWriter& Zeros(size_t count) {
    out_.insert(out_.end(), count, 0);
    return *this;
  }
  // Overwrites four bytes already written; false past the end.
  bool U32At(size_t at, uint32_t v) { return StoreLe32(std::span<uint8_t>(out_), at, v); }
  size_t Size() const { return out_.size(); }

 private:
  std::vector<uint8_t>& out_;
};
