// The system bar: the music, skin, sort, auto-play and screenshot buttons
// in one bar, each with a tip that shows when the mouse rests on it. On a
// small screen the bar sits above the own hand and slides off to the left,
// leaving its right cap and an arrow, until the mouse comes back to it.
#include <cstring>
#include <string>

#include "engine/actions/apply_scheduler.h"
#include "engine/core/control.h"
#include "engine/core/entity_manager.h"
#include "engine/kinds/image_entity.h"
#include "engine/kinds/plane_entity.h"
#include "engine/widgets/advanced_button.h"
#include "mjtable/mj_game_app.h"
#include "mjtable/scene/mj_scene.h"

namespace {
constexpr int kImageArrow = 20, kImageNote = 21;
constexpr int kImageBarLeft = 47, kImageBarMain = 48, kImageBarRight = 49;
// These index m_systemBarPieces, and the images array in RefreshSystemBarSkin must keep the same
// order: left, right, main.
constexpr int kPieceLeft = 0, kPieceRight = 1, kPieceMain = 2;
constexpr int kToolLayer = 4;
constexpr int32_t kOffScreen = -100;
constexpr int32_t kBarLeftGap = 50, kBarBottomGap = 4;
constexpr int32_t kArrowDepthAbove = 100, kTooltipDepthAbove = 50;
constexpr int32_t kSlideSpeed = 50, kSlideStepMs = 30;
constexpr double kTooltipFactor = 0.8, kTooltipFadeStep = 0.15;
constexpr COLORREF kTooltipText = 0xFF0000;
constexpr COLORREF kScreenshotFill = 0x37450E, kScreenshotText = 0x936DF3;
constexpr uint32_t kBarFlags = button_frame_flag::kFadeWithPointer | button_frame_flag::kEnableAfterFadeIn;
constexpr int kCancelMoves = 3;

// A tool button: its tip comes up when the mouse rests on it and goes when
// the rest ends; everything else is the plane button's.
class CMJToolButton : public AdvancedButton {
 public:
  void SetTip(const char* text) { tip_ = text ? text : ""; }
  // Hover and its end become system events that OnSystemBarEvent answers; they do not reach
  // OnEvent. The pointer handed on leads into tip_, so neither the button nor its text may change
  // while the event can still be read.
  int HandleEvent(EngineEvent* event) override {
    if (!event || !manager_) return 1;
    if (event->id == control_event::kHover) {
      // The tip text stays the button's: the scene reads it and frees nothing.
      manager_->PostSystemEvent(CMJScene::kEventToolTip, tip_.data());
      return 1;
    }
    if (event->id == control_event::kHoverEnd) {
      manager_->PostSystemEvent(CMJScene::kEventToolTipEnd, nullptr);
      return 1;
    }
    return OnEvent(event);
  }

 private:
  std::string tip_;
};

struct Tool {
  uint32_t id;
  int cell;  // of the buff picture; -1: a text button
  const char* tip;
};
// In the bar's order.
constexpr Tool kTools[CMJScene::kToolCount] = {
    {CMJScene::kEventMusicClick, 2, "音乐"},
    {CMJScene::kEventSkinClick, 3, "换肤"},
    {CMJScene::kEventSortClick, 4, "排序"},
    {CMJScene::kEventAutoPlayClick, 5, "托管"},
    {CMJScene::kEventScreenshotClick, -1, "截屏"},
};
}  // namespace

// Looks the bar up by id on each call, so callers must expect null; the cast holds because
// CreateSystemBar stores a ButtonFrame's id there.
ButtonFrame* CMJScene::SystemBar() const {
  return static_cast<ButtonFrame*>(const_cast<CMJScene*>(this)->Entities().FindObject(m_systemBarObject));
}

int32_t CMJScene::GetSystemBarHeight() {
  const ButtonFrame* bar = SystemBar();
  return bar ? bar->GetHeight() : CMJSceneBase::GetSystemBarHeight();
}

// Keeps two sets of pieces and styles. With a bar in place the new pictures go into the other set,
// 1 - 0 = 1, so the one the bar was last given stays whole until SetButtons hands over its
// successor. Without a bar the current set is filled and nothing is laid out.
void CMJScene::RefreshSystemBarSkin() {
  ButtonFrame* bar = SystemBar();
  const int set = bar ? 1 - m_systemBarSet : m_systemBarSet;
  const int images[3] = {kImageBarLeft, kImageBarRight, kImageBarMain};
  for (int i = 0; i < 3; ++i) m_systemBarPieces[set][i] = GetImageFrameById(GetImageId(images[i]), 0);
  // Must change before LayoutSystemBar, whose collapse reads the right cap's width from the
  // current set.
  m_systemBarSet = set;
  if (!bar) return;
  bar->SetButtons(-1, &m_systemBarStyles[set], 0);
  LayoutSystemBar();
}

