// Drawing a page costs its budget what its boxes cover within the view:
// a box 10^9 pixels tall costs what a box as tall as the view costs, and
// one below the view costs what a box with nothing to paint costs.
#include <gtest/gtest.h>

#include <string>

#include "platform/web/page_document.h"
#include "support/pictures.h"

namespace {

constexpr int kPaneWidth = 240;
constexpr int kPaneHeight = 400;
constexpr char kUrl[] = "http://127.0.0.1/advert.htm";
// Pixels a unit of the budget pays for when a box is filled.
constexpr uint64_t kPixelsPerUnit = 16;
constexpr uint64_t kPaneUnits = uint64_t(kPaneWidth) * kPaneHeight / kPixelsPerUnit;
// What the same page's other steps may differ by between two of the cases.
constexpr uint64_t kSlackUnits = 200;
constexpr COLORREF kGreen = RGB(0, 255, 0);

std::string Box(const std::string& style) {
  return "<html><body style='margin:0'><div style='" + style + "'>x</div></body></html>";
}

// The work of drawing `html` once into a view of the pane's size.
uint64_t DrawWork(const std::string& html, Canvas& canvas) {
  std::string reason;
  auto page = web::PageDocument::Build(html, kUrl, {}, kPaneWidth, kPaneHeight, web::LayoutLimits{}, &reason);
  EXPECT_NE(page, nullptr) << reason;
  if (!page) return 0;
  EXPECT_TRUE(page->Draw(canvas.dc(), 0, &reason)) << reason;
  return page->LastWork();
}

TEST(PageDrawCost, ABoxCostsWhatItCoversWithinTheView) {
  Canvas bare(kPaneWidth, kPaneHeight), tall(kPaneWidth, kPaneHeight), huge(kPaneWidth, kPaneHeight),
      below(kPaneWidth, kPaneHeight);
  const uint64_t unpainted = DrawWork(Box("height:400px"), bare);
  const uint64_t as_tall = DrawWork(Box("height:400px;background:#0f0"), tall);
  const uint64_t far_taller = DrawWork(Box("height:1000000000px;background:#0f0"), huge);
  const uint64_t out_of_view = DrawWork(Box("margin-top:100000px;height:1000000000px;background:#0f0"), below);

  EXPECT_GE(as_tall, unpainted + kPaneUnits);
  EXPECT_LE(far_taller, as_tall + kSlackUnits);
  EXPECT_LE(out_of_view, unpainted + kSlackUnits);
  // Painted where it shows, and only there.
  const RECT pane{0, 0, kPaneWidth, kPaneHeight};
  EXPECT_GT(huge.Count(pane, kGreen), kPaneWidth * kPaneHeight * 9 / 10);
  EXPECT_EQ(huge.Count(pane, kGreen), tall.Count(pane, kGreen));
  EXPECT_EQ(below.Count(pane, kGreen), 0);
}

}  // namespace
