// The engine's console commands, its debug overlay (frame cost and dirty
// rectangles), popup texts with their OK and Cancel buttons, and the
// debugging callbacks of the pointer.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/core/game_base.h"
#include "engine/core/input_state.h"
#include "engine/kinds/plane_entity.h"
#include "engine/render/render_surface.h"
#include "engine/resource/resource_manager.h"
#include "engine/script_interface.h"
#include "engine/sound/sound_player.h"
#include "engine/text/font_object.h"
#include "engine/widgets/advanced_button.h"
#include "platform/core/gbk.h"
#include "platform/win/input.h"
#include "platform/win/queue.h"

namespace {

// Runs typed console commands, draws debugging marks over a copy of the frame, builds popup boxes
// and answers pointer callbacks. ExecuteConsoleCommand looks a text up in a table and calls the
// matching GameBase method; the two information commands format a text and pass it to
// ShowPopupText. That creates a plane, has ShowMessageBox size, draw and equip it with buttons,
// and then sets up the fades. The pointer callbacks at the end read the InputState they are given
// and return 1 whether or not they acted.
constexpr COLORREF kPopupKey = 0xFF00FF;
// A COLORREF holds red in its lowest byte, so this is red 0x69, green 0xC0, blue 0x3F, and 0xFF
// below is pure red.
constexpr COLORREF kBoxBack = 0x3FC069;
constexpr COLORREF kBoxText = 0xFFFFFF;
constexpr COLORREF kFitBack = 0xFF;
constexpr COLORREF kValueColour = 255, kLabelColour = 0xFFFFFF;
constexpr int32_t kBoxZ = 10000;
constexpr double kFadeInStep = 0.1, kStartFactor = 0.1;
constexpr int32_t kEdgeZone = 10;
// The buttons follow the box: owned, rotation, show and hide, display
// factor, commit, z order and moves.
constexpr uint32_t kFollowBox = link_flag::kOwned | link_flag::kRotation | link_flag::kShowHide | link_flag::kFactor |
                                link_flag::kCommit | link_flag::kZOrder | link_flag::kMove;
constexpr uint32_t kBoxControlFlags = kControlDeletesEntity | kControlDiesWithEntity;

// Going from 1.0 to 0 takes duration / 100 steps: 4000 gives -0.025, which is 40 steps. The fixed
// values on both sides continue the formula at its limits, -0.1 at 1000 and -0.01 at 10000.
double FadeOutStep(int32_t duration) {
  if (duration < 1000) return -0.1;
  if (duration <= 10000) return -100.0 / duration;
  return -0.01;
}

}  // namespace

// Returns 1 if a command ran and 0 if the text is unknown. The whole text must match, including
// case and spaces; nothing is trimmed and no command takes arguments.
int GameBase::ExecuteConsoleCommand(std::string_view text) {
  using Command = void (*)(GameBase&);
  static const struct {
    std::string_view text;
    Command run;
  } kCommands[] = {
      {"/showsystem", [](GameBase& g) { g.ShowSystemInfo(); }},
      {"/logon", [](GameBase& g) { g.SetLogging(true); }},
      {"/logoff", [](GameBase& g) { g.SetLogging(false); }},
      {"/showfps", [](GameBase& g) { g.SetShowFps(1); }},
      {"/hidefps", [](GameBase& g) { g.SetShowFps(0); }},
      {"/invalidate need", [](GameBase& g) { g.SetInvalidateMode(0); }},
      {"/invalidate fullscreen", [](GameBase& g) { g.SetInvalidateMode(1); }},
      {"/show invalidatearea", [](GameBase& g) { g.SetShowInvalidateArea(1); }},
      {"/hide invalidatearea", [](GameBase& g) { g.SetShowInvalidateArea(0); }},
      {"/endgame", [](GameBase&) { PostQuitMessage(0); }},  // no normal close sequence
      {"/showgameset", [](GameBase& g) { g.ShowScreenSettings(); }},
      {"/quillmarb", [](GameBase& g) { g.OnConsoleHook(); }},
  };
  for (const auto& command : kCommands)
    if (command.text.compare(text) == 0) {
      command.run(*this);
      return 1;
    }
  return 0;
}

