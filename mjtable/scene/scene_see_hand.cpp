// The see-hand control: a watcher's button at the bottom left that asks
// the player he watches to show his hand.
#include "engine/core/control.h"
#include "engine/kinds/image_entity.h"
#include "mjtable/scene/mj_scene.h"

namespace {
constexpr int kImageSeeHand = 16;
constexpr int32_t kWidth = 80, kHeight = 30;
constexpr int32_t kOffScreen = -100;
constexpr int kLayer = 4;
constexpr double kFactor = 0.8;
constexpr int32_t kLeftCentre = 40, kBottomGap = 16;
}  // namespace

void CMJScene::CreateSeeHandControl() {
  // m_seeHandControl is set only at the very end, so a second call after success does nothing,
  // while a call after a failed creation tries again.
  if (m_seeHandControl) return;
  ImageEntity* e = CreateImageEntity(kLayer, kOffScreen, kOffScreen, GetImageId(kImageSeeHand), 0, 0, kWidth,
                                     kHeight, 0, 0);
  Control* c = Entities().CreateControl();
  if (!e || !c) {
    LogLine("看牌按钮创建失败");
    return;
  }
  e->SetDisplayFactor(kFactor);
  e->Hide();
  e->Commit();
  Entities().BindControl(c, e, 0);
  using namespace control_event;
  Control::SetEventActionPlain(c, kEnter, kEventButtonEnter);
  Control::SetEventActionPlain(c, kLeftClick, kEventSeeHandClick);
  m_seeHandControl = c->GetId();
}

void CMJScene::LayoutSeeHandControl() {
  Control* c = Entities().GetControl(m_seeHandControl);
  if (Entity* e = c ? Entities().GetEntity(c->GetEntityId()) : nullptr) {
    // 40 is half of kWidth, which puts the left edge of the 80 wide picture at the screen's edge;
    // the bottom gap of 16 is one more than half the height of 30.
    e->SetPosition(kLeftCentre, LogicalHeight() - kBottomGap);
    e->Commit();
  }
}

void CMJScene::ShowSeeHandControl(int show) {
  Control* c = Entities().GetControl(m_seeHandControl);
  Entity* e = c ? Entities().GetEntity(c->GetEntityId()) : nullptr;
  // Without a control or its entity there is nothing to show, so a call before creation has no
  // effect.
  if (!e) return;
  if (show) e->Show();
  else e->Hide();
  e->Commit();
}
