#include "engine/image/plane_codecs.h"

#include <cstring>

#include <zlib.h>

bool DecodeRunLength(std::span<const uint8_t> in, std::span<uint8_t> out, uint32_t unit) {
  size_t pos = 0;
  size_t written = 0;
  while (pos < in.size()) {
    const uint8_t control = in[pos];
    size_t count = control >> 2;
    const bool literal = (control & 1) != 0;
    size_t head = 1;
    if (control & 2) {
      if (pos + 1 >= in.size()) return false;
      count += size_t(in[pos + 1]) * 64;
      head = 2;
    }
    const size_t dataBytes = literal ? count * unit : unit;
    if (pos + head + dataBytes > in.size()) return false;
    if (count * unit > out.size() - written) return false;
    const uint8_t* data = in.data() + pos + head;
    if (count == 0) {
      // A packet of no units: nothing to copy, and the output may be empty.
    } else if (literal) {
      std::memcpy(out.data() + written, data, count * unit);
    } else {
      for (size_t i = 0; i < count; ++i) std::memcpy(out.data() + written + i * unit, data, unit);
    }
    written += count * unit;
    pos += head + dataBytes;
  }
  return true;
}

bool DecodeZlib(std::span<const uint8_t> in, std::span<uint8_t> out) {
  if (in.empty()) return true;
  uLongf length = static_cast<uLongf>(out.size());
  Bytef scratch = 0;  // zlib wants a non-null target even for nothing
  const int rc = uncompress(out.empty() ? &scratch : out.data(), &length, in.data(), static_cast<uLong>(in.size()));
  return rc == Z_OK;
}
