/*
 * Checks the plane geometry helpers and how an entity passes moves, sizes, turns and visibility on
 * to its children. The flags on a link choose which changes reach the child, and deleting a child
 * must also take its link out of the parent. The last test follows an entity to the renderer,
 * which draws from a copy that is brought up to date by Commit.
 */
#include "engine/core/entity.h"

#include <gtest/gtest.h>

#include "engine/core/entity_manager.h"
#include "engine/core/plane_geometry.h"
#include "engine/render/render_surface.h"

namespace {

TEST(PlaneGeometry, RadiusRotationAndSegments) {
  EXPECT_EQ(BoundingRadius(10, 6), 6);  // halves 5 and 3: sqrt(34) + 0.5
  // An empty side gives 0 at once; the formula would give sqrt(9) + 0.5, cut to 3.
  EXPECT_EQ(BoundingRadius(0, 6), 0);

  struct Case {
    int px, py, cx, cy;
    double angle;
    int direction;
    LONG x, y;
  } const cases[] = {
      {10, 0, 0, 0, 90, 1, 0, -10},
      {10, 0, 0, 0, 90, 0, 0, 10},
      {10, 0, 0, 0, 0, 1, 10, 0},
      {-100000, -100000, 0, 0, 180, 1, 100000, 100000},
  };
  for (const Case& c : cases) {
    const POINT p = RotatePoint(c.px, c.py, c.cx, c.cy, c.angle, c.direction);
    EXPECT_EQ(p.x, c.x) << c.px << "," << c.py << " by " << c.angle;
    EXPECT_EQ(p.y, c.y) << c.px << "," << c.py << " by " << c.angle;
  }

  // The result is 1 for a crossing, 2 when the segments merely meet at an end point and 0 when
  // they miss. The point is optional, as the later calls leave it out.
  DoublePoint at;
  EXPECT_EQ(IntersectSegments({0, 0}, {10, 10}, {0, 10}, {10, 0}, &at), 1);
  EXPECT_DOUBLE_EQ(at.x, 5);
  EXPECT_DOUBLE_EQ(at.y, 5);
  EXPECT_EQ(IntersectSegments({0, 0}, {10, 0}, {10, 0}, {10, 10}), 2);
  EXPECT_EQ(IntersectSegments({0, 0}, {10, 0}, {0, 1}, {10, 1}), 0);
}

class EntityTest : public ::testing::Test {
 protected:
  Entity* Make(int32_t x = 100, int32_t y = 100, int32_t w = 10, int32_t h = 10) {
    return manager.CreateEntity(entity_type::kPlain, 0, x, y, w, h, 0, 1, 1, 1.0);
  }
  EntityManager manager;
};

TEST_F(EntityTest, EdgesFollowTheHalfWidth) {
  // An odd width puts the extra pixel on the left: half of 11 counts as 6 there, so the edge is
  // 100 - 6 = 94.
  EXPECT_EQ(Make(100, 100, 11, 10)->GetLeft(), 94);
  EXPECT_EQ(Make(100, 100, 10, 10)->GetLeft(), 95);
  EXPECT_EQ(Make(100, 100, 10, 10)->GetBottom(), 105);
}

TEST_F(EntityTest, ChildrenFollowByTheirFlags) {
  Entity* parent = Make();
  Entity* mover = Make(110, 100);
  Entity* still = Make(120, 100);
  Entity* turner = Make(110, 100);
  parent->AddChild(mover, link_flag::kMove);
  parent->AddChild(still, link_flag::kSize);
  // Without kMove this child stays at (110, 100) when the parent moves to (105, 95), so its offset
  // at the turn is (5, 5). The quarter turn makes that (5, -5).
  parent->AddChild(turner, link_flag::kRotation);
  parent->MoveBy(5, -5);
  EXPECT_EQ(mover->GetX(), 115);
  EXPECT_EQ(mover->GetY(), 95);
  EXPECT_EQ(still->GetX(), 120);
  parent->SetSize(20, 14);
  EXPECT_EQ(still->GetWidth(), 20);
  EXPECT_EQ(still->GetHeight(), 14);
  // A quarter turn (counter-clockwise on screen) about the parent's centre
  // (105, 95) takes (110, 100) to (110, 90).
  parent->SetAngle(90);
  EXPECT_EQ(turner->GetX(), 110);
  EXPECT_EQ(turner->GetY(), 90);
  EXPECT_EQ(turner->GetAngle(), 90);
}

TEST_F(EntityTest, RemovingTheMiddleLinkKeepsTheOrder) {
  Entity* parent = Make();
  Entity* a = Make();
  Entity* b = Make();
  Entity* c = Make();
  for (Entity* child : {a, b, c}) parent->AddChild(child, 0);
  // The return value is the number of links left. The later link moves down one place, so index 2
  // is now past the end and gives null.
  EXPECT_EQ(parent->RemoveChild(b->GetId()), 2u);
  EXPECT_EQ(parent->GetChild(0), a);
  EXPECT_EQ(parent->GetChild(1), c);
  EXPECT_EQ(parent->GetChild(2), nullptr);
  EXPECT_EQ(b->GetParent(), nullptr);
  EXPECT_EQ(c->GetParent(), parent);
}

TEST_F(EntityTest, HideWithParentRemembersWhoWasVisible) {
  Entity* parent = Make();
  Entity* shown = Make();
  Entity* hidden = Make();
  // Hidden before it is linked, so the parent's Hide finds it invisible and must not bring it back
  // on Show.
  hidden->Hide();
  parent->AddChild(shown, link_flag::kHideWithParent);
  parent->AddChild(hidden, link_flag::kHideWithParent);
  parent->Hide();
  EXPECT_FALSE(shown->IsVisible());
  EXPECT_FALSE(hidden->IsVisible());
  parent->Show();
  EXPECT_TRUE(shown->IsVisible());
  EXPECT_FALSE(hidden->IsVisible());
}

TEST_F(EntityTest, ADeletedChildIsNeverReachedThroughItsLink) {
  Entity* parent = Make();
  Entity* child = Make();
  const uint32_t childId = child->GetId();
  // Both flags make the parent walk its links, in MoveBy and in Commit, so a link left to the
  // deleted child would be followed there.
  parent->AddChild(child, link_flag::kMove | link_flag::kCommit);
  manager.DeleteEntity(childId);
  EXPECT_EQ(parent->GetLinkCount(), 0u);
  parent->MoveBy(1, 1);  // under ASan: nothing freed is touched
  // The parent was never attached to a renderer, so it has nothing to push and returns 0.
  EXPECT_EQ(parent->Commit(), 0);
}

TEST_F(EntityTest, CommitPushesOnlyWhatChanged) {
  RenderSurface& surface = *manager.GetRenderSurface();
  surface.Init(nullptr, 200, 100);
  surface.Render(0, nullptr);  // forget the initial full-screen records
  Entity* e = Make(50, 50, 10, 10);
  EXPECT_EQ(e->AttachToRenderer(&surface, 1), 1u);
  EXPECT_EQ(e->Commit(), 1);
  EXPECT_FALSE(e->IsDirty());
  e->MoveBy(3, 0);
  EXPECT_TRUE(e->IsDirty());
  // The move has marked the entity dirty, but the layer's copy still holds 50; it becomes 53 with
  // the next Commit.
  EXPECT_EQ(surface.GetLayer(1)->FindEntry(e->GetRenderItem())->copy.worldX, 50);
  e->Commit();
  EXPECT_EQ(surface.GetLayer(1)->FindEntry(e->GetRenderItem())->copy.worldX, 53);
}

}  // namespace
