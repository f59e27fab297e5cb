// What text costs: a font no one asked for before, drawing its first
// characters (a chat line whose words switch size, weight and slant asks
// for one at every switch), a font of a face name no machine has (a peer
// may write a new one in every run of a chat line), and a font in use
// drawing a line of text. Run beside another build's copy of this file for
// a ratio:
//   build/bench/platform/bench_platform_fonts
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>

#include "bench/platform/memory_dc.h"
#include "platform/gdi/gdi.h"

namespace {

// Sizes, weights and slants in turn: 256 fonts, more than are kept, so
// every one is new when it comes round again.
HFONT FontNumber(int k) {
  return CreateFont(-(8 + k % 64), 0, 0, 0, (k / 64) % 2 ? FW_BOLD : FW_NORMAL, (k / 128) % 2, 0, 0, GB2312_CHARSET,
                    0, 0, 0, 0, "宋体");
}

void BM_NewFontDrawsTwoCharacters(benchmark::State& state) {
  MemoryDc target(200, 100);
  SetBkMode(target.dc, TRANSPARENT);
  int k = 0;
  for (auto _ : state) {
    HFONT font = FontNumber(k++ % 256);
    HGDIOBJ old = SelectObject(target.dc, font);
    TextOut(target.dc, 0, 0, "中A", 3);
    SelectObject(target.dc, old);
    DeleteObject(font);
  }
  state.SetItemsProcessed(state.iterations());
}

// Measures one character as the chat does, in a font of a name nobody has.
void BM_UnknownFaceName(benchmark::State& state) {
  MemoryDc target(200, 100);
  int k = 0;
  for (auto _ : state) {
    char name[LF_FACESIZE];
    std::snprintf(name, sizeof name, "Nobody Has %d", k++);
    HFONT font = CreateFont(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, GB2312_CHARSET, 0, 0, 0, 0, name);
    HGDIOBJ old = SelectObject(target.dc, font);
    SIZE size{};
    GetTextExtentPoint32(target.dc, "中", 2, &size);
    benchmark::DoNotOptimize(size);
    SelectObject(target.dc, old);
    DeleteObject(font);
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_FontInUseDrawsALine(benchmark::State& state) {
  MemoryDc target(600, 40);
  SetBkMode(target.dc, TRANSPARENT);
  HFONT font = FontNumber(8);
  HGDIOBJ old = SelectObject(target.dc, font);
  const char* line = "东风碰了三万，南家吃了五条 Player1: ok!";
  const int length = int(std::strlen(line));
  for (auto _ : state) TextOut(target.dc, 0, 0, line, length);
  SelectObject(target.dc, old);
  DeleteObject(font);
  state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_NewFontDrawsTwoCharacters);
BENCHMARK(BM_UnknownFaceName)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FontInUseDrawsALine);

}  // namespace

BENCHMARK_MAIN();
