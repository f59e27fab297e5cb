// The operation pane's buttons by the pane's width: close always, then
// settings, then rules; the spare button only where all four fit. A button
// that does not fit stands 10 pixels past the right edge.
#include <gtest/gtest.h>

#include "game/frame/operate_view.h"

namespace {

TEST(OperateLayout, ButtonsByPaneWidth) {
  struct Case {
    int cx;
    COperateView::Placement at;
  };
  const Case cases[] = {
      {0, {0, 10, 10, 10}},
      {47, {0, 57, 57, 57}},
      {48, {0, 58, 58, 58}},
      {95, {23, 105, 105, 105}},
      {96, {48, 0, 106, 106}},
      {100, {50, 1, 110, 110}},  // settings at 1, close at 50
      {143, {78, 15, 153, 153}},
      {144, {96, 48, 0, 154}},
      {191, {129, 70, 11, 201}},
      {192, {144, 48, 0, 96}},
      {252, {192, 72, 12, 132}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cx);
    const COperateView::Placement at = COperateView::PlaceButtons(c.cx);
    EXPECT_EQ(at.close, c.at.close);
    EXPECT_EQ(at.settings, c.at.settings);
    EXPECT_EQ(at.rules, c.at.rules);
    EXPECT_EQ(at.spare, c.at.spare);
  }
}

}  // namespace
