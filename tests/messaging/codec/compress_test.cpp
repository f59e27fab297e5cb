/*
 * Checks the zlib wrappers in both directions, over whole buffers and over sequential streams. The
 * buffer calls hand back an array that the caller must release with delete[]. The stream call
 * inflates from a reader into a writer and gives up once the output would pass a cap; counting
 * adapters on both ends show how far it went. The compressor ends its data with a sync flush, so
 * inflating has to succeed both with and without an end of stream.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

#include "messaging/zlib_streams.h"

namespace {

std::vector<BYTE> Sample(size_t n, unsigned seed) {
  // Half text-like, half random, so both long matches and stored blocks occur.
  std::mt19937 rng(seed);
  std::vector<BYTE> bytes(n);
  // The content changes every 5000 bytes, beginning with the repeated text, so a sample of up to
  // 5000 bytes has no random part. The fixed seed makes every run see the same bytes.
  for (size_t i = 0; i < n; ++i) bytes[i] = (i / 5000) % 2 ? BYTE(rng()) : BYTE("mahjong "[i % 8]);
  return bytes;
}

std::vector<BYTE> Inflate(const std::vector<BYTE>& packed) {
  BYTE* out = nullptr;
  UINT length = 0;
  // Refusal comes back as an empty vector, which is unambiguous here because no test inflates data
  // that was empty to begin with.
  if (!UncompressBuffer(packed.data(), UINT(packed.size()), &out, &length)) return {};
  // Owned before the copy is made, so the array is released even if building the vector throws.
  std::unique_ptr<BYTE[]> owned(out);
  return std::vector<BYTE>(out, out + length);
}

}  // namespace

TEST(ZlibStreams, RoundTripsSyncFlushedStreamsWithoutStreamEnd) {
  // 32768 and 32769 lie on both sides of 32 KB, the largest window zlib looks back over.
  for (size_t n : {1u, 100u, 32768u, 32769u, 200000u}) {
    std::vector<BYTE> input = Sample(n, unsigned(n));
    BYTE* packed = nullptr;
    UINT packed_length = 0;
    ASSERT_TRUE(CompressBuffer(input.data(), UINT(n), &packed, &packed_length)) << n;
    std::vector<BYTE> stream(packed, packed + packed_length);
    delete[] packed;
    // zlib header, then data ending in a sync-flush marker, no final block.
    EXPECT_EQ(stream[0], 0x78);
    ASSERT_GE(stream.size(), 4u);
    EXPECT_EQ(std::vector<BYTE>(stream.end() - 4, stream.end()),
              (std::vector<BYTE>{0x00, 0x00, 0xFF, 0xFF}));
    // Without a final block there is no trailing checksum either, so running out of input at the
    // flush marker has to count as success.
    EXPECT_EQ(Inflate(stream), input) << n;
  }
}

TEST(ZlibStreams, KeepsTheOutputOfAFinishedStream) {
  // A peer that finishes its stream: the last call's output must be kept.
  std::vector<BYTE> input = Sample(70000, 3);
  // compressBound gives the worst case; compress then overwrites it with the real length, to which
  // the vector is cut.
  uLongf bound = compressBound(uLong(input.size()));
  std::vector<BYTE> packed(bound);
  ASSERT_EQ(compress(packed.data(), &bound, input.data(), uLong(input.size())), Z_OK);
  packed.resize(bound);
  EXPECT_EQ(Inflate(packed), input);
}

TEST(ZlibStreams, RefusesCorruptAndEmptyInput) {
  std::vector<BYTE> input = Sample(1000, 4);
  BYTE* packed = nullptr;
  UINT packed_length = 0;
  ASSERT_TRUE(CompressBuffer(input.data(), UINT(input.size()), &packed, &packed_length));
  std::vector<BYTE> stream(packed, packed + packed_length);
  delete[] packed;
  std::vector<BYTE> corrupt = stream;
  corrupt[0] = 0x00;  // not a zlib header
  EXPECT_TRUE(Inflate(corrupt).empty());
  BYTE* out = nullptr;
  UINT length = 0;
  // Empty input is a failure in both directions, not an empty result.
  EXPECT_FALSE(CompressBuffer(input.data(), 0, &out, &length));
  EXPECT_FALSE(UncompressBuffer(stream.data(), 0, &out, &length));
}

// Counts what the inflater hands out and keeps none of it.
class CountingWriter : public ISequentialStream {
 public:
  HRESULT Read(void*, ULONG, ULONG*) override { return E_ACCESSDENIED; }
  // Claims to have taken everything, so the inflater never stops because of the writer and only
  // the cap can end the run early.
  HRESULT Write(const void*, ULONG count, ULONG* written) override {
    bytes += count;
    if (written) *written = count;
    return S_OK;
  }
  uint64_t bytes = 0;
};

// Counts what the inflater takes in.
class CountingReader : public CMemReadStream {
 public:
  using CMemReadStream::CMemReadStream;
  HRESULT Read(void* buffer, ULONG count, ULONG* read) override {
    HRESULT result = CMemReadStream::Read(buffer, count, read);
    // Counts what the base class really delivered, which can be less than was asked for near the
    // end.
    if (read) bytes += *read;
    return result;
  }
  uint64_t bytes = 0;
};

TEST(ZlibStreams, InflatingStopsAtTheCapNotAtTheEndOfABomb) {
  const std::vector<BYTE> zeros(16u << 20, 0);
  BYTE* packed = nullptr;
  UINT packed_length = 0;
  ASSERT_TRUE(CompressBuffer(zeros.data(), UINT(zeros.size()), &packed, &packed_length));
  std::unique_ptr<BYTE[]> owned(packed);
  constexpr uint64_t kCap = 128 * 1024;
  struct Case {
    uint64_t cap;
    bool whole;
  };
  // The cap is inclusive: one byte below the full size fails, exactly the full size passes.
  for (const Case& c : {Case{kCap, false}, Case{zeros.size() - 1, false}, Case{zeros.size(), true}}) {
    CountingReader reader(packed, packed_length);
    CountingWriter writer;
    bool over = !c.whole;
    EXPECT_EQ(ZlibUncompressStream(&writer, &reader, c.cap, &over), c.whole) << c.cap;
    EXPECT_EQ(over, !c.whole) << c.cap;
    // A refused run may still have written something up to the cap, so its output has to be thrown
    // away by the caller.
    EXPECT_LE(writer.bytes, c.cap) << "written past the cap";
    if (c.whole) {
      EXPECT_EQ(writer.bytes, zeros.size());
    }
  }
  // At the small cap the rest of the stream is never even read.
  CountingReader reader(packed, packed_length);
  CountingWriter writer;
  // The flag for being over the cap is optional.
  EXPECT_FALSE(ZlibUncompressStream(&writer, &reader, kCap));
  EXPECT_LT(reader.bytes * 2, packed_length);
  // Broken data is refused, and not as over the cap.
  std::vector<BYTE> corrupt(packed, packed + packed_length);
  corrupt[0] = 0;
  CMemReadStream broken(corrupt.data(), UINT(corrupt.size()));
  // Starts as true so that the false expected below can only come from the call.
  bool over = true;
  EXPECT_FALSE(ZlibUncompressStream(&writer, &broken, kCap, &over));
  EXPECT_FALSE(over);
}

TEST(StreamAdapters, ReadAndWriteAsSequentialStreams) {
  const BYTE block[5] = {1, 2, 3, 4, 5};
  CMemReadStream reader(block, 5);
  BYTE out[8] = {};
  ULONG got = 0;
  EXPECT_EQ(reader.Read(out, 3, &got), S_OK);
  EXPECT_EQ(got, 3u);
  // Only 2 of the 8 bytes asked for are left, and a short read still succeeds. Once nothing
  // remains the result is S_FALSE, and the count pointer may be null.
  EXPECT_EQ(reader.Read(out, 8, &got), S_OK);
  EXPECT_EQ(got, 2u);
  // Each read fills from the start of the array, so the last two bytes, 4 and 5, are at 0 and 1.
  EXPECT_EQ(out[1], 5);
  EXPECT_EQ(reader.Read(out, 8, nullptr), S_FALSE);
  EXPECT_EQ(reader.Write(block, 1, &got), E_ACCESSDENIED);

  CByteArray array;
  CArrayWriteStream writer(&array);
  ULONG written = 0;
  EXPECT_EQ(writer.Write(block, 5, &written), S_OK);
  EXPECT_EQ(writer.Write(block, 2, &written), S_OK);
  // Writes append: 5 and 2 bytes make 7, and the last is the second byte of the block.
  EXPECT_EQ(array.GetSize(), 7);
  EXPECT_EQ(array[6], 2);
  EXPECT_EQ(writer.Read(out, 1, &got), E_ACCESSDENIED);
}