// The order matters: the pieces first, then the buttons, then the bar that takes them by slot, and
// last the arrow and tip, whose depths build on the bar's. The buttons, arrow and tip start off
// the screen.
void CMJScene::CreateSystemBar() {
  RefreshSystemBarSkin();
  for (int slot = 0; slot < kToolCount; ++slot) {
    auto* button = static_cast<CMJToolButton*>(Entities().AdoptObject(new CMJToolButton()));
    // Cleared first, so a button that fails leaves no old id for the binding loop below.
    m_toolControls[slot] = 0;
    if (!button) continue;
    button->Create(kTools[slot].id, kOffScreen, kOffScreen, kToolSize, kToolSize, 0);
    button->SetBorderColor(0);
    if (kTools[slot].cell >= 0) {
      const ImageFrame cell{GetImageId(kImageBuff), kTools[slot].cell * kToolSize, 0, kToolSize, kToolSize, 0};
      button->SetImageStates(cell, 0, 1.0, 1);
    } else {
      button->SetStateColor(kScreenshotFill, 1);
      button->SetTextAttr(kScreenshotText, 1);
      button->SetText(0, 8, kTools[slot].tip, 0);
    }
    button->SetTip(kTools[slot].tip);
    Control* control = button->GetControl();
    if (!control) continue;
    m_toolControls[slot] = control->GetId();
    // The rest of the mouse on a button comes back to the button itself.
    control->SetEventAction(control_event::kHover, control_event::kHover, control->GetId(), nullptr);
    control->SetEventAction(control_event::kHoverEnd, control_event::kHoverEnd, control->GetId(), nullptr);
  }
  ButtonFrame* bar = CreatePlaneControl(kToolCount, &m_systemBarStyles[m_systemBarSet]);
  if (!bar) {
    LogLine("系统栏创建失败");
    return;
  }
  m_systemBarObject = bar->GetObjectId();
  for (int slot = 0; slot < kToolCount; ++slot)
    if (Control* control = Entities().GetControl(m_toolControls[slot])) bar->OnButton(slot, control);
  const Entity* base = bar->BaseEntity();
  const int32_t bar_depth = base ? base->GetDepth() : 0;
  const ImageFrame arrow = GetImageFrameById(GetImageId(kImageArrow), 0);
  if (ImageEntity* e = CreateImageEntityEx(kToolLayer, kOffScreen, kOffScreen, arrow, 0, kNoColourKey)) {
    e->SetDepth(e->GetDepth() + bar_depth + kArrowDepthAbove);
    e->Hide();
    e->Commit();
    m_systemBarArrow = e->GetId();
  }
  const ImageFrame note = GetImageFrameById(GetImageId(kImageNote), 0);
  if (PlaneEntity* tip = CreatePlaneEntity(kToolLayer, kOffScreen, kOffScreen, note.width > 0 ? note.width : 1,
                                           note.height > 0 ? note.height : 1, kNoColourKey, 0)) {
    tip->SetDepth(bar_depth + kTooltipDepthAbove);
    tip->Hide();
    tip->Commit();
    m_tooltipPlane = tip->GetId();
  }
}

// Places the opened bar, shows it and then collapses it, since the slide starts from the open
// position and the arrow appears at its end only if the bar is visible. A watcher's bar is hidden
// instead.
void CMJScene::LayoutSystemBar() {
  ButtonFrame* bar = SystemBar();
  Entity* base = bar ? bar->BaseEntity() : nullptr;
  if (!base) return;
  CMJGameApp* app = GetApp();
  if (app && app->IsWatching()) {
    ShowSystemBar(0);
    return;
  }
  const int32_t width = base->GetWidth(), height = base->GetHeight();
  if (IsSmallScreen()) {
    // Just above the own hand, where the collapse slides it from.
    const RECT hand = GetHandAreaRect(kMJViewOwn);
    // The position is the bar's centre: 200 wide and 40 high over a hand at 500, it goes to (100,
    // 476), so it covers 0 to 200 across and ends 4 above the hand.
    bar->MoveTo(width / 2, hand.top - height / 2 - kBarBottomGap);
    if (Control* control = bar->GetControl()) {
      control->SetEventAction(control_event::kEnter, kEventSystemBarEnter, 0, nullptr);
      control->SetEventAction(control_event::kLeave, kEventSystemBarLeave, 0, nullptr);
    }
  } else {
    bar->MoveTo(width / 2 + kBarLeftGap, LogicalHeight() - (kToolSize / 2 + kBarBottomGap));
    bar->SetFlags(kBarFlags);
  }
  bar->LayoutPieces();
  ShowSystemBar(1);
  CollapseSystemBar();
}

void CMJScene::ShowSystemBar(int show) {
  ButtonFrame* bar = SystemBar();
  if (!bar) return;
  CMJGameApp* app = GetApp();
  if (show && !(app && app->IsWatching())) bar->Show();
  else bar->Hide();
  if (Entity* base = bar->BaseEntity()) base->Commit();
}

