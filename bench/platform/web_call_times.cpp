// Where the time of one pointer call into a long article goes, call by
// call: what a busy machine does to the budget's view of it. For each call
// it records the thread's own time and the wall's, the thread's wait for a
// processor (/proc/thread-self/schedstat), its context switches and minor
// page faults (getrusage), its time as the scheduler's ticks sample it, and
// the stalls inside the call: the longest gap, and the sum of the gaps over
// kStallNs, between two of the budget's looks at its clock, which come
// every microsecond or two of work. A call held off the processor by the
// machine's own scheduler shows the stall as a wait and not in the
// thread's time; one held off by the host (which reports no steal here)
// shows it in the thread's time, with no wait and no switch, but not in
// its ticks, which do not come while the host holds the processor.
//
// Counters: the calls' thread and wall time at the median, the 99.9th
// centile and the most; "refused" (the share of calls the budget refused);
// "over50" the calls whose thread time passed 50 ms, and for them the
// stalls, the wait, the ticks and the involuntary switches summed.
// --calls_csv=FILE writes every call: thread, wall, run, wait, stalled and
// longest stall (ns), voluntary and involuntary switches, minor faults,
// refused (0 or 1), ticks (ns), time slices.
//
// BM_BrowserPointer moves the pointer over the same article through the
// browser, as the pane does: "built_again" counts the calls whose page was
// built again after its time stopped them, "refused" the pages given up
// for good (the article is then loaded anew). Every run's sum of calls
// goes to stderr, where the browser logs each page built again or refused.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/web/html_browser.h"
#include "platform/web/page_document.h"
#include "tests/platform/web/layout_pages.h"

namespace {

constexpr int kPaneWidth = 240;
constexpr int kPaneHeight = 400;
constexpr char kUrl[] = "http://127.0.0.1/advert.htm";
constexpr uint64_t kNsPerMs = 1000000;
// A gap between two looks at the clock longer than this is a stall: the
// work between two looks takes microseconds.
constexpr uint64_t kStallNs = 500000;
constexpr uint64_t kLongCallNs = 50 * kNsPerMs;
// The calling thread's user and system time, counted in the scheduler's
// ticks (the kernel's per-thread CPUCLOCK_PROF clock).
const clockid_t kThreadTicks = clockid_t((~0u << 3) | 4);

uint64_t Now(clockid_t clock) {
  timespec now{};
  clock_gettime(clock, &now);
  return uint64_t(now.tv_sec) * 1000000000u + uint64_t(now.tv_nsec);
}

// The system's clocks, watched: the gaps between the budget's looks.
class WatchedClocks final : public web::LayoutClocks {
 public:
  uint64_t WallNs() const override {
    const uint64_t fine = Now(CLOCK_MONOTONIC);
    if (last_ != 0 && fine - last_ > kStallNs) {
      stalled_ += fine - last_;
      longest_ = std::max(longest_, fine - last_);
    }
    last_ = fine;
    return Now(CLOCK_MONOTONIC_COARSE);
  }
  uint64_t ThreadNs() const override { return Now(CLOCK_THREAD_CPUTIME_ID); }
  void Reset() const { last_ = stalled_ = longest_ = 0; }
  uint64_t Stalled() const { return stalled_; }
  uint64_t Longest() const { return longest_; }

 private:
  mutable uint64_t last_ = 0;
  mutable uint64_t stalled_ = 0;
  mutable uint64_t longest_ = 0;
};

struct Sched {
  uint64_t run_ns = 0, wait_ns = 0, slices = 0;
  long voluntary = 0, involuntary = 0, minor_faults = 0;
};

Sched ReadSched() {
  Sched s;
  if (FILE* file = std::fopen("/proc/thread-self/schedstat", "r")) {
    if (std::fscanf(file, "%lu %lu %lu", &s.run_ns, &s.wait_ns, &s.slices) != 3) s = {};
    std::fclose(file);
  }
  rusage usage{};
  getrusage(RUSAGE_THREAD, &usage);
  s.voluntary = usage.ru_nvcsw;
  s.involuntary = usage.ru_nivcsw;
  s.minor_faults = usage.ru_minflt;
  return s;
}

struct CallTimes {
  uint64_t thread_ns, wall_ns, run_ns, wait_ns, stalled_ns, longest_ns;
  long voluntary, involuntary, minor_faults;
  bool refused;
  uint64_t ticks_ns, slices;
};

std::string g_csv;

double Centile(std::vector<uint64_t> values, double share) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return double(values[std::min(values.size() - 1, size_t(share * double(values.size())))]) / kNsPerMs;
}

