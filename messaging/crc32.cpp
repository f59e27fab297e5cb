#include "messaging/crc32.h"

#include <zlib.h>

#include <cstdint>

#if defined(__x86_64__)
#include <immintrin.h>
#define OZL_HAVE_CLMUL 1
#endif

namespace {
constexpr DWORD kPolynomial = 0x04C11DB7;

#if OZL_HAVE_CLMUL
// Frames are CRC'd on both ends of every message: folding the data by
// carry-less multiplication runs many bytes a cycle where a table walks one.
constexpr UINT kFoldBlock = 64;
constexpr UINT kFoldLane = 16;

bool CpuHasClmul() {
  static const bool has = __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1");
  return has;
}

__attribute__((target("sse2"))) inline __m128i Load(const BYTE* at) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
}

// Carries x forward by the distance k stands for and adds the next lane.
__attribute__((target("pclmul,sse2"))) inline __m128i Fold(__m128i x, __m128i k, __m128i next) {
  return _mm_xor_si128(_mm_xor_si128(_mm_clmulepi64_si128(x, k, 0x00), _mm_clmulepi64_si128(x, k, 0x11)), next);
}

// The running (uncomplemented) CRC over a length that is a multiple of 16
// and at least 64. The constants are powers of x modulo the reflected
// polynomial: x^(4*128+32) and x^(4*128-32) fold 64 bytes forward,
// x^(128+32) and x^(128-32) fold 16, x^64 folds 64 bits into 32, and the
// last pair is the polynomial and its Barrett quotient.
__attribute__((target("pclmul,sse4.1"))) uint32_t FoldCrc(const BYTE* p, UINT n, uint32_t crc) {
  alignas(16) static const uint64_t kFold4[2] = {0x0154442bd4, 0x01c6e41596};
  alignas(16) static const uint64_t kFold1[2] = {0x01751997d0, 0x00ccaa009e};
  alignas(16) static const uint64_t kFold64[2] = {0x0163cd6124, 0};
  alignas(16) static const uint64_t kBarrett[2] = {0x01db710641, 0x01f7011641};
  __m128i x1 = _mm_xor_si128(Load(p), _mm_cvtsi32_si128(int(crc)));
  __m128i x2 = Load(p + 16), x3 = Load(p + 32), x4 = Load(p + 48);
  p += kFoldBlock;
  n -= kFoldBlock;
  __m128i k = _mm_load_si128(reinterpret_cast<const __m128i*>(kFold4));
  for (; n >= kFoldBlock; p += kFoldBlock, n -= kFoldBlock) {
    x1 = Fold(x1, k, Load(p));
    x2 = Fold(x2, k, Load(p + 16));
    x3 = Fold(x3, k, Load(p + 32));
    x4 = Fold(x4, k, Load(p + 48));
  }
  k = _mm_load_si128(reinterpret_cast<const __m128i*>(kFold1));
  x1 = Fold(x1, k, x2);
  x1 = Fold(x1, k, x3);
  x1 = Fold(x1, k, x4);
  for (; n >= kFoldLane; p += kFoldLane, n -= kFoldLane) x1 = Fold(x1, k, Load(p));

  // 128 bits to 64, then to 32 with Barrett's reduction.
  const __m128i low32 = _mm_setr_epi32(~0, 0, ~0, 0);
  __m128i x = _mm_xor_si128(_mm_srli_si128(x1, 8), _mm_clmulepi64_si128(x1, k, 0x10));
  k = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(kFold64));
  x = _mm_xor_si128(_mm_clmulepi64_si128(_mm_and_si128(x, low32), k, 0x00), _mm_srli_si128(x, 4));
  k = _mm_load_si128(reinterpret_cast<const __m128i*>(kBarrett));
  __m128i q = _mm_clmulepi64_si128(_mm_and_si128(x, low32), k, 0x10);
  q = _mm_clmulepi64_si128(_mm_and_si128(q, low32), k, 0x00);
  return uint32_t(_mm_extract_epi32(_mm_xor_si128(x, q), 1));
}
#endif
}  // namespace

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
  uLong crc = 0;
#if OZL_HAVE_CLMUL
  if (length >= kFoldBlock && CpuHasClmul()) {
    const UINT folded = length / kFoldLane * kFoldLane;
    crc = ~FoldCrc(bytes, folded, ~uint32_t(crc)) & 0xFFFFFFFFu;
    bytes += folded;
    length -= folded;
  }
#endif
  return DWORD(crc32(crc, bytes, length));
}