// Slides the bar out on a small screen; on a large one only the flag changes here. The flag falls
// as the slide begins, not when it ends, so an enter event on the way can already open the bar
// again.
void CMJScene::CollapseSystemBar() {
  ButtonFrame* bar = SystemBar();
  Entity* base = bar ? bar->BaseEntity() : nullptr;
  if (!base) return;
  if (IsSmallScreen()) {
    // A slide not yet finished is dropped together with its end event, or it would pull against
    // the new one.
    QueueCancelApplies(base->GetId(), kCancelMoves, cancel_mode::kDropEvent);
    // With a right cap of 20 and a bar of 200 the centre goes to 20 - 100 = -80, so the bar ends
    // at 20 and just the cap stays in view.
    const int32_t x = m_systemBarPieces[m_systemBarSet][kPieceRight].width - base->GetWidth() / 2;
    AddMoveToApply(base, 0, x, base->GetY(), kSlideSpeed, kSlideStepMs, kEventSystemBarCollapsed, nullptr, 0);
  }
  bar->expanded = 0;
}

// Reverses the collapse: a centre at half the width puts the left edge back at 0, and this slide
// names no end event. The arrow goes as the slide begins, not after it.
void CMJScene::ExpandSystemBar() {
  ButtonFrame* bar = SystemBar();
  Entity* base = bar ? bar->BaseEntity() : nullptr;
  if (!base) return;
  if (IsSmallScreen()) {
    QueueCancelApplies(base->GetId(), kCancelMoves, cancel_mode::kDropEvent);
    AddMoveToApply(base, 0, base->GetWidth() / 2, base->GetY(), kSlideSpeed, kSlideStepMs, 0, nullptr, 0);
    if (Entity* arrow = Entities().GetEntity(m_systemBarArrow)) {
      arrow->Hide();
      arrow->Commit();
    }
  } else {
    bar->Show();
  }
  bar->expanded = 1;
}

void CMJScene::ShowTooltip(const char* text) {
  auto* tip = static_cast<PlaneEntity*>(Entities().GetEntity(m_tooltipPlane));
  if (!tip || !text) return;
  const ImageFrame note = GetImageFrameById(GetImageId(kImageNote), 0);
  const POINT mouse = GetRootPosition();
  // Faded out completely before it is shown, so the previous tip's text is not seen while the new
  // one is drawn; the last step fades it in to 0.8.
  tip->SetDisplayFactor(0);
  tip->Show();
  tip->SetPosition(mouse.x, mouse.y - note.height / 2);
  tip->Commit();
  tip->FillBackColor();
  tip->DrawImage(0, 0, ImageRef{note.imageId, note.sourceX, note.sourceY, note.width, note.height}, note.width,
                 note.height, 0, 1.0, kNoColourKey);
  tip->SetTextAttr(kTooltipText);
  tip->DrawText(note.width / 4, note.height / 4, text);
  tip->Commit();
  AddFactorApply(tip, kTooltipFadeStep, kTooltipFactor, 0, 0, 0, nullptr, 0, 0);
}

void CMJScene::HideTooltip() {
  if (Entity* tip = Entities().GetEntity(m_tooltipPlane)) {
    tip->Hide();
    tip->Commit();
  }
}

// Returns 0 for the two tip events, whose text stays with the button, and 1 for all the others.
int CMJScene::OnSystemBarEvent(const EngineEvent& event) {
  ButtonFrame* bar = SystemBar();
  Entity* base = bar ? bar->BaseEntity() : nullptr;
  // Only the bar's own enter and leave carry the input state; a tip's
  // param is its text.
  auto pointer_inside = [&] {
    // Left and top belong to the bar, right and bottom do not. Missing input counts as outside, so
    // an enter without it is ignored and a leave without it collapses an open bar.
    const auto* input = static_cast<const InputState*>(event.param);
    return base && input && input->words[InputState::kPointerX] >= base->GetLeft() &&
           input->words[InputState::kPointerX] < base->GetRight() &&
           input->words[InputState::kPointerY] >= base->GetTop() &&
           input->words[InputState::kPointerY] < base->GetBottom();
  };
  switch (event.id) {
    case kEventSystemBarCollapsed:
      // The bar may have been hidden during the slide, and then no arrow may be left standing
      // alone.
      if (Entity* arrow = Entities().GetEntity(m_systemBarArrow); arrow && base && base->IsVisible()) {
        // Half the cap's width is the middle of what is still in view, 10 for a cap of 20.
        arrow->SetPosition(m_systemBarPieces[m_systemBarSet][kPieceRight].width / 2, base->GetY());
        arrow->Show();
        arrow->Commit();
      }
      return 1;
    case kEventSystemBarEnter:
      if (bar && !bar->expanded && pointer_inside()) ExpandSystemBar();
      return 1;
    case kEventSystemBarLeave:
      // A leave with the pointer still inside the bar's rectangle, for example over a button, does
      // not count.
      if (bar && bar->expanded && !pointer_inside()) CollapseSystemBar();
      return 1;
    case kEventToolTip:
      ShowTooltip(static_cast<const char*>(event.param));
      return 0;  // the text is the button's
    case kEventToolTipEnd:
      HideTooltip();
      return 0;
    default:
      return 1;
  }
}
