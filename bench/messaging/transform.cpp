// Throughput of the message transform for a 1 MB message: the whole sending
// side (image, transform, pieces) and the whole receiving side (join,
// transform, record), with the game channel's cipher and with compression.
#include <benchmark/benchmark.h>

#include <vector>

#include "messaging/message_codec.h"
#include "messaging/transform_flags.h"

namespace {

// Both benchmarks start from the same 1 MB record built by FillRecord and take the cipher and
// compression flags from their two arguments. Encode packs that record in each iteration; Decode
// packs it once before timing starts and then unpacks the same buffer over and over.
const BYTE kKey[16] = {0x51, 0x6f, 0x72, 0x76, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
constexpr size_t kMessageBytes = 1 << 20;

void FillRecord(OzlMsgRecord& record) {
  std::vector<BYTE> body(kMessageBytes);
  // The i >> 7 term keeps the body from simply repeating every 256 bytes. At i = 128, 16768 ^ 1
  // gives 16769, whose low byte is 129, where the product alone would give 128.
  for (size_t i = 0; i < body.size(); ++i) body[i] = BYTE((i * 131) ^ (i >> 7));
  record.SetCode(221170);
  record.SetBody(body.data(), LONG(body.size()));
}

void Encode(benchmark::State& state) {
  OzlMsgRecord record;
  FillRecord(record);
  OzlTransformSettings settings{kKey, 128, DWORD(state.range(0)), DWORD(state.range(1))};
  COzlBuffer pieces;
  for (auto _ : state) {
    if (!OzlPackMessage(record, settings, 4000, pieces)) state.SkipWithError("encode failed");
    benchmark::DoNotOptimize(pieces.GetAt(0));
  }
  // The rate counts the plain body, not the packed bytes, so runs with and without compression
  // compare directly.
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kMessageBytes));
}

void Decode(benchmark::State& state) {
  OzlMsgRecord record;
  FillRecord(record);
  OzlTransformSettings settings{kKey, 128, DWORD(state.range(0)), DWORD(state.range(1))};
  COzlBuffer pieces;
  OzlPackMessage(record, settings, 4000, pieces);
  // A reassembly buffer: context, then the piece stream.
  std::vector<BYTE> reassembled(OZL_CONTEXT_SIZE);
  reassembled.insert(reassembled.end(), pieces.View().begin(), pieces.View().end());
  for (auto _ : state) {
    // The pointers start empty each time, so making and freeing the results is part of the
    // measured time.
    std::unique_ptr<OzlMsgContext> context;
    std::unique_ptr<OzlMsgRecord> out;
    if (!OzlUnpackMessage(reassembled.data(), UINT(reassembled.size()), context, out, kKey, 128,
                          settings.cipherFlags, settings.compressFlags, 4000))
      state.SkipWithError("decode failed");
    benchmark::DoNotOptimize(out.get());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kMessageBytes));
}

}  // namespace

BENCHMARK(Encode)->ArgNames({"cipher", "zlib"})->Args({OZL_CIPHER_AES, 0})->Args({OZL_CIPHER_AES, OZL_COMPRESS_ZLIB})->Unit(benchmark::kMillisecond);
BENCHMARK(Decode)->ArgNames({"cipher", "zlib"})->Args({OZL_CIPHER_AES, 0})->Args({OZL_CIPHER_AES, OZL_COMPRESS_ZLIB})->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
