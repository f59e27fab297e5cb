// The per-kind drawing paths the render surface dispatches to by the kind
// code of an item's render descriptor. Each draws into `target`, writing
// only inside `area`.
#pragma once

#include "engine/core/entity.h"
#include "engine/transform/pixel_target.h"

class RenderSurface;

struct KindDrawing {
  RenderSurface& surface;
  PixelTarget& target;
  const RECT& area;
};

void DrawImageKind(const KindDrawing& d, const RenderDesc& desc, EntityGeometry g, double factor);
void DrawFrameAnimKind(const KindDrawing& d, const RenderDesc& desc, EntityGeometry g, double factor);
void DrawPooledListKind(const KindDrawing& d, const RenderDesc& desc, const EntityGeometry& g, double factor);
void DrawPlaneKind(const KindDrawing& d, const RenderDesc& desc, EntityGeometry g, double factor);
void DrawParticleKind(const KindDrawing& d, const RenderDesc& desc);
