#include "engine/util/hashes.h"

namespace {
// Widening a signed byte to 32 bits and wrapping is what the stored ids
// were made with, so a GBK byte 0xB0 adds -80.
uint32_t SignedByte(char c) { return static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(c))); }
}  // namespace

uint32_t RSHash(std::string_view text) {
  uint32_t h = 0;
  uint32_t a = 63689;
  const uint32_t b = 378551;
  for (char c : text) {
    h = h * a + SignedByte(c);
    a *= b;
  }
  return h & 0x7FFFFFFFu;
}

uint32_t JSHash(std::string_view text) {
  uint32_t h = 1315423911u;
  for (char c : text) h ^= (h << 5) + SignedByte(c) + (h >> 2);
  return h & 0x7FFFFFFFu;
}

uint32_t HashTimes31(std::string_view text) {
  uint32_t h = 0;
  for (char c : text) h = h * 31 + static_cast<unsigned char>(c);
  return h;
}
