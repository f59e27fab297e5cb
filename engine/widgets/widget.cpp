/*
 * Forwards a widget's moves, sizing, turns and visibility to the entity bound to its control, and
 * asks for input to be dispatched again when this changes what lies under a resting pointer. The
 * entity setters go through Change, which looks the entity up, runs the edit, commits it and,
 * unless told not to, calls OnGeometryChanged. That method compares the entity with the input
 * controller's state and posts kRedispatchInput on a mismatch. Focus, key and parent calls go to
 * the manager instead.
 */
#include "engine/widgets/widget.h"

#include "engine/core/control.h"
#include "engine/core/entity.h"
#include "engine/core/entity_manager.h"
#include "engine/core/input_controller.h"
#include "engine/core/input_state.h"
#include "engine/core/plane_geometry.h"

namespace {

constexpr uint32_t kWidgetBindFlags = kControlDeletesEntity | kControlDiesWithEntity;

}  // namespace

// The pointer is turned about the entity's world point from its angle to 0, so the test can use
// the unrotated edges. The edges themselves count as outside: with left 10 and right 20, x from 11
// to 19 passes.
bool PointerInside(const Entity& entity, const InputState& state) {
  const EntityGeometry& g = entity.Geometry();
  const POINT p = RotatePoint(state.words[InputState::kPointerX], state.words[InputState::kPointerY], g.worldX,
                              g.worldY, g.angle, 0);
  return entity.GetLeft() < p.x && p.x < entity.GetRight() && entity.GetTop() < p.y && p.y < entity.GetBottom();
}

Entity* Widget::BoundEntity() const {
  const Control* control = GetControl();
  return control ? manager_->GetEntity(control->GetEntityId()) : nullptr;
}

const InputState* Widget::PointerState() const {
  if (!manager_) return nullptr;
  Control* root = manager_->GetControl(manager_->GetRootControl());
  // The root control's handler may be of another type; the cast then gives null and the pointer
  // counts as unknown.
  const auto* input = root ? dynamic_cast<InputController*>(root->GetHandler()) : nullptr;
  return input ? input->GetState() : nullptr;
}

void Widget::QueueRedispatch() const {
  if (manager_) manager_->PostSystemEvent(engine_event::kRedispatchInput, nullptr);
}

template <class F>
void Widget::Change(F&& change, bool check) {
  Entity* entity = BoundEntity();
  if (!entity) return;
  change(*entity);
  // Commits before the check, so that OnGeometryChanged and its overrides see the finished change.
  entity->Commit();
  if (check) OnGeometryChanged();
}

void Widget::SetDefaultButtonActions() {
  using namespace control_event;
  if (Control* control = GetControl())
    for (uint32_t index : {kEnter, kLeave, kLeftDown, kLeftUp, kLeftClick})
      control->SetEventAction(index, index, controlId_, nullptr);
}

bool Widget::IsHotkeyPress(const InputState* state, uint32_t hotkey, const Entity* shown) const {
  constexpr int kKeyWord = 27;
  const Control* control = GetControl();
  // Hotkey 0 means none: without that test it would match a state whose key word is 0.
  return state && hotkey && uint32_t(state->words[kKeyWord]) == hotkey && control && control->HasAction8() && shown &&
         shown->IsVisible();
}

void Widget::BindEntity(Entity* entity) {
  if (manager_) manager_->BindControl(GetControl(), entity, kWidgetBindFlags);
}

