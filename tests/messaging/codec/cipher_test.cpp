/*
 * Checks the AES cipher and the CRC against published values, against zlib and against their own
 * second code paths. The cipher has a hardware path and a table path, chosen by a static switch,
 * so a test that turns hardware off must turn it on again for the tests after it. Buffers are
 * enciphered with zero padding that always adds at least one byte, and the plain length is not
 * recoverable from the result.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "messaging/crc32.h"
#include "messaging/rijndael.h"

namespace {

// Takes two digits per byte; an odd digit at the end is dropped.
std::vector<BYTE> Hex(const std::string& text) {
  std::vector<BYTE> bytes;
  for (size_t i = 0; i + 1 < text.size(); i += 2) bytes.push_back(BYTE(std::stoi(text.substr(i, 2), nullptr, 16)));
  return bytes;
}

}  // namespace

// Runs a check with the processor's AES instructions and with the tables.
class CipherPaths : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override { CRijndael::SetHardwareAllowed(GetParam()); }
  // The switch belongs to the class and not to one object, so a table run would otherwise carry
  // over into later tests.
  void TearDown() override { CRijndael::SetHardwareAllowed(true); }
};

// The name generator makes a failing run show which path it used.
INSTANTIATE_TEST_SUITE_P(CRijndael, CipherPaths, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Hardware" : "Tables"; });

TEST_P(CipherPaths, PassesTheFipsExampleVectors) {
  struct Vector {
    const char* key;
    const char* plain;
    const char* cipher;
  } vectors[] = {
      {"2b7e151628aed2a6abf7158809cf4f3c", "3243f6a8885a308d313198a2e0370734",
       "3925841d02dc09fbdc118597196a0b32"},
      {"000102030405060708090a0b0c0d0e0f", "00112233445566778899aabbccddeeff",
       "69c4e0d86a7b0430d8cdb78070b4c55a"},
      {"000102030405060708090a0b0c0d0e0f1011121314151617", "00112233445566778899aabbccddeeff",
       "dda97ca4864cdfe06eaf70a0ec0d7191"},
      {"000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f",
       "00112233445566778899aabbccddeeff", "8ea2b7ca516745bfeafc49904b496089"},
  };
  for (const Vector& v : vectors) {
    std::vector<BYTE> key = Hex(v.key), plain = Hex(v.plain), expected = Hex(v.cipher);
    CRijndael aes;
    ASSERT_TRUE(aes.MakeKey(key.data(), int(key.size() * 8)));
    // The round count is the key length in 32-bit words plus 6: 16 bytes give 10 rounds, 24 give
    // 12 and 32 give 14.
    EXPECT_EQ(aes.GetRounds(), int(key.size() / 4 + 6));
    BYTE out[16], back[16];
    aes.EncryptBlock(plain.data(), out);
    EXPECT_EQ(std::vector<BYTE>(out, out + 16), expected) << v.key;
    aes.DecryptBlock(out, back);
    EXPECT_EQ(std::vector<BYTE>(back, back + 16), plain) << v.key;
  }
}

TEST(CRijndael, RefusesOtherKeyLengths) {
  BYTE key[32] = {};
  CRijndael aes;
  // 64 and 130 bits are not AES key lengths, and a null key is refused even when the length is
  // right.
  EXPECT_FALSE(aes.MakeKey(key, 64));
  EXPECT_FALSE(aes.MakeKey(key, 130));
  EXPECT_FALSE(aes.MakeKey(nullptr, 128));
}

TEST_P(CipherPaths, BufferCipherAddsOneBlockOfZeroPadding) {
  std::vector<BYTE> key = Hex("000102030405060708090a0b0c0d0e0f");
  CRijndael aes;
  ASSERT_TRUE(aes.MakeKey(key.data(), 128));
  // When the input fills its last block, the padding is a whole block of zeros. It must equal this
  // separately enciphered block, which also shows that no block depends on the one before it.
  BYTE zero_block[16] = {}, enciphered_zero[16];
  aes.EncryptBlock(zero_block, enciphered_zero);
  for (UINT n : {0u, 1u, 15u, 16u, 17u, 31u, 32u, 100u}) {
    std::vector<BYTE> input(n);
    for (UINT i = 0; i < n; ++i) input[i] = BYTE(i * 7 + 1);
    UINT length = 0;
    // With a null output the call only reports the length needed, so the buffers can be sized
    // before the real run.
    aes.EncryptBuffer(input.data(), n, nullptr, &length);
    // The length goes down to whole blocks and then gains one: 0 gives 16, 15 gives 16, 16 gives
    // 32 and 17 gives 32.
    ASSERT_EQ(length, n / 16 * 16 + 16) << n;
    // Filled with a marker so an unwritten tail would show.
    std::vector<BYTE> out(length, 0xCD), back(length, 0xEE);
    aes.EncryptBuffer(input.data(), n, out.data(), &length);
    if (n % 16 == 0) {
      EXPECT_EQ(std::vector<BYTE>(out.end() - 16, out.end()),
                std::vector<BYTE>(enciphered_zero, enciphered_zero + 16)) << n;
    }
    UINT back_length = 0;
    aes.DecryptBuffer(out.data(), length, back.data(), &back_length);
    // The reported length follows the same rule and is one block above the ciphertext's. It is no
    // measure of the plaintext, whose size has to be carried separately.
    EXPECT_EQ(back_length, length + 16);
    EXPECT_TRUE(std::equal(input.begin(), input.end(), back.begin())) << n;
    // The padding deciphers to zeros, never to leftover memory.
    for (UINT i = n; i < length; ++i) ASSERT_EQ(back[i], 0) << n << " at " << i;
  }
}

TEST(CRijndael, BothPathsAgreeOnEveryKeyLength) {
  BYTE key[32];
  for (size_t i = 0; i < sizeof key; ++i) key[i] = BYTE(i * 13 + 5);
  // Buffers of whole groups of eight blocks, fewer than eight, and groups
  // with blocks and a partial block left over.
  for (size_t size : {4096u, 112u, 128u, 16u * 13 + 5, 3000u}) {
    std::vector<BYTE> data(size);
    for (size_t i = 0; i < data.size(); ++i) data[i] = BYTE(i * 31 + (i >> 5));
    for (int bits : {128, 192, 256}) {
      CRijndael aes;
      ASSERT_TRUE(aes.MakeKey(key, bits));
      // Index 0 holds the results of the tables, index 1 those with hardware allowed.
      std::vector<BYTE> sealed[2], opened[2];
      for (int hardware = 0; hardware < 2; ++hardware) {
        CRijndael::SetHardwareAllowed(hardware == 1);
        // This may exceed what is written: 213 bytes encipher to 224 while 229 are held. The rest
        // stays zero from resize, so whole vectors can still be compared.
        sealed[hardware].resize(data.size() + 16);
        opened[hardware].resize(data.size() + 32);
        aes.EncryptBuffer(data.data(), UINT(data.size()), sealed[hardware].data(), nullptr);
        aes.DecryptBuffer(sealed[hardware].data(), UINT(sealed[hardware].size()), opened[hardware].data(), nullptr);
      }
      CRijndael::SetHardwareAllowed(true);
      const std::string what = std::to_string(bits) + " bits, " + std::to_string(size) + " bytes";
      EXPECT_EQ(sealed[0], sealed[1]) << what;
      EXPECT_EQ(opened[0], opened[1]) << what;
      EXPECT_TRUE(std::equal(data.begin(), data.end(), opened[0].begin())) << what;
    }
  }
}

TEST(CCrc32, IsZlibsCrc) {
  CCrc32 crc;
  const char* check = "123456789";
  // The standard check value of CRC-32 for these nine digits.
  EXPECT_EQ(crc.Compute(reinterpret_cast<const BYTE*>(check), 9), 0xCBF43926u);
  EXPECT_EQ(crc.Compute(nullptr, 5), 0u);
  // The table walk and the finished CRC agree on any data.
  std::vector<BYTE> data(5000);
  for (size_t i = 0; i < data.size(); ++i) data[i] = BYTE(i * 7 + (i >> 8));
  for (UINT n : {1u, 3u, 64u, 4060u, 5000u}) {
    // Update works on the raw register, so the caller starts it with all ones and inverts it at
    // the end. Compute does both itself.
    DWORD running = 0xFFFFFFFFu;
    crc.Update(data.data(), n, running);
    EXPECT_EQ(~running, crc.Compute(data.data(), n)) << n;
  }
  // Every length round the folding's steps of 16 and 64 bytes, at odd
  // starting addresses too.
  for (UINT start : {0u, 1u, 7u}) {
    for (UINT n = 0; n <= 300; ++n) {
      const DWORD want = n ? DWORD(crc32(0, data.data() + start, n)) : 0u;
      ASSERT_EQ(crc.Compute(data.data() + start, n), want) << n << " bytes from " << start;
    }
  }
  EXPECT_EQ(crc.Compute(data.data(), 4999), DWORD(crc32(0, data.data(), 4999)));
  // Reflect mirrors the given number of low bits: bit 0 of 8 becomes bit 7. The CRC-32 polynomial
  // mirrored over 32 bits gives the form used when the lowest bit is processed first.
  EXPECT_EQ(CCrc32::Reflect(0x1, 8), 0x80u);
  EXPECT_EQ(CCrc32::Reflect(0x04C11DB7, 32), 0xEDB88320u);
}