bool GameBase::DrawDebugOverlay() {
  if (!showFps_ && !showInvalidateArea_) return false;
  // Works on a fresh copy, so the text and rectangles never get into frameDc_ and the marks of the
  // last call are wiped.
  overlayDc_.BitBlt(0, 0, logicalWidth_, logicalHeight_, &frameDc_, 0, 0, SRCCOPY);
  DrawOverlay(&overlayDc_);
  if (showFps_) {
    char text[32];
    std::snprintf(text, sizeof text, "FCT:%d", int(meanFrameCost_));
    overlayDc_.TextOut(0, 0, text);
  }
  if (showInvalidateArea_)
    for (const RECT& r : Surface()->DirtyRects()) {
      overlayDc_.MoveTo(r.left, r.top);
      overlayDc_.LineTo(r.right, r.top);
      overlayDc_.LineTo(r.right, r.bottom);
      overlayDc_.LineTo(r.left, r.bottom);
      overlayDc_.LineTo(r.left, r.top);
    }
  return true;
}

// Returns 0 if no plane could be made, kPopupStays for a box with an OK button, and otherwise the
// id of the fade-out apply.
uint32_t GameBase::ShowPopupText(std::string_view text, uint32_t flags, int32_t duration, int32_t x, int32_t y,
                                 int32_t width, int32_t height, uint32_t okEvent, uint32_t cancelEvent,
                                 uint32_t buttonTarget) {
  auto block = std::make_unique<PopupTextBlock>();
  block->flags = flags;
  // The field keeps its terminating zero: a longer text is cut where a character starts.
  const size_t n = GbkCutLength(text.substr(0, text.find('\0')), PopupTextBlock::kTextField - 1);
  // The copy writes no terminator, so it relies on the text field of a new block being zeroed.
  std::memcpy(block->text, text.data(), n);
  block->okEvent = okEvent;
  block->cancelEvent = cancelEvent;
  block->buttonTarget = buttonTarget;
  block->width = width;
  block->height = height;
  block->duration = duration;
  const ViewState view = GetViewInfo();
  // Each axis is centred on its own, so a caller can fix x and leave y to the view.
  if (x == kPopupCentre) x = view.width / 2;
  if (y == kPopupCentre) y = view.height / 2;
  PlaneEntity* plane = CreatePlaneEntity(kFocusLayer, x, y, width, height, kPopupKey, 0);
  if (!plane) return 0;
  // Must be set before ShowMessageBox, which finds the plane through this id.
  block->planeId = plane->GetId();
  ShowMessageBox(block.get());
  // The block is gone from here on, so nothing made by ShowMessageBox may hold a pointer into it.
  block.reset();
  // Set before the box is shown, so that it does not flash up at full strength. The buttons are
  // already linked to the plane and follow both calls.
  plane->SetDisplayFactor(kStartFactor);
  ShowEntity(plane, 1);
  const double fadeOut = FadeOutStep(duration);
  if (flags & popup_flag::kOkButton) {
    AddFactorApply(plane, kFadeInStep, 1.0, 0, 0, 0, nullptr, 0, 0);
    const uint32_t out = AddFactorApply(plane, fadeOut, 0.0, 0, 0, 0, nullptr, 0, 0);
    // The fade-out is registered now but held, so the box stays after fading in. The duration then
    // affects only the speed of the fade-out.
    QueueHoldApply(out, 1);
    return kPopupStays;
  }
  // Both fades carry this new id, which ties them into one sequence with the fade-in first.
  const uint32_t sequence = NewEventId();
  AddFactorApply(plane, kFadeInStep, 1.0, sequence, 0, 0, nullptr, 0, 0);
  return AddFactorApply(plane, fadeOut, 0.0, sequence, 0, 0, nullptr, 1, 0);
}