void PointerCallTimes(benchmark::State& state, const std::string& html) {
  const WatchedClocks clocks;
  std::string reason;
  auto build = [&] {
    return web::PageDocument::Build(html, kUrl, {}, kPaneWidth, kPaneHeight, web::LayoutLimits{}, &reason, nullptr,
                                    clocks);
  };
  auto page = build();
  std::vector<CallTimes> calls;
  // Each call is written as it ends: a run cut short keeps what it had.
  std::ofstream out;
  if (!g_csv.empty()) out.open(g_csv, std::ios::app);
  int turn = 0;
  for (auto _ : state) {
    if (!page) {
      state.SkipWithError(("refused before the call: " + reason).c_str());
      break;
    }
    ++turn;
    bool changed = false;
    const Sched before = ReadSched();
    clocks.Reset();
    const uint64_t ticks0 = Now(kThreadTicks);
    const uint64_t thread0 = Now(CLOCK_THREAD_CPUTIME_ID), wall0 = Now(CLOCK_MONOTONIC);
    const bool ok = page->MouseOver(turn % 2 ? 20 : kPaneWidth - 4, turn % 2 ? 20 : kPaneHeight - 4, 0, 0, &changed,
                                    &reason);
    const uint64_t thread1 = Now(CLOCK_THREAD_CPUTIME_ID), wall1 = Now(CLOCK_MONOTONIC);
    const uint64_t ticks1 = Now(kThreadTicks);
    const Sched after = ReadSched();
    calls.push_back({thread1 - thread0, wall1 - wall0, after.run_ns - before.run_ns, after.wait_ns - before.wait_ns,
                     clocks.Stalled(), clocks.Longest(), after.voluntary - before.voluntary,
                     after.involuntary - before.involuntary, after.minor_faults - before.minor_faults, !ok,
                     ticks1 - ticks0, after.slices - before.slices});
    if (out.is_open()) {
      const CallTimes& c = calls.back();
      out << c.thread_ns << ',' << c.wall_ns << ',' << c.run_ns << ',' << c.wait_ns << ',' << c.stalled_ns << ','
          << c.longest_ns << ',' << c.voluntary << ',' << c.involuntary << ',' << c.minor_faults << ',' << c.refused
          << ',' << c.ticks_ns << ',' << c.slices << std::endl;
    }
    if (!ok) {
      state.PauseTiming();
      std::fprintf(stderr, "refused: %s\n", reason.c_str());
      page = build();
      state.ResumeTiming();
    }
  }
  std::vector<uint64_t> thread, wall;
  double refused = 0, long_calls = 0, long_stalled = 0, long_wait = 0, long_ticks = 0, long_involuntary = 0,
         long_faults = 0;
  for (const CallTimes& call : calls) {
    thread.push_back(call.thread_ns);
    wall.push_back(call.wall_ns);
    refused += call.refused;
    if (call.thread_ns <= kLongCallNs) continue;
    ++long_calls;
    long_stalled += double(call.stalled_ns) / kNsPerMs;
    long_wait += double(call.wait_ns) / kNsPerMs;
    long_ticks += double(call.ticks_ns) / kNsPerMs;
    long_involuntary += double(call.involuntary);
    long_faults += double(call.minor_faults);
  }
  state.counters["calls"] = double(calls.size());
  state.counters["thread_p50"] = Centile(thread, 0.5);
  state.counters["thread_p999"] = Centile(thread, 0.999);
  state.counters["thread_max"] = Centile(thread, 1);
  state.counters["wall_p50"] = Centile(wall, 0.5);
  state.counters["wall_max"] = Centile(wall, 1);
  state.counters["refused"] = refused;
  state.counters["over50"] = long_calls;
  state.counters["over50_stall_ms"] = long_stalled;
  state.counters["over50_wait_ms"] = long_wait;
  state.counters["over50_ticks_ms"] = long_ticks;
  state.counters["over50_invol"] = long_involuntary;
  state.counters["over50_faults"] = long_faults;
}

// Runs what the browser's workers post when asked to.
class PumpedHost final : public web::BrowserHost {
 public:
  bool BeforeNavigate(const web::Navigation&) override { return false; }
  void DocumentComplete(const std::string&) override {}
  void NavigateError(const std::string&, const std::string&) override {}
  void Invalidate() override {}
  void Post(std::function<void()> task) override {
    std::lock_guard<std::mutex> lock(mutex_);
    tasks_.push_back(std::move(task));
    posted_.notify_all();
  }
  // Runs the tasks posted until `done` holds.
  template <class Done>
  void RunUntil(Done done) {
    while (!done()) {
      std::function<void()> task;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        posted_.wait(lock, [&] { return !tasks_.empty(); });
        task = std::move(tasks_.front());
        tasks_.pop_front();
      }
      task();
    }
  }

 private:
  std::mutex mutex_;
  std::condition_variable posted_;
  std::deque<std::function<void()>> tasks_;
};

void BrowserPointer(benchmark::State& state, const std::string& html) {
  PumpedHost host;
  web::HtmlBrowser browser(host);
  browser.Resize(kPaneWidth, kPaneHeight);
  browser.LoadHtml(html, kUrl);
  double calls = 0, built_again = 0, refused = 0;
  int turn = 0;
  for (auto _ : state) {
    ++turn;
    ++calls;
    browser.MouseMove(turn % 2 ? 20 : kPaneWidth - 4, turn % 2 ? 20 : kPaneHeight - 4);
    if (browser.ContentHeight() > 0) continue;
    state.PauseTiming();
    if (browser.Notice().empty()) {
      ++built_again;
      host.RunUntil([&] { return browser.ContentHeight() > 0 || !browser.Notice().empty(); });
    }
    if (!browser.Notice().empty()) {
      ++refused;
      browser.LoadHtml(html, kUrl);
    }
    state.ResumeTiming();
  }
  std::fprintf(stderr, "browser pointer calls: %.0f, built again %.0f, refused %.0f\n", calls, built_again, refused);
  state.counters["calls"] = calls;
  state.counters["built_again"] = built_again;
  state.counters["refused"] = refused;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string flag = "--calls_csv=";
  std::vector<char*> args;
  for (int i = 0; i < argc; ++i) {
    if (std::string(argv[i]).starts_with(flag)) {
      g_csv = argv[i] + flag.size();
    } else {
      args.push_back(argv[i]);
    }
  }
  int count = int(args.size());
  for (const layout_pages::Page& page : layout_pages::Ordinary()) {
    if (page.id != std::string("LongArticle")) continue;
    benchmark::RegisterBenchmark("BM_PointerCallTimes/LongArticle",
                                 [html = page.html](benchmark::State& state) { PointerCallTimes(state, html); })
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_BrowserPointer/LongArticle",
                                 [html = page.html](benchmark::State& state) { BrowserPointer(state, html); })
        ->Unit(benchmark::kMillisecond);
  }
  benchmark::Initialize(&count, args.data());
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
