/*
 * Points the mirror's render descriptor at a two-word copy of another entity's render item handle
 * and layer, optionally taking over its size, angle and display factor.
 */
#include "engine/kinds/mirror_entity.h"

namespace {

constexpr uint32_t kMirrorKindWord = 8;

}  // namespace

void MirrorEntity::Setup(Entity* other, int copy) {
  if (!other || other->GetType() == entity_type::kMirror) return;
  if (!payload_) {
    payload_.reset(new uint32_t[2]());
    NewRenderDesc();
  }
  // These are copies: call Setup again if the other entity's item or layer changes.
  payload_[0] = other->GetRenderItem();
  payload_[1] = uint32_t(other->GetLayer());
  RenderDesc* desc = MutableRenderDesc();
  desc->kind = entity_type::kMirror;
  desc->kindWord = kMirrorKindWord;
  desc->payload = payload_.get();
  if (copy) {
    SetSize(other->GetWidth(), other->GetHeight());
    SetAngle(other->GetAngle());
    SetDisplayFactor(other->GetDisplayFactor());
    Commit();
  }
}
