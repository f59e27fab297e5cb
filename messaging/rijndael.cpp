/*
 * Encrypts and decrypts AES blocks and zero-padded buffers. MakeKey fills an encryption and a
 * decryption key schedule and must succeed before any block or buffer call. Those calls then use
 * the processor's AES instructions where built in, present and allowed, and otherwise shared
 * lookup tables. Both ways read the same schedule layout and give the same bytes, so the choice
 * may change between calls.
 */
#include "messaging/rijndael.h"

#include <atomic>
#include <cstring>
#include <mutex>

#include "platform/core/le_bytes.h"

#if defined(__x86_64__)
#include <immintrin.h>
#define OZL_HAVE_AESNI 1
#endif

namespace {

// The S-box, its inverse, and the four combined round tables each way,
// computed from the field arithmetic of FIPS-197 once per process and read
// only afterwards.
struct AesTables {
  uint8_t sbox[256];
  uint8_t inv_sbox[256];
  // One lookup does the byte substitution and the column mixing for one state byte; the first
  // index is the byte's row. The td tables do the same for the inverse cipher.
  uint32_t te[4][256];
  uint32_t td[4][256];
  // Ten are enough: a 128-bit key uses all of them, longer keys fewer.
  uint32_t rcon[10];
};

// Doubles in the AES field: a bit shifted out at the top is folded back with 0x1B, so 0x57 gives
// 0xAE and 0xAE gives 0x47.
uint8_t XTime(uint8_t x) { return uint8_t((x << 1) ^ ((x & 0x80) ? 0x1B : 0)); }

// Shift-and-add with XOR as the addition: 0x57 times 3 is 0x57 ^ 0xAE = 0xF9.
uint8_t Multiply(uint8_t a, uint8_t b) {
  uint8_t product = 0;
  while (b) {
    if (b & 1) product ^= a;
    a = XTime(a);
    b >>= 1;
  }
  return product;
}

// The standard's RotWord moves the first byte to the end. With words loaded little-endian that is
// a rotation to the right: 0x04030201 becomes 0x01040302.
uint32_t RotateRight8(uint32_t x) { return (x >> 8) | (x << 24); }

void BuildTables(AesTables& t) {
  // Walk the multiplicative group with generator 3 to get inverses.
  uint8_t power[256], log[256] = {};
  uint8_t x = 1;
  for (int i = 0; i < 255; ++i) {
    power[i] = x;
    log[x] = uint8_t(i);
    // x ^ 2x is 3x, so the powers run 1, 3, 5, 15 and reach each nonzero byte once in 255 steps.
    x = uint8_t(x ^ XTime(x));
  }
  for (int i = 0; i < 256; ++i) {
    // Zero has no inverse and stands for itself. The remainder matters for i = 1: its log is 0,
    // and index 255 of power is never filled.
    uint8_t inverse = i == 0 ? 0 : power[(255 - log[i]) % 255];
    uint8_t s = inverse;
    // The S-box's affine step: the inverse XORed with itself rotated left by 1 to 4 bits, then
    // with 0x63. Thus 0 maps to 0x63 and 1 to 0x1F ^ 0x63 = 0x7C.
    for (int r = 1; r <= 4; ++r) s ^= uint8_t((inverse << r) | (inverse >> (8 - r)));
    s ^= 0x63;
    t.sbox[i] = s;
    t.inv_sbox[s] = uint8_t(i);
  }
  for (int i = 0; i < 256; ++i) {
    uint8_t s = t.sbox[i];
    // Column (2s, s, s, 3s) with row 0 in the low byte, as words are read
    // little-endian from the state.
    uint32_t e = uint32_t(Multiply(s, 2)) | (uint32_t(s) << 8) | (uint32_t(s) << 16) |
                 (uint32_t(Multiply(s, 3)) << 24);
    uint8_t v = t.inv_sbox[i];
    uint32_t d = uint32_t(Multiply(v, 14)) | (uint32_t(Multiply(v, 9)) << 8) |
                 (uint32_t(Multiply(v, 13)) << 16) | (uint32_t(Multiply(v, 11)) << 24);
    // Each further table holds the same column rotated by one byte, so that a round needs only
    // lookups and XORs.
    for (int k = 0; k < 4; ++k) {
      t.te[k][i] = e;
      t.td[k][i] = d;
      e = (e << 8) | (e >> 24);
      d = (d << 8) | (d >> 24);
    }
  }
  // Successive doublings: 1, 2, 4 and so on to 0x80, then 0x1B and 0x36.
  uint8_t r = 1;
  for (int i = 0; i < 10; ++i) {
    t.rcon[i] = r;
    r = XTime(r);
  }
}

const AesTables& Tables() {
  static AesTables tables;
  static std::once_flag once;
  // Threads that arrive during the first build wait for it, so none reads half-filled tables.
  std::call_once(once, [] { BuildTables(tables); });
  return tables;
}

uint32_t SubWord(const AesTables& t, uint32_t w) {
  return uint32_t(t.sbox[w & 0xFF]) | (uint32_t(t.sbox[(w >> 8) & 0xFF]) << 8) |
         (uint32_t(t.sbox[(w >> 16) & 0xFF]) << 16) | (uint32_t(t.sbox[w >> 24]) << 24);
}

// InvMixColumns of one round-key word, for the equivalent inverse cipher.
uint32_t InvMixWord(const AesTables& t, uint32_t w) {
  // The td tables have the inverse S-box built in. Indexing them through sbox cancels it and
  // leaves the column mixing alone.
  return t.td[0][t.sbox[w & 0xFF]] ^ t.td[1][t.sbox[(w >> 8) & 0xFF]] ^
         t.td[2][t.sbox[(w >> 16) & 0xFF]] ^ t.td[3][t.sbox[w >> 24]];
}

// Relaxed reads of this switch are enough, as no other data is published through it.
std::atomic<bool> g_hardware_allowed{true};
constexpr size_t kBlockBytes = 16;

bool CpuHasAes() {
#if OZL_HAVE_AESNI
  static const bool has = __builtin_cpu_supports("aes") && __builtin_cpu_supports("sse2");
  return has;
#else
  return false;
#endif
}

#if OZL_HAVE_AESNI
// The round keys are stored as the cipher's bytes in little-endian words,
// so they load straight into the instructions' registers; the decryption
// keys are already those of the equivalent inverse cipher that AESDEC uses.
__attribute__((target("aes,sse2"))) void HardwareEncrypt(const uint32_t* keys, int rounds,
                                                         const uint8_t* in, uint8_t* out) {
  const __m128i* k = reinterpret_cast<const __m128i*>(keys);
  // Unaligned loads and stores throughout, so neither the keys nor the buffers need 16-byte
  // alignment.
  __m128i s = _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in)), _mm_loadu_si128(k));
  for (int r = 1; r < rounds; ++r) s = _mm_aesenc_si128(s, _mm_loadu_si128(k + r));
  // The last round has no column mixing and so its own instruction. Ten rounds use eleven round
  // keys, 0 to 10.
  s = _mm_aesenclast_si128(s, _mm_loadu_si128(k + rounds));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), s);
}

