// A program that draws its table with GDI (view type 1) gets the GDI table
// view in the main window's table pane, bound to the program's scene and
// seat painter, and the pane shows the GDI table rather than the engine's.
#include <gtest/gtest.h>

#include "mjtable/scene/gdi_table_view.h"
#include "tests/mjtable/support/fake_mj_app.h"
#include "tests/mjtable/panes/frame_fixture.h"

namespace mj_test {
namespace {

// The GDI scene is the program's table scene: its link says type 1.
using GdiLinkScene = CMJGdiScene;

class GdiPane : public FrameScreen {
 protected:
  void SetUp() override {
    FrameScreen::SetUp();
    gdi.SetApp(&app);
    app.scene = &gdi;
    with_scene = false;  // the fixture's engine scene stays out
  }
  GdiLinkScene gdi;
};

TEST_F(GdiPane, TheTablePaneIsTheGdiViewBoundToTheScene) {
  Open({1024, 768});
  auto* view = dynamic_cast<CMJGameTableView*>(frame->GetTablePane());
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->GetScene(), &gdi);
  EXPECT_EQ(dynamic_cast<CMJGameTableView2*>(frame->GetTablePane()), nullptr);

  // The pane is painted in the table colour, not left black by an engine
  // that was never attached.
  view->Invalidate();
  afx_test::Pump();
  Shot shot;
  ASSERT_TRUE(shot.Load(Save("frame_gdi_1024x768.png")));
  const RECT pane = PaneRect(view);
  const RECT middle{pane.left + 40, pane.top + 40, pane.right - 40, pane.top + 120};
  EXPECT_GT(shot.Share(middle, [](Rgb c) { return c.g > c.r && c.g > c.b && c.g > 40; }), 0.9);
}

}  // namespace
}  // namespace mj_test
