// The toolbar's controls: the see-hand control at the bottom left, the
// system bar of tool buttons (music, skin, sort, auto-play, screenshot)
// with its arrow, and the tip a tool button shows when the mouse rests on
// it. Made once at start, off-screen; the layout places them.
#include <algorithm>

#include "engine/core/control.h"
#include "engine/image/image_record.h"
#include "engine/kinds/image_entity.h"
#include "engine/kinds/plane_entity.h"
#include "engine/resource/resource_manager.h"
#include "engine/widgets/button_frame.h"
#include "mjtable/mj_game_app.h"
#include "mjtable/scene/mj_scene.h"
#include "mjtable/scene/tool_button.h"
#include "platform/core/tip_placement.h"

namespace {
constexpr int kIconLayer = 4;
constexpr int32_t kOffScreen = -100;
constexpr double kIconFactor = 0.8;
constexpr int kImageSeeHand = 16;
constexpr int kImageToolIcons = 19;
constexpr int kImageArrow = 20;
constexpr int kImageNote = 21;
constexpr int kImageBarLeft = 47;
constexpr int32_t kSeeHandWidth = 80, kSeeHandHeight = 30;
constexpr int32_t kToolSize = 30;
constexpr int32_t kSeeHandX = 40, kSeeHandBottom = 16;
constexpr int32_t kBarLeftGap = 50, kBarBottomGap = 4;
constexpr int32_t kArrowDepthAbove = 100;
constexpr int32_t kTipDepthAbove = 50;
constexpr int32_t kBarSpeed = 50, kBarStepMs = 30;
constexpr uint32_t kBarFlags = button_frame_flag::kFadeWithPointer | button_frame_flag::kEnableAfterFadeIn;
constexpr COLORREF kShotFill = 0x37450E;
constexpr COLORREF kShotText = 0x936DF3;
constexpr int32_t kShotTextY = 8;
constexpr COLORREF kTipColour = 0xFF0000;
constexpr double kTipFactor = 0.8, kTipFadeStep = 0.15;
constexpr int32_t kTipMargin = 5;  // round the tip's text
constexpr int kCancelMoves = 3;
constexpr int32_t kTipRestMs = 500;
constexpr int kArrowCursor = 32512;

struct ToolInfo {
  uint32_t event;
  const char* tip;
  int cell;  // picture cell in the tool-icon strip; -1 for the text button
};
constexpr ToolInfo kTools[CMJScene::kToolButtonCount] = {
    {CMJScene::kEventMusicClick, "音乐", 2},       {CMJScene::kEventSkinClick, "换肤", 3},
    {CMJScene::kEventSortClick, "排序", 4},        {CMJScene::kEventAutoPlayClick, "托管", 5},
    {CMJScene::kEventScreenshotClick, "截屏", -1},
};
constexpr int kAutoPlaySlot = 3;

bool Watching(CMJGameApp* app) { return app && app->IsWatching(); }

// The tool button under the pointer, on the table; empty when none.
RECT ToolUnderPointer(CMJScene& scene) {
  for (int slot = 0; slot < CMJScene::kToolButtonCount; ++slot) {
    const Control* c = scene.Entities().GetControl(scene.ToolControlId(slot));
    const Entity* e = c ? scene.Entities().GetEntity(c->GetEntityId()) : nullptr;
    if (e && e->IsVisible() && scene.IsPointerOverEntity(e))
      return RECT{e->GetLeft(), e->GetTop(), e->GetRight(), e->GetBottom()};
  }
  return RECT{};
}
}  // namespace

BUTTONFRAME* CMJScene::SystemBar() { return dynamic_cast<BUTTONFRAME*>(Entities().FindObject(m_systemBar)); }

int32_t CMJScene::GetSystemBarHeight() {
  BUTTONFRAME* bar = SystemBar();
  return bar ? bar->GetHeight() : CMJSceneBase::GetSystemBarHeight();
}

