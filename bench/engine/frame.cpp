// A frame of the table: 336 tile entities (54 x 77, half with a colour key,
// half with their own alpha) on a 1024 x 768 surface over a cached cloth.
// Figures to compare in one run:
//   MovingFrame / SurfaceMemcpy   (20 tiles move each frame; goal <= 3),
//     also measured in turn by MovingFrameAgainstMemcpy (its `ratio`)
//   IdleFrame / FullFrame         (nothing changed; goal < 0.01)
//   TileTransfer/alpha / PlainBlendLoop, TileTransfer/key / PlainKeyLoop (goal <= 2)
#include <benchmark/benchmark.h>
#include <time.h>

#include <cstring>
#include <vector>

#include "engine/kinds/image_entity.h"
#include "engine/render/render_surface.h"
#include "engine/transform/pixel_transform.h"
#include "../../tests/engine/support/headless_host.h"

namespace {

constexpr int32_t kWidth = 1024, kHeight = 768, kTileW = 54, kTileH = 77, kTiles = 336, kMoving = 20;

std::vector<uint32_t> TileWords(bool ownAlpha) {
  std::vector<uint32_t> words(size_t(kTileW) * kTileH);
  for (int y = 0; y < kTileH; ++y)
    for (int x = 0; x < kTileW; ++x) {
      const bool edge = x < 2 || y < 2 || x >= kTileW - 2 || y >= kTileH - 2;
      const uint32_t alpha = edge ? (ownAlpha ? 0x80u : 0u) : 0xFFu;
      words[size_t(y) * kTileW + x] = alpha << 24 | uint32_t(x * 4) << 16 | uint32_t(y * 3) << 8 | 0x40;
    }
  return words;
}

class Table {
 public:
  Table() {
    host.Attach(scene);
    host.InitScreen(kWidth, kHeight);
    host.Start();
    ResourceManager& resources = ResourceManager::GetInstance();
    const uint32_t cloth = resources.AddImage("bench_cloth", enginetest::SolidImage(kWidth, kHeight, 0xFF106020));
    const uint32_t keyed = resources.AddImage("bench_keyed", enginetest::ColourImage(kTileW, kTileH, TileWords(false), kImageTransparent));
    const uint32_t alpha = resources.AddImage("bench_alpha", enginetest::ColourImage(kTileW, kTileH, TileWords(true), kImageOwnAlpha));
    scene.Surface()->SetBackgroundImage(cloth, 0, 0, kWidth, kHeight, kBackgroundCached);
    // Rows of tiles that overlap as the table's walls and hands do.
    for (int i = 0; i < kTiles; ++i) {
      const int32_t x = 40 + (i % 24) * 40, y = 50 + (i / 24) * 50;
      auto* e = static_cast<ImageEntity*>(
          scene.Entities().CreateEntity(entity_type::kImage, 0, x, y, kTileW, kTileH, 0, 1 + i % 3, 1, 1.0));
      e->SetImage(i % 2 ? alpha : keyed, 0, 0, kTileW, kTileH, kNoColourKey);
      e->AttachToRenderer(scene.Surface(), 1);
      e->Commit();
      tiles.push_back(e);
    }
    Frame();
  }
  void Frame() {
    clock.Advance(30);
    scene.Tick();
    // The real view hands these to the window; the headless host would
    // keep them all and grow with every frame.
    host.invalidated.clear();
  }
  void Move(int step) {
    const int32_t d = step % 2 ? 7 : -7;
    for (int i = 0; i < kMoving; ++i) {
      Entity* e = tiles[size_t(i * (kTiles / kMoving))];
      e->MoveBy(d, d / 2);
      e->Commit();
    }
  }
  enginetest::FakeClock clock;
  enginetest::HeadlessHost host;
  GameBase scene;
  std::vector<Entity*> tiles;
};

void SurfaceMemcpy(benchmark::State& state) {
  std::vector<uint32_t> a(size_t(kWidth) * kHeight, 1), b(a.size());
  for (auto _ : state) {
    std::memcpy(b.data(), a.data(), a.size() * 4);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(SurfaceMemcpy);

void MovingFrame(benchmark::State& state) {
  Table table;
  int step = 0;
  for (auto _ : state) {
    table.Move(++step);
    table.Frame();
  }
}
BENCHMARK(MovingFrame);

// This thread's processor time: what the frame and the copy cost, not
// what other programs on the machine took meanwhile.
double ThreadNs() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return double(ts.tv_sec) * 1e9 + double(ts.tv_nsec);
}

// The moving frame and the surface's memcpy in turn, each timed on its own:
// apart, the two run seconds away from each other, and on a shared machine
// the load of those seconds, not the frame, decides their ratio.
void MovingFrameAgainstMemcpy(benchmark::State& state) {
  Table table;
  std::vector<uint32_t> a(size_t(kWidth) * kHeight, 1), b(a.size());
  double frameNs = 0, copyNs = 0;
  int step = 0;
  for (auto _ : state) {
    const double t0 = ThreadNs();
    std::memcpy(b.data(), a.data(), a.size() * 4);
    benchmark::ClobberMemory();
    const double t1 = ThreadNs();
    table.Move(++step);
    table.Frame();
    const double t2 = ThreadNs();
    copyNs += t1 - t0;
    frameNs += t2 - t1;
  }
  const double n = double(state.iterations());
  state.counters["frame_us"] = frameNs / n / 1000;
  state.counters["memcpy_us"] = copyNs / n / 1000;
  state.counters["ratio"] = copyNs > 0 ? frameNs / copyNs : 0;
}
BENCHMARK(MovingFrameAgainstMemcpy);

void FullFrame(benchmark::State& state) {
  Table table;
  for (auto _ : state) {
    table.scene.Surface()->InvalidateAll();
    table.Frame();
  }
}
BENCHMARK(FullFrame);

void IdleFrame(benchmark::State& state) {
  Table table;
  for (auto _ : state) table.Frame();
}
BENCHMARK(IdleFrame);

// One tile drawn by the engine's transfer route (0 key, 1 alpha) ...
void TileTransfer(benchmark::State& state) {
  const bool alpha = state.range(0) == 1;
  const ImageRecord image = enginetest::ColourImage(kTileW, kTileH, TileWords(alpha), alpha ? kImageOwnAlpha : kImageTransparent);
  std::vector<uint32_t> frame(size_t(kWidth) * kHeight, 0xFF204060);
  PixelTarget target{frame.data(), kWidth, kHeight, 4, kNoColourKey};
  EntityGeometry g;
  g.x = 500;
  g.y = 400;
  g.width = kTileW;
  g.height = kTileH;
  for (auto _ : state) {
    PixelTransform(target, g, image, 0, 0, kTileW, kTileH, 1.0, kNoColourKey);
    benchmark::ClobberMemory();
  }
  state.SetLabel(alpha ? "alpha" : "key");
}
BENCHMARK(TileTransfer)->Arg(0)->Arg(1);

// ... and by plain loops written here: the per-pixel rule and nothing else.
void PlainBlendLoop(benchmark::State& state) {
  const std::vector<uint32_t> tile = TileWords(true);
  std::vector<uint32_t> frame(size_t(kWidth) * kHeight, 0xFF204060);
  for (auto _ : state) {
    for (int y = 0; y < kTileH; ++y) {
      uint32_t* dst = frame.data() + size_t(400 - 39 + y) * kWidth + (500 - 27);
      const uint32_t* src = tile.data() + size_t(y) * kTileW;
      for (int x = 0; x < kTileW; ++x) {
        const uint32_t s = src[x], a = s >> 24;
        if (!a) continue;
        const uint32_t d = dst[x];
        uint32_t out = 0xFF000000u;
        for (int shift = 0; shift < 24; shift += 8)
          out |= (((((s >> shift) & 255) * a + ((d >> shift) & 255) * (255 - a)) >> 8) & 255) << shift;
        dst[x] = out;
      }
    }
    benchmark::ClobberMemory();
  }
}
BENCHMARK(PlainBlendLoop);

void PlainKeyLoop(benchmark::State& state) {
  const std::vector<uint32_t> tile = TileWords(false);
  std::vector<uint32_t> frame(size_t(kWidth) * kHeight, 0xFF204060);
  for (auto _ : state) {
    for (int y = 0; y < kTileH; ++y) {
      uint32_t* dst = frame.data() + size_t(400 - 39 + y) * kWidth + (500 - 27);
      const uint32_t* src = tile.data() + size_t(y) * kTileW;
      for (int x = 0; x < kTileW; ++x)
        if (src[x] >> 24) dst[x] = src[x];
    }
    benchmark::ClobberMemory();
  }
}
BENCHMARK(PlainKeyLoop);

}  // namespace

BENCHMARK_MAIN();
