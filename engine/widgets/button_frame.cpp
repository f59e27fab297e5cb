/*
 * Builds a bar of button slots around one plain base entity, which is bound to the frame's control
 * and has the cap and middle images and the buttons' entities as its children. Init creates that
 * base, so it comes first. From there CreatePieces sizes the base, LayoutPieces sets out the
 * images and records an offset per slot, and PlaceButtons moves the buttons to those offsets.
 * Slots and pieces hold ids rather than pointers, so an object deleted elsewhere shows up as a
 * failed look-up. Pointer events fade the base in and out, and the end of the fade-in comes back
 * as an event that can enable the buttons.
 */
#include "engine/widgets/button_frame.h"

#include "engine/core/control.h"
#include "engine/core/entity.h"
#include "engine/core/entity_manager.h"
#include "engine/kinds/image_entity.h"
#include "engine/kinds/plane_entity.h"
#include "engine/actions/apply_scheduler.h"
#include "engine/render/render_surface.h"

namespace {

constexpr uint32_t kBindFlags = kControlDeletesEntity | kControlDiesWithEntity;
// Position, delete, show, display factor, commit, scale and z order follow the bar.
constexpr uint32_t kFollowBar = link_flag::kOwned | link_flag::kRotation | link_flag::kShowHide | link_flag::kFactor |
                                link_flag::kCommit | link_flag::kSize | link_flag::kZOrder | link_flag::kMove;
// These index the style's images and also pieces_, where the middle piece of button i sits at
// kMiddle + i.
constexpr int kLeftCap = 0, kRightCap = 1, kMiddle = 2;
constexpr uint32_t kRefreshEvent = 14;
constexpr double kFadeStep = 0.1;
constexpr uint32_t kNoBlend = 0xFF00FF;
constexpr int kCancelLevel = 3;  // above every builder's level

}  // namespace

Entity* BUTTONFRAME::BaseEntity() const { return manager_ ? manager_->GetEntity(baseId_) : nullptr; }

void BUTTONFRAME::OnRelease() {
  slots_.clear();
  pieces_.clear();
}

// buttonCount_ stays 0 until Init or SetButtons has passed its manager check, so before that every
// index is refused here and callers do not reach their own use of manager_.
bool BUTTONFRAME::ValidIndex(int32_t index, const char* error) const {
  if (index >= 0 && index < buttonCount_) return true;
  if (manager_) manager_->Log(error);
  return false;
}

int BUTTONFRAME::Init(int32_t count, const ButtonFrameStyle* style, uint32_t flags) {
  if (!manager_) return 0;
  if (count < 0) count = 0;
  buttonCount_ = count;
  flags_ = flags;
  style_ = style;
  Entity* base = manager_->CreateEntity(entity_type::kPlain, 0, 0, 0, 0, 0, 0, 1, 0, 1.0);
  baseId_ = base->GetId();
  base->AttachToRenderer(manager_->GetRenderSurface(), kFocusLayer);
  manager_->BindControl(GetControl(), base, kBindFlags);
  // The flag and the slots have to be set before CreatePieces: LayoutPieces returns early while
  // the flag is false, and it writes the offsets into slots_.
  initialised_ = true;
  slots_.assign(size_t(count), ButtonSlot{});
  if (style_) CreatePieces();
  return 1;
}

// The action is set on the frame's own control, not on the control in a slot. Returns 0 before
// Init or without a control.
uint32_t BUTTONFRAME::SetButtonAction(uint32_t index, uint32_t actionId, uint32_t target) {
  Control* control = GetControl();
  if (!initialised_ || !control) {
    if (manager_) manager_->Log("按键框控件设定错误，框体尚未初始化");
    return 0;
  }
  return control->SetEventAction(index, actionId, target, nullptr);
}

Control* BUTTONFRAME::GetButton(int32_t index) {
  if (!ValidIndex(index, "BUTTONFRAME::GetButton错误,一个越界的请求")) return nullptr;
  // A button deleted elsewhere leaves its stale id; the look-up says it is gone.
  return manager_->GetControl(slots_[size_t(index)].controlId);
}

// Makes one image per cap and one per button, then lays them out. With 3 buttons, caps 10 wide and
// a middle 40 wide, the base becomes 3 * 40 + 10 + 10 = 140 wide and there are 5 pieces. The
// height is the left cap's.
void BUTTONFRAME::CreatePieces() {
  Entity* base = BaseEntity();
  if (!style_ || !style_->pieces || !base) return;
  const ImageFrame* part = style_->pieces;
  pieceCount_ = buttonCount_ + 2;
  base->SetSize(buttonCount_ * part[kMiddle].width + part[kRightCap].width + part[kLeftCap].width,
                part[kLeftCap].height);
  base->Commit();
  // One level above the base; OnButton puts the buttons at base + 2, one above the pieces.
  const int32_t z = base->GetZOrder() + 1;
  pieces_.clear();
  for (int32_t i = 0; i < pieceCount_; ++i) {
    // With 3 buttons the images used are 0, 1, 2, 2, 2: all middles share one frame.
    const ImageFrame& ref = part[i < kMiddle ? i : kMiddle];
    auto* piece = static_cast<ImageEntity*>(
        manager_->CreateEntity(entity_type::kImage, 0, 0, 0, ref.width, ref.height, 0, z, 0, 1.0));
    piece->SetImage(ref.imageId, ref.sourceX, ref.sourceY, ref.width, ref.height, kNoBlend);
    piece->AttachToRenderer(manager_->GetRenderSurface(), kFocusLayer);
    base->AddChild(piece, kFollowBar);
    pieces_.push_back(piece->GetId());
  }
  LayoutPieces();
}

