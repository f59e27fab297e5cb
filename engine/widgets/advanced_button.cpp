/*
 * Draws a clickable button on a plane entity and turns the events it receives into looks, sounds
 * and a posted click. The button remembers its plane by id and looks it up again for each use.
 * Create or CreateAt comes first: it makes the plane, binds it to the control and fills the click
 * record. The setters mostly store the look in fields, from which Refresh repaints the plane.
 * OnEvent changes the state bits and the display factor, and MessageBoxButton adds the deletion of
 * its box to a left click.
 */
#include "engine/widgets/advanced_button.h"

#include <algorithm>
#include <cstring>

#include "engine/core/control.h"
#include "engine/core/entity_manager.h"
#include "engine/core/input_state.h"
#include "engine/kinds/plane_entity.h"
#include "engine/render/render_surface.h"
#include "engine/sound/sound_player.h"
#include "engine/text/fit_text.h"
#include "platform/core/gbk.h"

namespace {

constexpr uint32_t kBindFlags = kControlDeletesEntity | kControlDiesWithEntity;
// Doubles as the mark for no border: Refresh skips an edge of this colour.
constexpr COLORREF kNone = 0xFF00FF;
// The pressed factor also serves disabled buttons.
constexpr double kOverFactor = 1.0, kIdleFactor = 0.8, kPressedFactor = 0.3;
// Both ends are inclusive, and OnEvent returns early outside them. A case for an id above 76 is
// reached only if kLastEvent grows with it.
constexpr uint32_t kFirstEvent = 2, kLastEvent = 76;

// A text ends at its first zero byte, if it has one.
std::string_view UpToZero(std::string_view text) { return text.substr(0, text.find('\0')); }

}  // namespace

// The type is checked before the cast, so an id that finds no entity, or one of another kind,
// gives null. Callers must test the result each time.
PlaneEntity* AdvancedButton::Plane() const {
  Entity* entity = manager_ ? manager_->GetEntity(planeId_) : nullptr;
  return entity && entity->GetType() == entity_type::kPlane ? static_cast<PlaneEntity*>(entity) : nullptr;
}

void AdvancedButton::OnAttached() { SetDefaultButtonActions(); }

void AdvancedButton::SetIdleLook() { SetFactor(kIdleFactor); }

// Changes the factor alone, neither the state bits nor the painted content, so pointer events need
// no full Refresh.
void AdvancedButton::SetFactor(double factor) {
  if (PlaneEntity* plane = Plane()) {
    plane->SetDisplayFactor(factor);
    plane->Commit();
  }
}

// The plane id must be stored before SetIdleLook, which finds the plane through it. The click
// record gets no target and no param here, and OnCreated runs last, when plane, binding and record
// are in place.
int AdvancedButton::Create(uint32_t eventId, int32_t x, int32_t y, int32_t width, int32_t height, int shown) {
  if (!manager_) return 0;
  auto* plane = static_cast<PlaneEntity*>(
      manager_->CreateEntity(entity_type::kPlane, 0, x, y, width, height, 0, 1, shown, 1.0));
  planeId_ = plane->GetId();
  plane->Setup(width, height, 0, kNone);
  plane->AttachToRenderer(manager_->GetRenderSurface(), kFocusLayer);
  plane->SetBlendColor(blend_);
  SetIdleLook();
  manager_->BindControl(GetControl(), plane, kBindFlags);
  click_ = {eventId, nullptr, 0, nullptr};
  OnCreated();
  return 1;
}

