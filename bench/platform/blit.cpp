// Full-screen transfers between 32-bit memory DCs, each reported also as a
// multiple of a memcpy of the same bytes measured in the same run
// ("x_memcpy"): BitBlt should stay within 1.5x, a HALFTONE stretch of
// 1024 x 768 to 1280 x 960 within 10x.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <vector>

#include "bench/platform/memory_dc.h"
#include "platform/gdi/gdi.h"

namespace {

constexpr int kW = 1024, kH = 768;

// <chrono> cannot be built with GBK literals, so the clock is read directly.
double NowNanos() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return double(ts.tv_sec) * 1e9 + double(ts.tv_nsec);
}

// Median time of one memcpy of a full 1024 x 768 x 32-bit frame.
double MemcpyNanos() {
  static const double nanos = [] {
    std::vector<uint32_t> a(size_t(kW) * kH, 0x123456), b(a.size());
    std::vector<double> runs;
    for (int i = 0; i < 41; ++i) {
      double t0 = NowNanos();
      std::memcpy(b.data(), a.data(), a.size() * 4);
      benchmark::DoNotOptimize(b.data());
      benchmark::ClobberMemory();
      runs.push_back(NowNanos() - t0);
    }
    std::nth_element(runs.begin(), runs.begin() + 20, runs.end());
    return runs[20];
  }();
  return nanos;
}

template <typename F>
void Timed(benchmark::State& state, F&& body) {
  double total = 0;
  for (auto _ : state) {
    double t0 = NowNanos();
    body();
    benchmark::ClobberMemory();
    total += NowNanos() - t0;
  }
  double per = total / double(state.iterations());
  state.counters["x_memcpy"] = per / MemcpyNanos();
  state.SetBytesProcessed(int64_t(state.iterations()) * kW * kH * 4);
}

void BM_Memcpy(benchmark::State& state) {
  std::vector<uint32_t> a(size_t(kW) * kH, 0x123456), b(a.size());
  Timed(state, [&] {
    std::memcpy(b.data(), a.data(), a.size() * 4);
    benchmark::DoNotOptimize(b.data());
  });
}
BENCHMARK(BM_Memcpy)->Unit(benchmark::kMicrosecond);

void BM_BitBlt(benchmark::State& state) {
  MemoryDc src(kW, kH), dst(kW, kH);
  PatBlt(src.dc, 0, 0, kW, kH, WHITENESS);
  Timed(state, [&] { BitBlt(dst.dc, 0, 0, kW, kH, src.dc, 0, 0, SRCCOPY); });
}
BENCHMARK(BM_BitBlt)->Unit(benchmark::kMicrosecond);

void BM_StretchBltHalftone(benchmark::State& state) {
  MemoryDc src(kW, kH), dst(1280, 960);
  HBRUSH brush = CreateSolidBrush(RGB(30, 120, 200));
  RECT half{0, 0, kW / 2, kH};
  FillRect(src.dc, &half, brush);
  SetStretchBltMode(dst.dc, HALFTONE);
  Timed(state, [&] { StretchBlt(dst.dc, 0, 0, 1280, 960, src.dc, 0, 0, kW, kH, SRCCOPY); });
  DeleteObject(brush);
}
BENCHMARK(BM_StretchBltHalftone)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