void GameBase::ShowMessageBox(PopupTextBlock* block) {
  Entity* entity = block ? entities_.GetEntity(block->planeId) : nullptr;
  // The type is checked because the cast below does not check it. A missing entity or another type
  // leaves the function with nothing drawn.
  if (!entity || entity->GetType() != entity_type::kPlane) return;
  auto* plane = static_cast<PlaneEntity*>(entity);
  if (!plane->Payload()) return;
  // Gives a z order from 10000 to 19999. It is random, so a newer box may lie below an older one.
  plane->SetZOrder(kBoxZ + std::rand() % kBoxZ);
  // In force only while the plane is fitted and resized; the real background is set before the
  // text is drawn.
  plane->SetBackColor(kFitBack);
  FontObject& font = ResourceManager::GetInstance().GetDefaultFont();
  // The font comes before FitToText, since the measured size depends on it.
  plane->SetFont(&font, 1);
  plane->FitToText(block->text);
  const int32_t h = GetFontHeight();
  const bool buttons = block->flags & (popup_flag::kOkButton | popup_flag::kCancelButton);
  // The pixels keep room for the buttons under the text; the entity is one
  // line taller still, so the box is drawn stretched over it.
  const int32_t width = plane->Payload()->Width();
  if (buttons) plane->Resize(width, plane->Payload()->Height() + 2 * h);
  // With a font height of 16 and text 40 high, the pixels are 72 high and the entity 88 with
  // buttons, or 40 and 56 without.
  plane->SetSize(width, plane->Payload()->Height() + h);
  plane->SetBackColor(kBoxBack);
  plane->SetTextAttr(kBoxText);
  plane->DrawText(0, 0, block->text);
  plane->DrawBorder(0);
  plane->Commit();
  Control* control = CreateControl();
  BindControl(control, plane, kBoxControlFlags);
  Control::SetEventActionOffset(control, control_event::kLeftDrag, engine_event::kDefaultActionBase);
  // A box without the OK flag ends here, so Cancel appears only together with OK.
  if (!(block->flags & popup_flag::kOkButton)) return;
  // The buttons are 3 by 2 font heights, 48 x 32 for a height of 16. Their place depends on
  // GetBottom, so the box must have its final size first.
  auto addButton = [&](const char* text, uint32_t event, int32_t x) {
    MessageBoxButton* button =
        CreateAdvancedButton(event, block->buttonTarget, x, plane->GetBottom() - h, 3 * h, 2 * h, 1);
    // If a button cannot be made, the box stays without it.
    if (!button || !button->Plane()) return;
    button->SetTextAttr(kBoxText, 0);
    button->SetEdgeColor(kBoxText, 0);
    button->SetTextFitted(text, 0, 0, 1, 0);
    // One above the box, so that the box does not cover its button.
    button->SetZOrder(plane->GetZOrder() + 1);
    button->SetDeleteParent(1);
    plane->AddChild(button->Plane(), kFollowBox);
  };
  if (!(block->flags & popup_flag::kCancelButton)) {
    addButton("确定", block->okEvent, plane->GetX());
    return;
  }
  // Two buttons stand at the thirds of the box: a width of 300 puts them 100 and 200 from its left
  // edge.
  addButton("确定", block->okEvent, plane->GetLeft() + width / 3);
  addButton("取消", block->cancelEvent, plane->GetLeft() + 2 * (width / 3));
}

void GameBase::ShowSystemInfo() {
  ResourceManager& resources = ResourceManager::GetInstance();
  const ScriptInterpreterInterface* scripts = resources.GetScriptInterpreter();
  // Values and labels are paired by position, so a new entry has to go into both lists at the same
  // place.
  const int values[] = {int(entities_.EntityCount()),
                        int(entities_.ControlCount()),
                        int(entities_.ApplyCount()),
                        int(resources.ResourceCount()),
                        int(resources.GetPaletteCount()),
                        int(entities_.ObjectCount()),
                        int(resources.GetMemResBytes()),
                        int(entities_.QueuedEventCount()),
                        int(entities_.Sound().Library().SampleCount()),
                        scripts ? int(scripts->GetLoadedScriptCount()) : 0,
                        scripts ? int(scripts->GetRunningScriptCount()) : 0};
  static const char* const kLabels[] = {"实体：", "控件：", "动画申请：", "资源：",   "调色板：", "核心类：",
                                        "系统内存：", "消息：", "音效：", "加载脚本：", "运行脚本："};
  std::string text = "<rightmargin=20;leftmargin=20>";
  for (size_t i = 0; i < std::size(values); ++i) {
    char line[96];
    // Each line switches to the value colour for the number and back again, so the next label is
    // drawn in the label colour.
    std::snprintf(line, sizeof line, " %s<color=%d>%d<color=%d;break>", kLabels[i], int(kValueColour), values[i],
                  int(kLabelColour));
    text += line;
  }
  // Because of the OK button, 1000 is no time limit here; it only gives a fade-out step of -0.1.
  // The text passes through the cut in ShowPopupText, so rows added at the end may be lost.
  ShowPopupText(text, popup_flag::kOkButton, 1000, kPopupCentre, kPopupCentre, 100, 80, 0, 0, 0);
}