// Lets the game build the plane and takes a target and a param for the click record. Without a
// manager, game or plane it returns 0 and leaves the stored id and click record as they were.
int AdvancedButton::CreateAt(uint32_t target, uint32_t eventId, void* param, int32_t x, int32_t y, int32_t width,
                             int32_t height, int shown) {
  GameBase* game = manager_ ? manager_->GetGame() : nullptr;
  PlaneEntity* plane = game ? game->CreatePlaneEntity(kFocusLayer, x, y, width, height, kNone, 0) : nullptr;
  if (!plane) return 0;
  planeId_ = plane->GetId();
  plane->SetBlendColor(blend_);
  if (shown) plane->Show();
  else plane->Hide();
  plane->Commit();
  SetIdleLook();
  manager_->BindControl(GetControl(), plane, kBindFlags);
  click_ = {eventId, param, target, nullptr};
  return 1;
}

void AdvancedButton::SetBlendColor(COLORREF colour) {
  PlaneEntity* plane = Plane();
  if (!plane) return;
  // Kept in the button as well, because Refresh sets it on the plane again before painting.
  blend_ = colour;
  plane->SetBlendColor(colour);
}

void AdvancedButton::StoreText(std::string_view text) {
  // The field holds 255 bytes and its zero; a longer text is cut where a
  // character starts.
  text = UpToZero(text);
  // A double-byte character that would straddle the limit is left out whole, so the stored text
  // never ends in half a character.
  const size_t n = GbkCutLength(text, kTextField - 1);
  std::memcpy(text_, text.data(), n);
  text_[n] = 0;
}

void AdvancedButton::SetText(int32_t x, int32_t y, std::string_view text, int redraw) {
  textX_ = x;
  textY_ = y;
  StoreText(text);
  Redraw(redraw);
}

// FitTextInBox works from the payload's size and the plane's text attributes, and its result
// becomes the text origin. Without a plane or payload neither text nor position changes, whereas
// SetText stores both regardless.
void AdvancedButton::SetTextFitted(std::string_view text, int32_t marginX, int32_t marginY, int redraw,
                                   int32_t fixedSize) {
  PlaneEntity* plane = Plane();
  if (!plane || !plane->Payload()) return;
  std::string fitted(UpToZero(text));
  const POINT origin = FitTextInBox(plane->Payload()->Width(), plane->Payload()->Height(), fitted,
                                    plane->TextAttributes(), marginX, marginY, fixedSize);
  textX_ = origin.x;
  textY_ = origin.y;
  StoreText(fitted);
  Redraw(redraw);
}

void AdvancedButton::SetTextAttr(COLORREF colour, int redraw) {
  PlaneEntity* plane = Plane();
  if (!plane) return;
  plane->SetTextAttr(colour);
  Redraw(redraw);
}

void AdvancedButton::SetFillColor(COLORREF colour, int redraw) {
  // Fill and image exclude each other: look_ names one of them, so the later of SetFillColor and
  // SetImage wins.
  look_ = button_look::kFilled;
  fill_ = colour;
  Redraw(redraw);
}

void AdvancedButton::SetEdgeColor(COLORREF colour, int redraw) {
  // Independent of look_, so a border can go with a fill or an image.
  edge_ = colour;
  Redraw(redraw);
}

void AdvancedButton::SetImage(const ImageFrame& image, double angle, double factor, int redraw) {
  look_ = button_look::kImage;
  image_ = image;
  imageAngle_ = angle;
  imageFactor_ = factor;
  Redraw(redraw);
}

void AdvancedButton::SetSounds(int32_t enter, int32_t press, int32_t leave) {
  enterSound_ = enter;
  pressSound_ = press;
  leaveSound_ = leave;
}

