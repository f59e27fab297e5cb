#include "messaging/crc32.h"

#include <zlib.h>

namespace {
constexpr DWORD kPolynomial = 0x04C11DB7;
}

DWORD CCrc32::Reflect(DWORD value, int bits) {
  DWORD result = 0;
  for (int i = 0; i < bits; ++i) {
    if (value & 1) result |= DWORD(1) << (bits - 1 - i);
    value >>= 1;
  }
  return result;
}

void CCrc32::BuildTable() {
  struct Table {
    DWORD entries[256];
    Table() {
      for (DWORD i = 0; i < 256; ++i) {
        DWORD crc = Reflect(i, 8) << 24;
        for (int bit = 0; bit < 8; ++bit) crc = (crc << 1) ^ ((crc & 0x80000000u) ? kPolynomial : 0);
        entries[i] = Reflect(crc, 32);
      }
    }
  };
  static const Table table;
  table_ = table.entries;
}

void CCrc32::Update(const BYTE* bytes, UINT length, DWORD& crc) const {
  DWORD value = crc;
  for (UINT i = 0; i < length; ++i) value = table_[(value ^ bytes[i]) & 0xFF] ^ (value >> 8);
  crc = value;
}

DWORD CCrc32::Compute(const BYTE* bytes, UINT length) const {
  if (!bytes || length == 0) return 0;
  // The same CRC as Update's table walk; zlib's runs several bytes a step.
  return DWORD(crc32(0, bytes, length));
}
