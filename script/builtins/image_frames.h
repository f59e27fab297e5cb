// An image frame named by a script, as the cut-out the engine draws.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/game_base.h"
#include "engine/kinds/plane_entity.h"

inline ImageRef ImageRefByName(const std::string& name, int index) {
  const ImageFrame frame = GameBase::GetImageFrameByName(name, static_cast<uint32_t>(index));
  return ImageRef{frame.imageId, frame.sourceX, frame.sourceY, frame.width, frame.height};
}