// Paints in layers, background first, then fill or image, then border and text, so that each lies
// over the one before; Commit comes after all of them. The factor is worked out afresh from the
// state bits, which is why event handlers must keep those bits in step with the factor they set.
void AdvancedButton::Refresh() {
  PlaneEntity* plane = Plane();
  if (!plane) return;
  plane->SetBlendColor(blend_);
  plane->FillBackColor();
  if (look_ == button_look::kFilled) plane->SetBackColor(fill_);
  if (look_ == button_look::kImage) {
    const ImageRef ref{image_.imageId, image_.sourceX, image_.sourceY, image_.width, image_.height};
    plane->DrawImage(0, 0, ref, 0, 0, imageAngle_, imageFactor_, kNone);
  }
  if (edge_ != kNone) plane->DrawBorder(edge_);
  const Control* control = GetControl();
  double factor;
  // A hidden button cannot be under the pointer, so that bit is dropped, while a pressed bit
  // stays. The factor is 0.8 if the control has action 8, otherwise 0.3.
  if (!plane->IsVisible()) {
    state_ = (state_ | button_state::kNormal) & ~button_state::kPointerOver;
    // A missing control counts as one without the action.
    factor = control && control->HasAction8() ? kIdleFactor : kPressedFactor;
  } else if (state_ & button_state::kPressed) {
    // Tested before the pointer bit, so a button both pressed and under the pointer gets 0.3 and
    // not 1.0.
    factor = kPressedFactor;
  } else if (state_ & button_state::kPointerOver) {
    factor = kOverFactor;
  } else {
    factor = kIdleFactor;
  }
  plane->SetDisplayFactor(factor);
  plane->DrawText(textX_, textY_, text_);
  plane->Commit();
}

void AdvancedButton::PlaySound(int32_t id) {
  // Id 0 means no sound.
  if (id && manager_) manager_->Sound().PlayEffectResource(uint32_t(id), "sound");
}

// The mouse click and the hotkey both end here, so they post the same record.
void AdvancedButton::PostClick() {
  if (manager_) manager_->PostEventRecord(&click_, kPostNow);
}

// Takes the click's id and target but neither its param nor the user data, which has events of its
// own.
void AdvancedButton::SaveSnapshot(ButtonSnapshot& out) const {
  out.look = look_;
  std::memcpy(out.text, text_, sizeof out.text);
  out.textX = textX_;
  out.textY = textY_;
  out.blend = blend_;
  out.fill = fill_;
  out.edge = edge_;
  out.image = image_;
  out.imageAngle = imageAngle_;
  out.imageFactor = imageFactor_;
  out.state = state_;
  out.hotkey = hotkey_;
  out.clickId = click_.id;
  out.clickTarget = click_.target;
  out.enterSound = enterSound_;
  out.pressSound = pressSound_;
  out.leaveSound = leaveSound_;
  out.userValue = userValue_;
}

// Sets fields only and leaves the plane alone, so the restored look shows at the next Refresh. The
// click param becomes null.
void AdvancedButton::RestoreSnapshot(const ButtonSnapshot& in) {
  look_ = in.look;
  // The view spans the whole field, so a text without a closing zero is still read within bounds
  // and then cut by StoreText.
  StoreText(std::string_view(in.text, sizeof in.text));
  textX_ = in.textX;
  textY_ = in.textY;
  blend_ = in.blend;
  fill_ = in.fill;
  edge_ = in.edge;
  image_ = in.image;
  imageAngle_ = in.imageAngle;
  imageFactor_ = in.imageFactor;
  state_ = in.state;
  hotkey_ = in.hotkey;
  click_ = {in.clickId, nullptr, in.clickTarget, nullptr};
  enterSound_ = in.enterSound;
  pressSound_ = in.pressSound;
  leaveSound_ = in.leaveSound;
  userValue_ = in.userValue;
}

// The caller must fill in size and kind even in a block that is only to be written to; otherwise
// the snapshot event does nothing.
static ButtonSnapshot* CheckedSnapshot(void* param) {
  auto* snapshot = static_cast<ButtonSnapshot*>(param);
  if (!snapshot || snapshot->size != sizeof(ButtonSnapshot) || snapshot->kind != ButtonSnapshot::kKind) return nullptr;
  return snapshot;
}