void CMJScene::RebuildBarPieces() {
  m_barStyleIndex = 1 - m_barStyleIndex;
  ImageFrame* pieces = m_barPieceSets[m_barStyleIndex];
  // The bar reads its pieces as left cap, right cap, middle.
  pieces[0] = GetImageFrameById(GetImageId(kImageBarLeft), 0);
  pieces[1] = GetImageFrameById(GetImageId(kImageBarLeft + 2), 0);
  pieces[2] = GetImageFrameById(GetImageId(kImageBarLeft + 1), 0);
  m_barStyles[m_barStyleIndex].pieces = pieces;
}

void CMJScene::CreateToolbar() {
  using namespace control_event;
  if (m_systemBar) return;
  CreateStartControl();
  // The see-hand control: an icon whose click raises its own action.
  const ImageFrame see{GetImageId(kImageSeeHand), 0, 0, kSeeHandWidth, kSeeHandHeight, 0};
  if (ImageEntity* e = CreateImageEntityEx(kIconLayer, kOffScreen, kOffScreen, see, 0, 0)) {
    e->SetDisplayFactor(kIconFactor);
    e->Commit();
    if (Control* c = ApplyControl(e->GetId(), 0)) {
      c->SetEnabled(1);
      Control::SetEventActionPlain(c, kEnter, kEventButtonEnter);
      for (uint32_t index : {kLeave, kLeftDown, kLeftUp, kLeftClick})
        Control::SetEventActionOffset(c, index, engine_event::kDefaultActionBase);
      Control::SetEventActionPlain(c, kOwnAction, kEventSeeHandClick);
      m_seeHandControl = c->GetId();
    }
  }
  CreateOperationButtons();
  // The tool buttons, then the bar that holds them.
  for (int i = 0; i < kToolButtonCount; ++i) {
    auto* button = static_cast<CMJToolButton*>(Entities().AdoptObject(new CMJToolButton()));
    if (!button || !button->Create(kTools[i].event, kOffScreen, kOffScreen, kToolSize, kToolSize, 0)) {
      LogLine("工具按钮创建失败");
      continue;
    }
    if (kTools[i].cell >= 0) {
      button->SetBorderColor(0);
      button->SetImageStates({GetImageId(kImageToolIcons), kTools[i].cell * kToolSize, 0, kToolSize, kToolSize, 0}, 0,
                             1.0, 1);
    } else {
      button->SetStateColor(kShotFill, 1);
      button->SetTextAttr(kShotText, 1);
      button->SetText(0, kShotTextY, kTools[i].tip, 0);
      button->SetBorderColor(0);
    }
    button->SetTipText(kTools[i].tip);
    m_toolControls[i] = button->GetOwnControlId();
  }
  RebuildBarPieces();
  BUTTONFRAME* bar = CreatePlaneControl(kToolButtonCount, BarStyle());
  if (!bar) {
    LogLine("系统栏创建失败");
    return;
  }
  m_systemBar = bar->GetObjectId();
  for (int i = 0; i < kToolButtonCount; ++i) {
    Control* c = Entities().GetControl(m_toolControls[i]);
    if (!c) continue;
    bar->OnButton(i, c);
    // Rest and rest-end come back to the button, which asks for its tip.
    c->SetEventAction(kHover, kHover, c->GetId(), nullptr);
    c->SetEventAction(kHoverEnd, kHoverEnd, c->GetId(), nullptr);
  }
  bar->Hide();
  const ImageRecord* arrow = GetImageRecord(GetImageId(kImageArrow));
  if (ImageEntity* e = arrow ? CreateImageEntity(kIconLayer, kOffScreen, kOffScreen, GetImageId(kImageArrow), 0, 0,
                                                 arrow->width, arrow->height, 0, kNoColourKey)
                             : nullptr) {
    if (Entity* base = bar->BaseEntity()) e->AddDepth(base->GetDepth() + kArrowDepthAbove);
    e->Commit();
    m_barArrow = e->GetId();
  }
}

