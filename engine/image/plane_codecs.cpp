#include "engine/image/plane_codecs.h"

#include <cstring>

#include <zlib.h>

namespace {

struct Packet {
  size_t count;  // units given
  bool literal;  // the units follow, else one unit repeated
  size_t head;   // control bytes
  size_t bytes;  // the whole packet
};

// The packet at `pos`; false when it is cut short by the end of `in`.
bool ReadPacket(std::span<const uint8_t> in, size_t pos, uint32_t unit, Packet* packet) {
  const uint8_t control = in[pos];
  packet->count = control >> 2;
  packet->literal = (control & 1) != 0;
  packet->head = 1;
  if (control & 2) {
    if (pos + 1 >= in.size()) return false;
    packet->count += size_t(in[pos + 1]) * 64;
    packet->head = 2;
  }
  packet->bytes = packet->head + (packet->literal ? packet->count * unit : unit);
  return pos + packet->bytes <= in.size();
}

}  // namespace

bool DecodeRunLength(std::span<const uint8_t> in, std::span<uint8_t> out, uint32_t unit) {
  size_t pos = 0;
  size_t written = 0;
  Packet packet;
  while (pos < in.size()) {
    if (!ReadPacket(in, pos, unit, &packet)) return false;
    const size_t count = packet.count;
    if (count * unit > out.size() - written) return false;
    const uint8_t* data = in.data() + pos + packet.head;
    if (count == 0) {
      // A packet of no units: nothing to copy, and the output may be empty.
    } else if (packet.literal) {
      std::memcpy(out.data() + written, data, count * unit);
    } else {
      for (size_t i = 0; i < count; ++i) std::memcpy(out.data() + written + i * unit, data, unit);
    }
    written += count * unit;
    pos += packet.bytes;
  }
  return true;
}

uint64_t RunLengthOutputBytes(std::span<const uint8_t> in, uint32_t unit) {
  uint64_t total = 0;
  Packet packet;
  for (size_t pos = 0; pos < in.size() && ReadPacket(in, pos, unit, &packet); pos += packet.bytes)
    total += uint64_t(packet.count) * unit;
  return total;
}

bool DecodeZlib(std::span<const uint8_t> in, std::span<uint8_t> out) {
  if (in.empty()) return true;
  uLongf length = static_cast<uLongf>(out.size());
  Bytef scratch = 0;  // zlib wants a non-null target even for nothing
  const int rc = uncompress(out.empty() ? &scratch : out.data(), &length, in.data(), static_cast<uLong>(in.size()));
  return rc == Z_OK;
}