// The meaning of param depends on the id: input state, text, snapshot or user data block. The four
// snapshot and user data events return 0, everything else 1.
int AdvancedButton::OnEvent(EngineEvent* event) {
  using namespace control_event;
  const uint32_t id = event->id;
  if (id < kFirstEvent || id > kLastEvent) return 1;
  // Cast before the id is known, so it may be read only in cases whose events carry an input
  // state, here drag and key down.
  const auto* state = static_cast<const InputState*>(event->param);
  switch (id) {
    case kEnter:
      state_ = (state_ & ~button_state::kNormal) | button_state::kPointerOver;
      PlaySound(enterSound_);
      SetFactor(kOverFactor);
      return 1;
    case kLeave:
      state_ = (state_ & ~button_state::kPointerOver) | button_state::kNormal;
      PlaySound(leaveSound_);
      SetFactor(kIdleFactor);
      return 1;
    case kLeftDown:
      state_ |= button_state::kPressed;
      PlaySound(pressSound_);
      SetFactor(kPressedFactor);
      return 1;
    case kLeftUp:
      state_ = button_state::kNormal;
      SetFactor(kOverFactor);
      return 1;
    case kLeftClick:
      PostClick();
      return 1;
    case kLeftDrag:
      if (state) MoveTo(state->words[InputState::kPointerX], state->words[InputState::kPointerY]);
      return 1;
    case button_event::kRefresh:
      Refresh();
      return 1;
    case kKeyDown: {
      // A hotkey gives the press sound and the click but leaves state bits and factor alone, so
      // the button does not look pressed.
      if (IsHotkeyPress(state, hotkey_, Plane())) {
        PlaySound(pressSound_);
        PostClick();
      }
      return 1;
    }
    case engine_event::kDisabled:
      // Disabling borrows the pressed bit, so a Refresh in the meantime keeps the 0.3 factor of a
      // visible button.
      state_ |= button_state::kPressed;
      SetFactor(kPressedFactor);
      return 1;
    case engine_event::kEnabled:
      state_ &= ~button_state::kPressed;
      SetFactor(kIdleFactor);
      return 1;
    case button_event::kSetText:
      if (event->param) SetTextFitted(static_cast<const char*>(event->param), 0, 0, 1, 0);
      return 1;
    case button_event::kSaveSnapshot:
      if (ButtonSnapshot* out = CheckedSnapshot(event->param)) SaveSnapshot(*out);
      return 0;
    case button_event::kRestoreSnapshot:
      if (const ButtonSnapshot* in = CheckedSnapshot(event->param)) RestoreSnapshot(*in);
      return 0;
    case button_event::kReadUserData:
      if (auto* block = static_cast<ButtonUserDataBlock*>(event->param)) {
        // The smaller size wins: 40 stored bytes read into a block of 16 copy 16, and copied tells
        // the caller so.
        block->copied = std::min(block->bytes.size(), userData_.size());
        std::copy_n(userData_.begin(), block->copied, block->bytes.begin());
      }
      return 0;
    case button_event::kWriteUserData:
      if (auto* block = static_cast<ButtonUserDataBlock*>(event->param)) {
        // Replaces the old data entirely, so a shorter block also shortens what is stored.
        userData_.assign(block->bytes.begin(), block->bytes.end());
        block->copied = userData_.size();
      }
      return 0;
    default:
      return 1;
  }
}

// The base handler runs first, so the click is posted before the request to delete the box.
int MessageBoxButton::HandleEvent(EngineEvent* event) {
  const int result = OnEvent(event);
  if (event->id != control_event::kLeftClick || !manager_) return result;
  // Deleting the box deletes this button and its control; that happens
  // once this handler has returned, through the deferred deletion.
  const PlaneEntity* plane = Plane();
  if (!plane) return result;
  // Without a parent, or when deleteParent_ is off, the button's own plane is deleted instead.
  const Entity* parent = deleteParent_ ? plane->GetParent() : nullptr;
  manager_->PostSystemEvent(engine_event::kDeleteEntity, IdParam(parent ? parent->GetId() : plane->GetId()));
  return result;
}
