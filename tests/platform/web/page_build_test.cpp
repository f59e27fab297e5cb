#include <gtest/gtest.h>
#include <malloc.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "platform/web/page_document.h"
#include "tests/platform/web/layout_pages.h"

namespace {

constexpr int kPaneWidth = 240;
constexpr int kPaneHeight = 300;
constexpr char kUrl[] = "http://127.0.0.1/article.htm";

// The system's clocks, counting the budget's looks at them, which asks
// the build to stop at its look `stop_at` (never at 0).
class CountingClocks final : public web::LayoutClocks {
 public:
  CountingClocks(std::atomic<bool>& stop, int stop_at) : stop_(stop), stop_at_(stop_at) {}
  uint64_t WallNs() const override {
    if (++looks_ == stop_at_) stop_ = true;
    return web::SystemLayoutClocks().WallNs();
  }
  uint64_t ThreadNs() const override { return web::SystemLayoutClocks().ThreadNs(); }
  int Looks() const { return looks_; }

 private:
  std::atomic<bool>& stop_;
  const int stop_at_;
  mutable int looks_ = 0;
};

// What the process holds on the heap (the sanitizers' allocators say
// nothing here: their leak check at exit looks instead).
long HeldBytes() { return long(mallinfo2().uordblks); }
// What the heap's own bookkeeping and the fonts' caches may move by from
// one build to the next; a page's parse tree alone is megabytes.
constexpr long kHeapNoiseBytes = 16 * 1024;

// A build is stopped at moments through all of it: while the text is
// parsed, while litehtml makes the elements from the tree, while their
// style is matched and while the page is laid out. Each ends with nothing
// of the page left on the heap.
TEST(PageBuild, StoppedAtAnyMomentLeavesNothingBehind) {
  const std::string article = layout_pages::ArticleOf(layout_pages::kLongArticleBytes);
  // The budget's limits are far off: only the stop ends a build early.
  const web::LayoutLimits limits{.max_work = UINT64_MAX / 8, .max_cpu_ms = UINT32_MAX / 8, .build_factor = 1,
                                 .max_build_ms = UINT32_MAX / 8};
  // Each build on a thread of its own, whose allocator's cache goes back
  // to the heap when it ends.
  auto build = [&](int stop_at, int* looks) {
    bool built = false;
    std::thread([&] {
      std::atomic<bool> stop{false};
      CountingClocks clocks(stop, stop_at);
      std::string reason;
      built = web::PageDocument::Build(article, kUrl, {}, kPaneWidth, kPaneHeight, limits, &reason, &stop,
                                       clocks) != nullptr;
      *looks = clocks.Looks();
    }).join();
    return built;
  };
  // Whatever is made once for any page, or for the first call abandoned,
  // is made first.
  int all_looks = 0, looks = 0;
  ASSERT_TRUE(build(0, &all_looks));
  ASSERT_FALSE(build(all_looks / 2, &looks));
  std::vector<int> moments;
  for (int at = 1; at < 64; at *= 2) moments.push_back(at);
  for (int part = 1; part < 16; ++part) moments.push_back(all_looks * part / 16);
  for (int at : moments) {
    const long before = HeldBytes();
    EXPECT_FALSE(build(at, &looks)) << "stopped at look " << at << " of " << all_looks;
    EXPECT_LT(HeldBytes() - before, kHeapNoiseBytes) << "stopped at look " << at << " of " << all_looks;
  }
}

}  // namespace