__attribute__((target("aes,sse2"))) void HardwareDecrypt(const uint32_t* keys, int rounds,
                                                         const uint8_t* in, uint8_t* out) {
  const __m128i* k = reinterpret_cast<const __m128i*>(keys);
  __m128i s = _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in)), _mm_loadu_si128(k));
  for (int r = 1; r < rounds; ++r) s = _mm_aesdec_si128(s, _mm_loadu_si128(k + r));
  s = _mm_aesdeclast_si128(s, _mm_loadu_si128(k + rounds));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), s);
}

// The equivalent inverse cipher's keys: the rounds reversed, the inner ones
// through InvMixColumns, as the table code computes them word by word.
__attribute__((target("aes,sse2"))) void HardwareDecryptKeys(const uint32_t* encrypt, int rounds, uint32_t* decrypt) {
  const __m128i* e = reinterpret_cast<const __m128i*>(encrypt);
  __m128i* d = reinterpret_cast<__m128i*>(decrypt);
  _mm_storeu_si128(d, _mm_loadu_si128(e + rounds));
  // With ten rounds, decryption key 1 comes from encryption key 9, and key 9 from key 1.
  for (int r = 1; r < rounds; ++r) _mm_storeu_si128(d + r, _mm_aesimc_si128(_mm_loadu_si128(e + rounds - r)));
  _mm_storeu_si128(d + rounds, _mm_loadu_si128(e));
}