void GameBase::ShowScreenSettings() {
  char text[512];
  const int v = int(kValueColour), l = int(kLabelColour);
  // Each number takes three arguments in this order: value colour, value, label colour. The format
  // and the argument list must change together. The last value is the step used by EdgeScroll.
  std::snprintf(text, sizeof text,
                "屏幕逻辑宽度:/c(%d)%d/c(%d)/n 屏幕逻辑高度:/c(%d)%d/c(%d)/n\t屏幕设备宽度:/c(%d)%d/c(%d)/n "
                "屏幕设备高度:/c(%d)%d/c(%d)/n 鼠标移动速度:/c(%d)%d/c(%d)/n",
                v, int(logicalWidth_), l, v, int(logicalHeight_), l, v, int(deviceWidth_), l, v, int(deviceHeight_),
                l, v, int(edgeScrollStep_), l);
  ShowPopupText(text, popup_flag::kOkButton, 1000, kPopupCentre, kPopupCentre, 100, 80, 0, 0, 0);
}

int GameBase::DebugPrintMousePoint(const InputState* state) {
  if (!state) return 1;
  char line[96];
  std::snprintf(line, sizeof line, "MousePoint:(%d,%d)\r\n", state->words[InputState::kPointerX],
                state->words[InputState::kPointerY]);
  AppendChatLine(line);
  std::snprintf(line, sizeof line, "GetObject:%d\r\n", state->words[InputState::kHoverControl]);
  AppendChatLine(line);
  return 1;
}

// Moves the entity of the control under the pointer to the pointer. If the state, the control or
// the entity is missing, nothing moves.
int GameBase::DragEntityToMouse(const InputState* state) {
  Control* control = state ? entities_.GetControl(uint32_t(state->words[InputState::kHoverControl])) : nullptr;
  Entity* entity = control ? entities_.GetEntity(control->GetEntityId()) : nullptr;
  if (!entity) return 1;
  // The pointer is in screen coordinates and the position in those of the entity's layer, so it is
  // converted first.
  const POINT p = entity->ScreenToLayer(state->words[InputState::kPointerX], state->words[InputState::kPointerY]);
  entity->SetPosition(p.x, p.y);
  entity->Commit();
  return 1;
}

int GameBase::EdgeScroll(const InputState* state) {
  // Scrolls only while the hover id names an existing control.
  if (!state || !entities_.GetControl(uint32_t(state->words[InputState::kHoverControl]))) return 1;
  const ViewState view = GetViewInfo();
  const int32_t w = view.width, h = view.height, s = edgeScrollStep_;
  const int32_t x = state->words[InputState::kPointerX], y = state->words[InputState::kPointerY];
  // With a width of 800 the zone is 791 to 800. The cursor is put back to 790, just outside, so
  // the view scrolls one step each time the pointer is pushed to the edge.
  if (w - kEdgeZone < x && x <= w) {
    // SetCursorPos takes screen coordinates, hence the window offset.
    SetCursorPos(windowLeft_ + w - kEdgeZone, windowTop_ + y);
    Surface()->ScrollView(s, 0);
  }
  if (0 <= x && x < kEdgeZone) {
    SetCursorPos(windowLeft_ + kEdgeZone, windowTop_ + y);
    Surface()->ScrollView(-s, 0);
  }
  // Tested apart from the sides, so a corner scrolls both ways. This call uses the x read at the
  // start, so there it overrides the sideways move of the cursor made above.
  if (0 <= y && y < kEdgeZone) {
    SetCursorPos(windowLeft_ + x, windowTop_ + kEdgeZone);
    Surface()->ScrollView(0, -s);
  }
  // At the bottom the cursor goes back onto the edge, so the next mouse
  // message there scrolls again.
  if (h - kEdgeZone < y && y <= h) {
    SetCursorPos(windowLeft_ + x, windowTop_ + h);
    Surface()->ScrollView(0, s);
  }
  return 1;
}
