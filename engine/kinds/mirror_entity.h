// Mirrors: draw another entity's render item (by layer and handle) with
// the mirror's own geometry.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/core/entity.h"

class MirrorEntity : public Entity {
 public:
  MirrorEntity() : Entity(entity_type::kMirror) {}
  // Refuses a null entity and a mirror of a mirror.
  void Setup(Entity* other, int copy);

 protected:
  void ReleasePayload() override { payload_.reset(); }

 private:
  std::unique_ptr<uint32_t[]> payload_;  // {handle, layer}
};
