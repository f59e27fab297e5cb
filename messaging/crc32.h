// CCrc32: the CRC-32 of ISO 3309 / IEEE 802.3 (zlib's crc32): reflected
// polynomial 0x04C11DB7, start 0xFFFFFFFF, final complement.
#pragma once

#include "platform/core/wintypes.h"

class CCrc32 {
 public:
  CCrc32() { BuildTable(); }

  // Points the object at the reflected table, which is computed once per
  // process (every frame sent or received makes a CCrc32, and building the
  // table each time would cost more than the frame's CRC itself).
  void BuildTable();
  // The low `bits` bits of `value`, in reverse order.
  static DWORD Reflect(DWORD value, int bits);
  // Runs the table over the bytes; `crc` is the running value in and out.
  void Update(const BYTE* bytes, UINT length, DWORD& crc) const;
  // 0 for no data; otherwise the finished CRC of the bytes (the
  // complement of Update from 0xFFFFFFFF). (The variant
  // that reports progress to a window from a background thread has no
  // caller and is not built.)
  DWORD Compute(const BYTE* bytes, UINT length) const;

 private:
  const DWORD* table_ = nullptr;
};