// Blocks of the buffer cipher are independent: eight in flight at once keep
// the AES unit busy instead of waiting out each round's latency.
constexpr size_t kLanes = 8;

// Handles whole blocks only: 19 of them make two groups of eight and three single ones. Input and
// output may be the same buffer, because a group is loaded in full before any of it is stored, but
// they must not overlap at an offset.
template <bool kEncrypt>
__attribute__((target("aes,sse2"))) void HardwareBlocks(const uint32_t* keys, int rounds, const uint8_t* in,
                                                        uint8_t* out, size_t blocks) {
  const __m128i* k = reinterpret_cast<const __m128i*>(keys);
  size_t b = 0;
  for (; b + kLanes <= blocks; b += kLanes) {
    const __m128i* from = reinterpret_cast<const __m128i*>(in + kBlockBytes * b);
    __m128i* to = reinterpret_cast<__m128i*>(out + kBlockBytes * b);
    const __m128i first = _mm_loadu_si128(k);
    __m128i s[kLanes];
#pragma GCC unroll 8
    for (size_t j = 0; j < kLanes; ++j) s[j] = _mm_xor_si128(_mm_loadu_si128(from + j), first);
    for (int r = 1; r < rounds; ++r) {
      const __m128i key = _mm_loadu_si128(k + r);
#pragma GCC unroll 8
      for (size_t j = 0; j < kLanes; ++j) s[j] = kEncrypt ? _mm_aesenc_si128(s[j], key) : _mm_aesdec_si128(s[j], key);
    }
    const __m128i last = _mm_loadu_si128(k + rounds);
#pragma GCC unroll 8
    for (size_t j = 0; j < kLanes; ++j)
      _mm_storeu_si128(to + j, kEncrypt ? _mm_aesenclast_si128(s[j], last) : _mm_aesdeclast_si128(s[j], last));
  }
  for (; b < blocks; ++b) {
    if (kEncrypt) HardwareEncrypt(keys, rounds, in + kBlockBytes * b, out + kBlockBytes * b);
    else HardwareDecrypt(keys, rounds, in + kBlockBytes * b, out + kBlockBytes * b);
  }
}
#endif

}  // namespace

bool CRijndael::UsesHardware() { return CpuHasAes() && g_hardware_allowed.load(std::memory_order_relaxed); }

void CRijndael::SetHardwareAllowed(bool allowed) { g_hardware_allowed = allowed; }

// A refused key leaves the earlier schedules and round count untouched.
BOOL CRijndael::MakeKey(const BYTE* key, int key_bits) {
  if (!key || (key_bits != 128 && key_bits != 192 && key_bits != 256)) return FALSE;
  const AesTables& t = Tables();
  // Keys of 128, 192 and 256 bits have 4, 6 and 8 words, which makes 10, 12 and 14 rounds and 44,
  // 52 and 60 schedule words.
  const int nk = (key_bits + 31) / 32;
  rounds_ = nk + 6;
  const int total = 4 * (rounds_ + 1);
  uint32_t* w = encrypt_keys_;
  for (int i = 0; i < nk; ++i) w[i] = LoadLe32(key + 4 * i);
  for (int i = nk; i < total; ++i) {
    uint32_t temp = w[i - 1];
    if (i % nk == 0) {
      // The division picks the constant: with a 4-word key, word 4 takes rcon[0] and word 40 takes
      // rcon[9].
      temp = SubWord(t, RotateRight8(temp)) ^ t.rcon[i / nk - 1];
    } else if (nk > 6 && i % nk == 4) {
      // Only 256-bit keys get this extra substitution, halfway between two rotated words: at 12,
      // 20, 28 and so on.
      temp = SubWord(t, temp);
    }
    w[i] = w[i - nk] ^ temp;
  }
  // Decryption keys: the rounds in reverse order, inner ones through
  // InvMixColumns. Every message keys a cipher of its own, so the
  // processor's instruction does it where there is one.
#if OZL_HAVE_AESNI
  if (UsesHardware()) {
    HardwareDecryptKeys(encrypt_keys_, rounds_, decrypt_keys_);
    return TRUE;
  }
#endif
  for (int round = 0; round <= rounds_; ++round) {
    for (int c = 0; c < 4; ++c) {
      uint32_t word = encrypt_keys_[4 * (rounds_ - round) + c];
      // The outer two keys are only XORed in, with no column mixing next to them, so they stay as
      // they are.
      decrypt_keys_[4 * round + c] = (round == 0 || round == rounds_) ? word : InvMixWord(t, word);
    }
  }
  return TRUE;
}