void CMJScene::CreateTooltip() {
  if (m_tooltip) return;
  const ImageFrame note = GetImageFrameById(GetImageId(kImageNote), 0);
  PlaneEntity* tip = CreatePlaneEntity(kIconLayer, kOffScreen, kOffScreen, note.width > 0 ? note.width : 1,
                                       note.height > 0 ? note.height : 1, kNoColourKey, 0);
  if (!tip) return;
  // Over the bar whose buttons it names.
  BUTTONFRAME* bar = SystemBar();
  if (Entity* base = bar ? bar->BaseEntity() : nullptr) tip->SetDepth(base->GetDepth() + kTipDepthAbove);
  tip->Commit();
  m_tooltip = tip->GetId();
}

void CMJScene::SetupOperationEvents() {
  // The mouse leaving the table restores the arrow; a tool button's tip
  // waits for the mouse to rest on it for half a second.
  SetMouseControlState(control_event::kLeave, kEventMouseLeft, 0);
  SetInputControllerValue(kTipRestMs);
}

void CMJScene::LayoutToolbar() {
  using namespace control_event;
  const int32_t w = ScreenWidth(), h = ScreenHeight();
  CMJGameApp* app = GetApp();
  // The see-hand control serves watchers only.
  if (Control* c = Entities().GetControl(m_seeHandControl)) {
    MoveControl(c, kSeeHandX, h - kSeeHandBottom);
    ShowControl(c, Watching(app) ? 1 : 0);
    UpdateSeeHandControl();
  }
  BUTTONFRAME* bar = SystemBar();
  if (!bar || Watching(app)) return;
  Control* own = bar->GetControl();
  if (IsSmallScreen()) {
    // Just above the own hand; it slides out while the mouse is over it.
    const RECT hand = GetHandAreaRect(kMJViewOwn);
    bar->MoveTo(bar->GetWidth() / 2, hand.top - kToolSize / 2 - kBarBottomGap);
    Control::SetEventActionPlain(own, kEnter, kEventBarEnter);
    Control::SetEventActionPlain(own, kLeave, kEventBarLeave);
  } else {
    bar->MoveTo(bar->GetWidth() / 2 + kBarLeftGap, h - (kToolSize / 2 + kBarBottomGap));
    bar->SetFlags(kBarFlags);
    if (own) {
      // The bar's own fade answers the mouse.
      own->SetEventAction(kEnter, kEnter, own->GetId(), nullptr);
      own->SetEventAction(kLeave, kLeave, own->GetId(), nullptr);
    }
  }
  (void)w;
  bar->LayoutPieces();
  CollapseSystemBar();
}

void CMJScene::ShowToolbar(int show) {
  if (Watching(GetApp())) show = 0;
  if (BUTTONFRAME* bar = SystemBar()) {
    if (show) bar->Show();
    else bar->Hide();
  }
  if (show) return;
  if (Entity* arrow = Entities().GetEntity(m_barArrow)) {
    arrow->Hide();
    arrow->Commit();
  }
  // A tip over a button that went has nothing left to tell.
  HideTooltip();
}

void CMJScene::CollapseSystemBar() {
  BUTTONFRAME* bar = SystemBar();
  if (!bar) return;
  if (IsSmallScreen()) {
    // Only the right cap stays in sight, at the left edge.
    if (Entity* base = bar->BaseEntity()) {
      QueueCancelApplies(base->GetId(), kCancelMoves, 1);
      AddMoveToApply(base, 0, BarPieces()[1].width - bar->GetWidth() / 2, base->GetY(), kBarSpeed, kBarStepMs,
                     kEventBarCollapsed, nullptr, 0);
    }
  }
  bar->expanded = 0;
}

void CMJScene::ExpandSystemBar() {
  BUTTONFRAME* bar = SystemBar();
  if (!bar) return;
  if (IsSmallScreen()) {
    if (Entity* base = bar->BaseEntity()) {
      QueueCancelApplies(base->GetId(), kCancelMoves, 1);
      AddMoveToApply(base, 0, bar->GetWidth() / 2, base->GetY(), kBarSpeed, kBarStepMs, 0, nullptr, 0);
    }
    if (Entity* arrow = Entities().GetEntity(m_barArrow)) {
      arrow->Hide();
      arrow->Commit();
    }
  } else {
    bar->Show();
  }
  bar->expanded = 1;
}