// Positions are centres, so half widths are added while running from the left edge. For a base at
// x 500, 140 wide, with caps of 10 and middles of 40: x0 is 430, the left cap goes to 435, the
// middles to 460, 500 and 540, and the right cap to 565. The slot offsets become -40, 0 and 40.
void BUTTONFRAME::LayoutPieces() {
  Entity* base = BaseEntity();
  if (!initialised_ || !base || !style_ || !style_->pieces) return;
  const ImageFrame* part = style_->pieces;
  const int32_t x0 = base->GetX() - (base->GetWidth() + 1) / 2, y = base->GetY();
  // Skips a piece that was not created or has been deleted since.
  auto place = [&](size_t piece, int32_t x) {
    if (Entity* e = piece < pieces_.size() ? manager_->GetEntity(pieces_[piece]) : nullptr) {
      e->SetPosition(x, y);
      e->Commit();
    }
  };
  place(kLeftCap, x0 + (part[kLeftCap].width + 1) / 2);
  int32_t run = x0 + part[kLeftCap].width;
  for (int32_t i = 0; i < buttonCount_; ++i) {
    const int32_t centre = run + (part[kMiddle].width + 1) / 2;
    place(size_t(kMiddle + i), centre);
    // Kept relative to the base, so PlaceButtons can find the spot again after the base has moved.
    slots_[size_t(i)].offsetX = centre - base->GetX();
    slots_[size_t(i)].offsetY = y - base->GetY();
    run += part[kMiddle].width;
  }
  place(kRightCap, run + (part[kRightCap].width + 1) / 2);
  PlaceButtons();
}

// Returns how many slots hold a control with a live entity; the others are passed over.
int BUTTONFRAME::PlaceButtons() {
  Entity* base = BaseEntity();
  if (!base) return 0;
  int placed = 0;
  for (int32_t i = 0; i < buttonCount_; ++i) {
    Control* control = GetButton(i);
    Entity* entity = control ? manager_->GetEntity(control->GetEntityId()) : nullptr;
    if (!entity) continue;
    ++placed;
    const ButtonSlot& slot = slots_[size_t(i)];
    entity->SetPosition(base->GetX() + slot.offsetX, base->GetY() + slot.offsetY);
    if ((slot.width || slot.height) && (slot.width != entity->GetWidth() || slot.height != entity->GetHeight()))
      entity->SetSize(slot.width, slot.height);
    entity->Commit();
    // The refresh may delete the button: look it up again next time.
    control->SendEvent(kRefreshEvent, nullptr);
  }
  return placed;
}

// Puts a control into a slot and returns the one that was there, or null. A null control empties
// the slot; a control already in this slot is returned with nothing changed.
Control* BUTTONFRAME::OnButton(int32_t index, Control* control) {
  if (!ValidIndex(index, "BUTTONFRAME::OnButton()错误,一个越界的请求")) return nullptr;
  ButtonSlot& slot = slots_[size_t(index)];
  if (control && slot.controlId == control->GetId()) return control;
  // Looked up before the slot's id is overwritten, as the id is the slot's sole link to the old
  // button.
  Control* previous = manager_->GetControl(slot.controlId);
  slot.controlId = control ? control->GetId() : 0;
  Entity* base = BaseEntity();
  if (Entity* entity = control ? manager_->GetEntity(control->GetEntityId()) : nullptr; entity && base) {
    entity->SetZOrder(base->GetZOrder() + 2);
    base->AddChild(entity, kFollowBar);
  }
  PlaceButtons();
  return previous;
}

Control* BUTTONFRAME::OffButton(int32_t index) {
  if (!ValidIndex(index, "BUTTONFRAME::OffButton()错误,一个越界的请求")) return nullptr;
  ButtonSlot& slot = slots_[size_t(index)];
  Control* control = manager_->GetControl(slot.controlId);
  if (!control) return nullptr;
  if (Entity* base = BaseEntity()) base->RemoveChild(control->GetEntityId());
  // Cleared before PlaceButtons, which would otherwise move the detached button back and send it a
  // refresh.
  slot.controlId = 0;
  PlaceButtons();
  return manager_->GetControl(control->GetId());
}

void BUTTONFRAME::DeletePieces() {
  Entity* base = BaseEntity();
  for (uint32_t id : pieces_) {
    if (base) base->RemoveChild(id);
    manager_->DeleteEntity(id);
  }
  pieces_.clear();
  pieceCount_ = 0;
}