void CRijndael::EncryptBlock(const BYTE* in, BYTE* out) const {
#if OZL_HAVE_AESNI
  if (UsesHardware()) return HardwareEncrypt(encrypt_keys_, rounds_, in, out);
#endif
  const AesTables& t = Tables();
  const uint32_t* k = encrypt_keys_;
  uint32_t s0 = LoadLe32(in) ^ k[0], s1 = LoadLe32(in + 4) ^ k[1];
  uint32_t s2 = LoadLe32(in + 8) ^ k[2], s3 = LoadLe32(in + 12) ^ k[3];
  for (int round = 1; round < rounds_; ++round) {
    k += 4;
    // Taking row 1 from the next column, row 2 from the one after and row 3 from the third is the
    // row shift; the tables do the rest of the round.
    uint32_t t0 = t.te[0][s0 & 0xFF] ^ t.te[1][(s1 >> 8) & 0xFF] ^ t.te[2][(s2 >> 16) & 0xFF] ^
                  t.te[3][s3 >> 24] ^ k[0];
    uint32_t t1 = t.te[0][s1 & 0xFF] ^ t.te[1][(s2 >> 8) & 0xFF] ^ t.te[2][(s3 >> 16) & 0xFF] ^
                  t.te[3][s0 >> 24] ^ k[1];
    uint32_t t2 = t.te[0][s2 & 0xFF] ^ t.te[1][(s3 >> 8) & 0xFF] ^ t.te[2][(s0 >> 16) & 0xFF] ^
                  t.te[3][s1 >> 24] ^ k[2];
    uint32_t t3 = t.te[0][s3 & 0xFF] ^ t.te[1][(s0 >> 8) & 0xFF] ^ t.te[2][(s1 >> 16) & 0xFF] ^
                  t.te[3][s2 >> 24] ^ k[3];
    // Replaced together, since each new column reads all four old ones.
    s0 = t0, s1 = t1, s2 = t2, s3 = t3;
  }
  k += 4;
  // The last round skips the column mixing, so it uses the bare S-box instead of the combined
  // tables.
  auto last = [&](uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t key) {
    return (uint32_t(t.sbox[a & 0xFF]) | (uint32_t(t.sbox[(b >> 8) & 0xFF]) << 8) |
            (uint32_t(t.sbox[(c >> 16) & 0xFF]) << 16) | (uint32_t(t.sbox[d >> 24]) << 24)) ^
           key;
  };
  // The input was read in full at the top, so out may be the same block as in.
  StoreLe32(out, last(s0, s1, s2, s3, k[0]));
  StoreLe32(out + 4, last(s1, s2, s3, s0, k[1]));
  StoreLe32(out + 8, last(s2, s3, s0, s1, k[2]));
  StoreLe32(out + 12, last(s3, s0, s1, s2, k[3]));
}

