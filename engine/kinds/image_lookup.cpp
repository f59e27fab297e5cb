/*
 * Finds an image by id through the render surface of the entity's manager; the resource manager is
 * asked only when the entity has no manager, not after a miss on the surface.
 */
#include "engine/kinds/image_lookup.h"

#include "engine/core/entity.h"
#include "engine/core/entity_manager.h"
#include "engine/render/render_surface.h"
#include "engine/resource/resource_manager.h"

const ImageRecord* LookUpImage(const Entity& entity, uint32_t imageId) {
  if (imageId == 0) return nullptr;
  if (EntityManager* manager = entity.GetEntityManager()) return manager->GetRenderSurface()->FindImage(imageId);
  return ResourceManager::GetInstance().GetImage(imageId);
}