void CMJScene::ShowTooltip(const char* text) {
  Entity* entity = Entities().GetEntity(m_tooltip);
  if (!entity || entity->GetType() != entity_type::kPlane || !text || !*text) return;
  auto* tip = static_cast<PlaneEntity*>(entity);
  const ImageFrame note = GetImageFrameById(GetImageId(kImageNote), 0);
  // The note fits its one line of text: a short word gets a small note,
  // not the whole picture over the hand.
  int32_t text_w = 0, text_h = 0;
  ResourceManager::GetInstance().GetDefaultFont().MeasureText(0, 0, text, text_w, text_h);
  const int32_t w = std::max<int32_t>(text_w, 1) + 2 * kTipMargin;
  const int32_t h = std::max<int32_t>(text_h, GetFontHeight()) + 2 * kTipMargin;
  tip->Resize(w, h);
  tip->SetSize(w, h);
  // As a desktop tip stands, on the table as on a screen: below the
  // pointer, or above it and clear of the button where the table ends below.
  const ViewState view = GetViewInfo();
  const RECT table{0, 0, view.width, view.height};
  const RECT place = plat::PlaceTip(GetRootPosition(), SIZE{w, h}, ToolUnderPointer(*this), table);
  tip->SetDisplayFactor(0);
  tip->Show();
  MoveEntity(tip, place.left + (w + 1) / 2, place.top + (h + 1) / 2);
  tip->Commit();
  tip->FillBackColor();
  if (note.width > 0 && note.height > 0)
    DrawImageOnPlaneEx(m_tooltip, 0, 0, w, h, note, 0, 1.0, kNoColourKey);
  SetFontColor(kTipColour);
  WriteTextOnPlane(m_tooltip, kTipMargin, kTipMargin, text, nullptr);
  AddFactorApply(tip, kTipFadeStep, kTipFactor, 0, 0, 0, nullptr, 0, 0);
}

void CMJScene::HideTooltip() {
  if (Entity* tip = Entities().GetEntity(m_tooltip)) {
    QueueCancelApplies(m_tooltip, kCancelMoves, 1);
    tip->Hide();
    tip->Commit();
  }
}

int CMJScene::OnToolbarMiscEvent(const EngineEvent& event) {
  switch (event.id) {
    case kEventBarCollapsed: {
      BUTTONFRAME* bar = SystemBar();
      Entity* base = bar ? bar->BaseEntity() : nullptr;
      Entity* arrow = Entities().GetEntity(m_barArrow);
      if (base && arrow && base->IsVisible()) {
        arrow->SetPosition(BarPieces()[1].width / 2, base->GetY());
        arrow->Show();
        arrow->Commit();
      }
      return 1;
    }
    case kEventBarEnter:
    case kEventBarLeave: {
      BUTTONFRAME* bar = SystemBar();
      Entity* base = bar ? bar->BaseEntity() : nullptr;
      if (!base) return 1;
      const bool inside = IsPointerOverEntity(base) != 0;
      if (event.id == kEventBarEnter && inside && !bar->expanded) ExpandSystemBar();
      if (event.id == kEventBarLeave && !inside && bar->expanded) CollapseSystemBar();
      return 1;
    }
    case kEventShowTip:
      ShowTooltip(static_cast<const char*>(event.param));
      return 0;  // the button owns its text
    case kEventHideTip:
      HideTooltip();
      return 0;
    case kEventSortArrived:
      OnSortArrived();
      return 1;
    case kEventMouseLeft:
      SetCursorId(kArrowCursor);
      return 1;
    default:
      return 1;
  }
}

void CMJScene::SetAutoPlayButtonClick(int on) {
  // While auto-play runs, a click anywhere ends it; the button itself is quiet.
  Control* c = Entities().GetControl(m_toolControls[kAutoPlaySlot]);
  if (!c) return;
  if (on) c->SetEventAction(control_event::kLeftClick, control_event::kLeftClick, c->GetId(), nullptr);
  else Control::SetEventActionPlain(c, control_event::kLeftClick, 0);
}