void CRijndael::DecryptBlock(const BYTE* in, BYTE* out) const {
#if OZL_HAVE_AESNI
  if (UsesHardware()) return HardwareDecrypt(decrypt_keys_, rounds_, in, out);
#endif
  const AesTables& t = Tables();
  const uint32_t* k = decrypt_keys_;
  uint32_t s0 = LoadLe32(in) ^ k[0], s1 = LoadLe32(in + 4) ^ k[1];
  uint32_t s2 = LoadLe32(in + 8) ^ k[2], s3 = LoadLe32(in + 12) ^ k[3];
  for (int round = 1; round < rounds_; ++round) {
    k += 4;
    // The rows shift the opposite way from encryption: column 0 draws on columns 0, 3, 2 and 1.
    uint32_t t0 = t.td[0][s0 & 0xFF] ^ t.td[1][(s3 >> 8) & 0xFF] ^ t.td[2][(s2 >> 16) & 0xFF] ^
                  t.td[3][s1 >> 24] ^ k[0];
    uint32_t t1 = t.td[0][s1 & 0xFF] ^ t.td[1][(s0 >> 8) & 0xFF] ^ t.td[2][(s3 >> 16) & 0xFF] ^
                  t.td[3][s2 >> 24] ^ k[1];
    uint32_t t2 = t.td[0][s2 & 0xFF] ^ t.td[1][(s1 >> 8) & 0xFF] ^ t.td[2][(s0 >> 16) & 0xFF] ^
                  t.td[3][s3 >> 24] ^ k[2];
    uint32_t t3 = t.td[0][s3 & 0xFF] ^ t.td[1][(s2 >> 8) & 0xFF] ^ t.td[2][(s1 >> 16) & 0xFF] ^
                  t.td[3][s0 >> 24] ^ k[3];
    s0 = t0, s1 = t1, s2 = t2, s3 = t3;
  }
  k += 4;
  auto last = [&](uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t key) {
    return (uint32_t(t.inv_sbox[a & 0xFF]) | (uint32_t(t.inv_sbox[(b >> 8) & 0xFF]) << 8) |
            (uint32_t(t.inv_sbox[(c >> 16) & 0xFF]) << 16) |
            (uint32_t(t.inv_sbox[d >> 24]) << 24)) ^
           key;
  };
  StoreLe32(out, last(s0, s3, s2, s1, k[0]));
  StoreLe32(out + 4, last(s1, s0, s3, s2, k[1]));
  StoreLe32(out + 8, last(s2, s1, s0, s3, k[2]));
  StoreLe32(out + 12, last(s3, s2, s1, s0, k[3]));
}

// A padded block is added even when n is a multiple of 16: 20 bytes become 32, and 32 become 48.
// The output needs that room, and the caller must keep n, as the padding doesn't record it.
void CRijndael::EncryptBuffer(const BYTE* in, UINT n, BYTE* out, UINT* out_length) const {
  if (out_length) *out_length = CipherLength(n);
  if (!out) return;
  UINT whole = n / kBlockSize * kBlockSize;
#if OZL_HAVE_AESNI
  if (UsesHardware()) {
    HardwareBlocks<true>(encrypt_keys_, rounds_, in, out, whole / kBlockSize);
  } else
#endif
  {
    for (UINT i = 0; i < whole; i += kBlockSize) EncryptBlock(in + i, out + i);
  }
  BYTE last[kBlockSize] = {};
  // The tail is copied out before its place is written, which lets a buffer be encrypted in place.
  // With n = 0 the input isn't touched and one block of encrypted zeros results.
  if (n > whole) std::memcpy(last, in + whole, n - whole);
  EncryptBlock(last, out + whole);
}

// Decrypts whole blocks and ignores a shorter tail. The padding stays in the output, and
// out_length is worked out from n alone, so the plain length has to come from elsewhere.
void CRijndael::DecryptBuffer(const BYTE* in, UINT n, BYTE* out, UINT* out_length) const {
  if (out_length) *out_length = CipherLength(n);
  if (!out) return;
  UINT whole = n / kBlockSize * kBlockSize;
#if OZL_HAVE_AESNI
  if (UsesHardware()) return HardwareBlocks<false>(decrypt_keys_, rounds_, in, out, whole / kBlockSize);
#endif
  for (UINT i = 0; i < whole; i += kBlockSize) DecryptBlock(in + i, out + i);
}
