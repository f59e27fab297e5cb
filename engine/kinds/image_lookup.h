// How kinds find an image by id: through the renderer of the entity's
// manager, else through the engine's resource manager.
#pragma once

#include <cstdint>

class Entity;
struct ImageRecord;

const ImageRecord* LookUpImage(const Entity& entity, uint32_t imageId);