// Changes count or style and refills the slots from 0 in the old order, closing gaps. A negative
// count or null style keeps the current one. With slots 0, 2 and 3 of 4 filled and a new count of
// 2, two buttons go to slots 0 and 1 and the result is 1; mode 1 also deletes that leftover
// button. Returns -1 if nothing changes or there is no manager.
int BUTTONFRAME::SetButtons(int32_t count, const ButtonFrameStyle* style, int mode) {
  if (!manager_ || (count == buttonCount_ && style == style_)) return -1;
  if (count < 0) count = buttonCount_;
  if (!style) style = style_;
  // Ids, since the refresh sent while placing may delete a button; a dead id later yields null and
  // leaves its slot empty.
  std::vector<uint32_t> kept;
  for (int32_t i = 0; i < buttonCount_; ++i)
    if (Control* control = OffButton(i)) kept.push_back(control->GetId());
  // Changed after the loop above, which empties the old slots, and before CreatePieces, which
  // counts and lays out by the new values.
  buttonCount_ = count;
  slots_.assign(size_t(count), ButtonSlot{});
  DeletePieces();
  style_ = style;
  if (style_) CreatePieces();
  size_t next = 0;
  for (; next < kept.size() && int32_t(next) < buttonCount_; ++next) OnButton(int32_t(next), manager_->GetControl(kept[next]));
  PlaceButtons();
  const int left = int(kept.size() - next);
  if (mode == 1)
    for (; next < kept.size(); ++next)
      if (manager_->GetControl(kept[next])) manager_->DeleteControl(kept[next]);
  return left;
}

int BUTTONFRAME::HandleEvent(EngineEvent* event) {
  const auto* state = static_cast<const InputState*>(event->param);
  switch (event->id) {
    case control_event::kEnter:
      if (!(flags_ & button_frame_flag::kFadeWithPointer)) return 0;
      if (state) OnPointerOver(*state);
      return 1;
    case control_event::kLeave:
      if (!(flags_ & button_frame_flag::kFadeWithPointer)) return 0;
      if (state) OnPointerOut(*state);
      return 1;
    case kRefreshEvent:
      if (!(flags_ & button_frame_flag::kEnableAfterFadeIn)) return 0;
      EnableButtons(1);
      return 1;
    default:
      return 0;
  }
}

void BUTTONFRAME::OnPointerOver(const InputState& state) {
  const Entity* base = BaseEntity();
  if (!base || active_ || !PointerInside(*base, state)) return;
  active_ = true;
  Fade(kFadeStep, 1.0);
}

// A leave event with the pointer still within the base is ignored, so the bar stays active.
void BUTTONFRAME::OnPointerOut(const InputState& state) {
  const Entity* base = BaseEntity();
  if (!base || !active_ || PointerInside(*base, state)) return;
  // Has to precede EnableButtons(0), which refuses to disable while the bar is active.
  active_ = false;
  EnableButtons(0);
  Fade(-kFadeStep, 0.0);
}

void BUTTONFRAME::Fade(double step, double target) {
  GameBase* game = manager_ ? manager_->GetGame() : nullptr;
  Entity* base = BaseEntity();
  if (!GetControl() || !base || !game) return;
  // Comes before either AddFactorApply, so the cancel is aimed at the earlier fade and not at the
  // one about to start.
  game->QueueCancelApplies(baseId_, kCancelLevel, cancel_mode::kDropEvent);
  if (step > 0) {
    fadeEnd_ = {};
    fadeEnd_.words[InputState::kHoverControl] = int32_t(controlId_);
    // The end event is addressed to this frame's control and reaches HandleEvent as kRefreshEvent.
    // Its param is a member because the fade outlasts this call.
    game->AddFactorApply(base, step, target, 0, 0, kRefreshEvent, &fadeEnd_, 0, controlId_);
    return;
  }
  for (const ButtonSlot& slot : slots_) {
    Control* control = manager_->GetControl(slot.controlId);
    Entity* entity = control ? manager_->GetEntity(control->GetEntityId()) : nullptr;
    if (!entity) continue;
    if (entity->GetType() == entity_type::kImage) static_cast<ImageEntity*>(entity)->SetDrawValue(kNoBlend);
    else if (entity->GetType() == entity_type::kPlane) static_cast<PlaneEntity*>(entity)->SetBlendColor(kNoBlend);
    else continue;
    entity->Commit();
    control->SetEnabled(0);
  }
  // No end event here: fading out has nothing left to enable.
  game->AddFactorApply(base, step, target, 0, 0, 0, nullptr, 0, 0);
}

// Acts if the request agrees with active_, so a fade-in's end event that arrives after the pointer
// has left enables nothing.
void BUTTONFRAME::EnableButtons(int on) {
  if ((on && !active_) || (!on && active_)) return;
  for (const ButtonSlot& slot : slots_) {
    Control* control = manager_->GetControl(slot.controlId);
    Entity* entity = control ? manager_->GetEntity(control->GetEntityId()) : nullptr;
    if (!entity || (entity->GetType() != entity_type::kImage && entity->GetType() != entity_type::kPlane)) continue;
    control->SetEnabled(on);
    if (Control* still = manager_->GetControl(slot.controlId)) still->SendEvent(kRefreshEvent, nullptr);
  }
}
