// Decode speed of .pps and PNG, and the transforms, in megapixels per second
// (the "items_per_second" column counts pixels).
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/image/image_decode.h"
#include "engine/image/pps_reader.h"
#include "engine/transform/pixel_transform.h"
#include "../../tests/engine/support/image_writers.h"
#include "../../tests/engine/support/pps_writer.h"

namespace {

constexpr int kSide = 256;

// Yields kSide x kSide pixels of four bytes each, alternating 64 constant pixels with 64 varying
// ones, so every row holds two stretches of each kind. Pixel 0 gives 10, 20, 0, 255; pixel 64
// gives 64, 8, 0, 192, since 64 * 7 = 448 wraps to a byte.
std::vector<uint8_t> Pixels() {
  std::vector<uint8_t> p;
  for (int i = 0; i < kSide * kSide; ++i) {
    const bool run = (i / 64) % 2 == 0;
    p.insert(p.end(), {uint8_t(run ? 10 : i), uint8_t(run ? 20 : i >> 3), uint8_t(i >> 8), uint8_t(run ? 255 : i * 7)});
  }
  return p;
}

void PpsDecode(benchmark::State& state) {
  ppsfixture::Image image;
  image.encoding = uint8_t(state.range(0));
  image.width = image.height = kSide;
  image.flags = 1 | 8;
  image.frames.push_back({Pixels(), 4, 0});
  // Encoded once before the loop, so only the parsing is timed.
  const auto bytes = ppsfixture::Encode(image);
  for (auto _ : state) {
    // A fresh record each pass keeps buffers from carrying over into the next decode.
    ImageRecord record;
    std::string name;
    benchmark::DoNotOptimize(ParsePpsHeader(bytes, record, name));
  }
  state.SetItemsProcessed(state.iterations() * kSide * kSide);
}
BENCHMARK(PpsDecode)->Arg(3)->Arg(4)->Arg(5);

void PngDecode(benchmark::State& state) {
  std::vector<uint8_t> rgba = Pixels();
  const auto bytes = imagefixture::PngRgba(kSide, kSide, rgba);
  for (auto _ : state) {
    ImageRecord record;
    benchmark::DoNotOptimize(DecodeImageBytes(bytes, ".png", record));
  }
  state.SetItemsProcessed(state.iterations() * kSide * kSide);
}
BENCHMARK(PngDecode);

// Routes: 0 plain copy, 1 key transfer at 0.5, 2 alpha transfer, 3 nearest
// rotation, 4 smooth rotation, 5 scaled x1.5, 6 paletted 1-byte.
void Transform(benchmark::State& state) {
  const int route = int(state.range(0));
  ImageRecord image;
  image.width = image.height = kSide;
  image.frameCount = 1;
  image.pixels = Pixels();
  image.flags = route == 2 || route == 4 ? kImageOwnAlpha : 0;
  if (route == 6) {
    // Keeps the first 65536 of the 262144 bytes, one palette index per pixel.
    image.pixels.resize(kSide * kSide);
    image.flags = kImageOwnPalette | kImageTransparent;
    image.ownPalette.assign(768, 100);
    // Points into ownPalette's storage, so it must be set after assign, and ownPalette must not be
    // resized afterwards.
    image.palette = image.ownPalette.data();
    image.paletteCount = 256;
    // One past the largest one-byte index, so no pixel can equal the key.
    image.colourKey = 256;
  }
  std::vector<uint32_t> frame(1024 * 768, 0xFF000000);
  PixelTarget target{frame.data(), 1024, 768, 4, 0};
  EntityGeometry g;
  g.x = 512;
  g.y = 384;
  // Route 5 draws 256 * 3 / 2 = 384 pixels a side, which still fits the 768-high target around its
  // centre.
  g.width = g.height = route == 5 ? kSide * 3 / 2 : kSide;
  g.angle = route == 3 || route == 4 ? 30 : 0;
  g.flags = route == 4 ? kGeometrySmooth : 0;
  const double factor = route == 1 ? 0.5 : 1.0;
  for (auto _ : state) {
    PixelTransform(target, g, image, 0, 0, kSide, kSide, factor, 0x00FF00FF);
    benchmark::ClobberMemory();
  }
  // Counts destination pixels: 384 * 384 = 147456 a pass for route 5, 65536 for the others,
  // rotated or not.
  state.SetItemsProcessed(state.iterations() * int64_t(g.width) * g.height);
}
BENCHMARK(Transform)->DenseRange(0, 6);

}  // namespace

BENCHMARK_MAIN();
