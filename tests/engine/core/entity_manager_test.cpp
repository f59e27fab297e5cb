/*
 * Checks how the manager hands out ids, deletes entities and controls together with what hangs on
 * them, binds controls, paces frames and gives the focus. The tests run on a bare manager and a
 * fake clock, with no scene or host. Objects are named by id, and after a deletion the tests ask
 * the manager for the id again, since the old pointer is no longer valid. Links and control flags
 * decide how far a deletion spreads.
 */
#include "engine/core/entity_manager.h"

#include <gtest/gtest.h>

#include "engine/core/engine_object.h"
#include "engine/render/render_surface.h"
#include "../support/headless_host.h"

namespace {

using enginetest::FakeClock;

// Counts the releases of its kind (the manager may outlive a test's locals).
struct Handler : EngineObject {
  void OnRelease() override { ++released; }
  // Static, because the handlers themselves are gone by the time they are counted; a test that
  // reads it has to reset it first.
  static inline int released = 0;
};

class ManagerTest : public ::testing::Test {
 protected:
  // A negative layer leaves the entity unattached to the render surface, which is enough for tests
  // of ownership and binding.
  Entity* Make(int layer = -1) {
    Entity* e = manager.CreateEntity(entity_type::kPlain, 0, 50, 50, 10, 10, 0, 1, 1, 1.0);
    if (layer >= 0) e->AttachToRenderer(manager.GetRenderSurface(), layer);
    return e;
  }
  FakeClock clock;
  EntityManager manager;
};

// Entities, controls, applies and events have separate counters that each start at 1. The refused
// type uses up no id, as the next entity still gets 1.
TEST_F(ManagerTest, IdsStartAtOneAndUnknownTypesUseNone) {
  EXPECT_EQ(manager.CreateEntity(12345, 0, 0, 0, 1, 1, 0, 1, 1, 1.0), nullptr);
  EXPECT_EQ(Make()->GetId(), 1u);
  EXPECT_EQ(manager.CreateControl()->GetId(), 1u);
  EXPECT_EQ(manager.NewApplyId(), 1u);
  EXPECT_EQ(manager.NewEventId(), 1u);
}

TEST_F(ManagerTest, DeletingAnEntityTakesOwnedChildrenAndLeavesOthers) {
  Entity* root = Make();
  Entity* owned = Make();
  Entity* grandchild = Make();
  Entity* free = Make();
  // The ids are saved now because the deletion frees the entities these pointers lead to.
  const uint32_t rootId = root->GetId(), ownedId = owned->GetId(), grandId = grandchild->GetId(),
                 freeId = free->GetId();
  root->AddChild(owned, link_flag::kOwned);
  owned->AddChild(grandchild, link_flag::kOwned);
  // A link without kOwned does not pass the deletion on: this child survives and only loses its
  // parent.
  root->AddChild(free, link_flag::kMove);
  manager.DeleteEntity(rootId);
  EXPECT_EQ(manager.GetEntity(rootId), nullptr);
  EXPECT_EQ(manager.GetEntity(ownedId), nullptr);
  EXPECT_EQ(manager.GetEntity(grandId), nullptr);
  ASSERT_NE(manager.GetEntity(freeId), nullptr);
  EXPECT_EQ(manager.GetEntity(freeId)->GetParent(), nullptr);
}

TEST_F(ManagerTest, OwnershipCyclesEndTheDeletion) {
  Entity* a = Make();
  Entity* b = Make();
  a->AddChild(b, link_flag::kOwned);
  b->AddChild(a, link_flag::kOwned);
  // The deletion follows the owned link from a to b and from there back to a, so it must notice
  // that a is already being deleted or it would never end.
  manager.DeleteEntity(a->GetId());
  EXPECT_EQ(manager.EntityCount(), 0u);
}

TEST_F(ManagerTest, ControlAndEntityDieTogetherByTheirFlags) {
  Handler::released = 0;
  // kControlDiesWithEntity carries a deletion from the entity to its control,
  // kControlDeletesEntity from the control to its entity. With both set, either deletion reaches
  // the other side and must not come back round.
  struct Case {
    uint32_t flags;
    bool deleteEntity;  // else the control
    bool entityLeft, controlLeft;
  } const cases[] = {
      {0, true, false, true},
      {kControlDiesWithEntity, true, false, false},
      {0, false, true, false},
      {kControlDeletesEntity, false, false, false},
      {kControlDeletesEntity | kControlDiesWithEntity, true, false, false},
      {kControlDeletesEntity | kControlDiesWithEntity, false, false, false},
  };
  for (const Case& c : cases) {
    Entity* e = Make();
    const uint32_t entityId = e->GetId();
    Control* control = manager.ApplyControl(entityId, c.flags);
    control->SetHandler(manager.RegisterObject(new Handler()));
    const uint32_t controlId = control->GetId();
    if (c.deleteEntity) manager.DeleteEntity(entityId);
    else manager.DeleteControl(controlId);
    EXPECT_EQ(manager.GetEntity(entityId) != nullptr, c.entityLeft) << c.flags;
    EXPECT_EQ(manager.GetControl(controlId) != nullptr, c.controlLeft) << c.flags;
    if (Control* left = manager.GetControl(controlId)) {
      // A control that outlives its entity forgets the id, so it cannot point at a dead entity.
      EXPECT_EQ(left->GetEntityId(), 0u);
    }
  }
  // Every deleted control released its handler once.
  EXPECT_EQ(Handler::released, 5);
}

TEST_F(ManagerTest, BindingATakenEntityStealsIt) {
  Entity* e = Make();
  Control* first = manager.ApplyControl(e->GetId(), 0);
  Control* second = manager.CreateControl();
  // The action is set before binding, so it is the binding that has to switch the entity's input
  // on.
  second->SetEventAction(control_event::kLeftClick, 100, 0, nullptr);
  EXPECT_EQ(manager.BindControl(second, e, 0), 1);
  EXPECT_EQ(first->GetEntityId(), 0u);
  EXPECT_EQ(e->GetControlId(), second->GetId());
  EXPECT_EQ(e->GetInputState(), 1u);  // the new control has an action
}

TEST_F(ManagerTest, ClearingEntry0SwitchesInputOffOnlyWhenNothingIsLeft) {
  Entity* e = Make();
  Control* control = manager.ApplyControl(e->GetId(), 0);
  control->SetEventAction(control_event::kLeftClick, 100, 0, nullptr);
  EXPECT_EQ(e->GetInputState(), 1u);
  // Clearing entry 0 looks at the whole table: the click action is still set, so input stays on.
  // Once an id of 0 has emptied the click entry as well, the same call switches it off.
  control->SetEventAction(0, 0, 0, nullptr);
  EXPECT_EQ(e->GetInputState(), 1u);
  control->SetEventAction(control_event::kLeftClick, 0, 0, nullptr);
  control->SetEventAction(0, 0, 0, nullptr);
  EXPECT_EQ(e->GetInputState(), 0u);
  // Entry 30 lies outside the table, and the call refuses it by returning 0.
  EXPECT_EQ(control->SetEventAction(30, 1, 0, nullptr), 0u);
}

TEST_F(ManagerTest, FramesArePacedWithoutCatchingUp) {
  manager.SetFrameInterval(30);
  EXPECT_EQ(manager.IsFrameDue(), 1);
  EXPECT_EQ(manager.IsFrameDue(), 0);
  clock.Advance(29);
  EXPECT_EQ(manager.IsFrameDue(), 0);
  // By now 229 ms have passed since the last frame, more than seven intervals of 30, yet one frame
  // is due and the rest are dropped.
  clock.Advance(200);
  EXPECT_EQ(manager.IsFrameDue(), 1);
  EXPECT_EQ(manager.IsFrameDue(), 0);
}

TEST_F(ManagerTest, OnlyTheFocusLayerTakesTheFocus) {
  manager.GetRenderSurface()->Init(nullptr, 200, 200);
  Entity* low = Make(2);
  Entity* top = Make(4);
  low->Show();
  top->Show();
  top->Commit();
  Control* lowControl = manager.ApplyControl(low->GetId(), 0);
  Control* topControl = manager.ApplyControl(top->GetId(), 0);
  // A refused focus is silent: the focus id stays 0 for the control in layer 2, while the one in
  // layer 4 gets it.
  manager.SetFocus(lowControl->GetId());
  EXPECT_EQ(manager.GetFocusControlId(), 0u);
  manager.SetFocus(topControl->GetId());
  EXPECT_EQ(manager.GetFocusControlId(), topControl->GetId());
  manager.KillFocus(topControl->GetId());
  EXPECT_EQ(manager.GetFocusControlId(), 0u);
}

}  // namespace