void Widget::MoveBy(int32_t dx, int32_t dy) {
  Change([&](Entity& e) { e.MoveBy(dx, dy); });
}
void Widget::MoveTo(int32_t x, int32_t y) {
  Change([&](Entity& e) { e.SetPosition(x, y); });
}
void Widget::SetZOrder(int32_t z) {
  Change([&](Entity& e) { e.SetZOrder(z); });
}
void Widget::SetSize(int32_t width, int32_t height) {
  Change([&](Entity& e) { e.SetSize(width, height); });
}
void Widget::Scale(double sx, double sy) {
  // The casts drop the fraction, so scaling back need not restore the size: a width of 15 scaled
  // by 0.5 becomes 7, and scaled by 2 after that 14.
  Change([&](Entity& e) { e.SetSize(int32_t(e.GetWidth() * sx), int32_t(e.GetHeight() * sy)); });
}
void Widget::SetDisplayFactor(double factor) {
  Change([&](Entity& e) { e.SetDisplayFactor(factor); }, false);
}
void Widget::SetFlags(uint32_t flags) {
  Change([&](Entity& e) { e.SetFlags(flags); });
}
void Widget::SetClipRect(const int32_t* rect) {
  if (!rect) return;
  Change([&](Entity& e) { e.SetClipRect(rect[0], rect[1], rect[2], rect[3]); }, false);
}
void Widget::RotateBy(double degrees) {
  Change([&](Entity& e) { e.RotateBy(degrees); });
}
void Widget::SetAngle(double degrees) {
  Change([&](Entity& e) { e.SetAngle(degrees); });
}
void Widget::RotateAbout(int32_t x, int32_t y, double degrees) {
  Change([&](Entity& e) { e.RotateChildAbout(&e, x, y, degrees); });
}
void Widget::Show() {
  Change([](Entity& e) { e.Show(); });
}
void Widget::Hide() {
  Change([](Entity& e) { e.Hide(); });
}

void Widget::SetEnabled(int on) {
  Control* control = GetControl();
  if (!control) return;
  // Enabling acts on the control, not the entity, so there is nothing to commit, but the hover
  // check still runs.
  control->SetEnabled(on);
  OnGeometryChanged();
}

void Widget::SetFocus() {
  if (!manager_) return;
  manager_->SetFocus(controlId_);
  QueueRedispatch();
}

void Widget::KillFocus() {
  if (!manager_) return;
  manager_->KillFocus(controlId_);
  QueueRedispatch();
}

uint32_t Widget::TakeKeys() { return manager_ ? manager_->SetKeyTarget(controlId_) : 0; }

void Widget::ReleaseKeys() {
  // Clears the key target without restoring the one TakeKeys returned; a caller that wants it back
  // must set it.
  if (manager_) manager_->SetKeyTarget(0);
}

void Widget::AttachToParentId(uint32_t controlId) {
  if (manager_) manager_->AddChildControl(controlId, controlId_);
}

void Widget::AttachToParent(Control* parent) {
  if (parent) AttachToParentId(parent->GetId());
}

void Widget::SetAction(uint32_t index, uint32_t actionId, void* param) {
  Control* control = GetControl();
  if (control && index < kControlEventCount)
    control->SetEventAction(index, actionId ? actionId : index, controlId_, param);
}

void Widget::OnGeometryChanged() {
  const Entity* entity = BoundEntity();
  const InputState* state = PointerState();
  if (!entity || !entity->GetInputState() || !state) return;
  const bool hovered = uint32_t(state->words[0]) == entity->GetId();
  const bool inside = PointerInside(*entity, *state);
  // At most one of the two tests fires, when recorded hover and real position disagree. If
  // words[0] is 5 and entity 5 is hidden or moved away, it is the second; if entity 5 slides under
  // the pointer while words[0] is 8, it is the first.
  if (!hovered && entity->IsVisible() && inside) QueueRedispatch();
  if (hovered && (!entity->IsVisible() || !inside)) QueueRedispatch();
}

int32_t Widget::GetWidth() const {
  const Entity* entity = BoundEntity();
  return entity ? entity->GetWidth() : 0;
}

int32_t Widget::GetHeight() const {
  const Entity* entity = BoundEntity();
  return entity ? entity->GetHeight() : 0;
}

int Widget::IsVisible() const {
  const Entity* entity = BoundEntity();
  return entity && entity->IsVisible() ? 1 : 0;
}
