/*
 * Paints 32-bit pixels into a buffer the entity owns and draws that buffer into the frame. Setup
 * has to succeed first: without a payload the painting calls leave no pixels behind. Colours come
 * in as COLORREF and are converted by SwapRedBlue, where the transparent one ends with alpha 0.
 * Text and image drawing is followed by KeyToAlpha, which applies the same rule to the finished
 * pixels and then calls Commit. The render descriptor points at the same payload, which
 * DrawPlaneKind and the layer's pixel hit test read.
 */
#include "engine/kinds/plane_entity.h"

#include <algorithm>

#include "engine/core/engine_result.h"
#include "engine/core/plane_geometry.h"
#include "engine/kinds/image_lookup.h"
#include "engine/render/kind_drawing.h"
#include "engine/render/render_surface.h"
#include "engine/transform/pixel_transform.h"

namespace {

constexpr uint32_t kPlaneKindWord = 112;
constexpr int32_t kDefaultWeight = 400;

// The casts to 16 bits hold because both callers have checked the sides against kLargestSide. Old
// pixels are wiped: 10 x 5 leaves 200 zero bytes.
void SizeImage(ImageRecord& image, int32_t width, int32_t height) {
  image.width = uint16_t(width);
  image.height = uint16_t(height);
  image.frameCount = 1;
  image.flags = kImageOwnAlpha;
  image.colourKey = kNoColourKey;
  image.pixels.assign(size_t(width) * size_t(height) * 4, 0);
}

}  // namespace

// COLORREF keeps red in its low byte, the pixel keeps blue there: RGB(255, 128, 0) is 0x000080FF
// and becomes 0xFFFF8000, or 0x00FF8000 when it is the transparent colour.
uint32_t SwapRedBlue(COLORREF colour, COLORREF transparent) {
  const uint32_t rgb = uint32_t(GetRValue(colour)) << 16 | uint32_t(GetGValue(colour)) << 8 | GetBValue(colour);
  return colour == transparent ? rgb : 0xFF000000u | rgb;
}

uint32_t PlaneEntity::Setup(int32_t width, int32_t height, int32_t, COLORREF backColour) {
  // Negative and zero sizes are refused, as are sizes no image can hold.
  if (width < 1 || height < 1 || width > kLargestSide || height > kLargestSide) return 0;
  if (payload_) ReleasePayload();
  payload_ = std::make_unique<PlanePayload>();
  SizeImage(payload_->image, width, height);
  payload_->backColour = backColour;
  *NewRenderDesc() = RenderDesc{entity_type::kPlane, 0, kPlaneKindWord, width, height, payload_.get(), 0};
  attributes_ = FontAttributes{};
  attributes_.SetFace("宋体");
  attributes_.size = height / 2;
  attributes_.weight = kDefaultWeight;
  attributes_.wrap = 1;
  SetSize(width, height);
  FillBackColor();
  return kEngineSuccess;
}

uint32_t PlaneEntity::FillBackColor() {
  if (!payload_) return 0;
  // A transparent background is stored as plain 0, without the colour's red, green and blue.
  const uint32_t pixel = payload_->backColour == payload_->transparent
                             ? 0
                             : SwapRedBlue(payload_->backColour, payload_->transparent);
  std::fill_n(payload_->Pixels(), payload_->PixelCount(), pixel);
  return pixel;
}

void PlaneEntity::SetBackColor(COLORREF colour) {
  if (!payload_) return;
  payload_->backColour = colour;
  FillBackColor();
}

void PlaneEntity::SetBlendColor(COLORREF colour) {
  if (payload_) payload_->blend = colour;
}

// Compares whole words, alpha included, so a pixel with the right colour but another alpha stays
// as it is.
uint32_t PlaneEntity::ReplaceColor(COLORREF from, COLORREF to) {
  if (!payload_) return 0;
  const uint32_t a = SwapRedBlue(from, payload_->transparent), b = SwapRedBlue(to, payload_->transparent);
  std::replace(payload_->Pixels(), payload_->Pixels() + payload_->PixelCount(), a, b);
  return b;
}

void PlaneEntity::SetPixel(int32_t x, int32_t y, COLORREF colour) {
  if (!payload_ || x < 0 || y < 0 || x >= payload_->Width() || y >= payload_->Height()) return;
  payload_->Pixels()[size_t(y) * size_t(payload_->Width()) + size_t(x)] = SwapRedBlue(colour, payload_->transparent);
}

void PlaneEntity::DrawBorder(COLORREF colour) {
  if (!payload_) return;
  const int32_t w = payload_->Width(), h = payload_->Height();
  for (int32_t x = 0; x < w; ++x) SetPixel(x, 0, colour);
  for (int32_t y = 0; y < h; ++y) SetPixel(0, y, colour);
  for (int32_t y = 0; y < h; ++y) SetPixel(w - 1, y, colour);
  for (int32_t x = 0; x < w; ++x) SetPixel(x, h - 1, colour);
}

// Passing the transparent colour as both arguments yields its value with alpha 0. The comparison
// ignores alpha, so opaque pixels of that colour lose theirs too. Commit runs even without a
// payload.
int PlaneEntity::KeyToAlpha() {
  if (payload_) {
    const uint32_t key = SwapRedBlue(payload_->transparent, payload_->transparent) & 0x00FFFFFF;
    uint32_t* p = payload_->Pixels();
    for (size_t i = 0, n = payload_->PixelCount(); i < n; ++i)
      if ((p[i] & 0x00FFFFFF) == key) p[i] &= 0x00FFFFFF;
  }
  return Commit();
}

void PlaneEntity::Resize(int32_t width, int32_t height) {
  if (!payload_ || width < 1 || height < 1 || width > kLargestSide || height > kLargestSide) return;
  if (width == payload_->Width() && height == payload_->Height()) return;
  // Scaled into a separate buffer first, because SizeImage clears the pixels that are read here.
  // If no buffer comes back, the plane keeps its old size and content.
  const std::unique_ptr<uint32_t[]> scaled = ScaleImage32(payload_->Pixels(), payload_->Width(), payload_->Height(), 0,
                                                          0, payload_->Width(), payload_->Height(), width, height);
  if (!scaled) return;
  SizeImage(payload_->image, width, height);
  std::copy_n(scaled.get(), size_t(width) * size_t(height), payload_->Pixels());
  RenderDesc* desc = MutableRenderDesc();
  desc->width = width;
  desc->height = height;
}

void PlaneEntity::SetFont(FontObject* font, int copy) {
  font_ = font;
  if (font && copy) font->GetAttributes(attributes_);
}

void PlaneEntity::SetFontFace(int32_t size, int32_t weight, std::string_view face) {
  attributes_.size = size;
  attributes_.weight = weight;
  attributes_.SetFace(face);
}

template <typename F>
void PlaneEntity::WithFont(F&& use) {
  // A shared font object is borrowed for one call: the plane's attributes in,
  // the font's own back afterwards.
  auto borrow = [&](FontObject& font) {
    FontAttributes saved;
    font.GetAttributes(saved);
    font.SetAttributes(attributes_);
    use(font);
    font.SetAttributes(saved);
  };
  if (font_) {
    borrow(*font_);
  } else {
    // Lives only for this call, so text works on a plane that was never given a font.
    FontObject temporary;
    borrow(temporary);
  }
}

void PlaneEntity::DrawText(int32_t x, int32_t y, std::string_view text) {
  if (!payload_) return;
  WithFont([&](FontObject& font) { font.DrawText(payload_->Pixels(), payload_->Width(), payload_->Height(), x, y, text); });
  KeyToAlpha();
}

// Scales what is already painted and does not clear it. A measured side of 0 is refused by Resize
// and leaves the size alone, while KeyToAlpha still commits.
void PlaneEntity::FitToText(std::string_view text) {
  if (!payload_) return;
  int32_t width = 0, height = 0;
  WithFont([&](FontObject& font) { font.MeasureText(0, 0, text, width, height); });
  Resize(width, height);
  KeyToAlpha();
}

// x and y name the top left corner of the unrotated box; a width or height of 0 means the plane's
// own, not the image's.
void PlaneEntity::DrawImage(int32_t x, int32_t y, const ImageRef& ref, int32_t width, int32_t height, double angle,
                            double factor, COLORREF blend) {
  if (!payload_ || ref.imageId == 0) return;
  const ImageRecord* image = LookUpImage(*this, ref.imageId);
  if (!image) return;
  if (width == 0) width = payload_->Width();
  if (height == 0) height = payload_->Height();
  EntityGeometry g;
  g.angle = angle;
  // Geometry is placed by its centre, with odd sizes rounded up: x 10 and width 5 give 13.
  g.x = g.worldX = x + (width + 1) / 2;
  g.y = g.worldY = y + (height + 1) / 2;
  g.width = width;
  g.height = height;
  g.radius = BoundingRadius(width, height);
  const RECT box = GeometryBox(g);
  if (box.right <= 0 || box.bottom <= 0 || box.left >= payload_->Width() || box.top >= payload_->Height()) return;
  PixelTarget target{payload_->Pixels(), payload_->Width(), payload_->Height(), 4, payload_->transparent};
  PixelTransform(target, g, *image, ref.sourceX, ref.sourceY, ref.width, ref.height, factor, blend);
  KeyToAlpha();
}

// The whole plane is stretched over the geometry's box, so the size on screen comes from g and not
// from the plane.
void DrawPlaneKind(const KindDrawing& d, const RenderDesc& desc, EntityGeometry g, double factor) {
  const auto* plane = static_cast<const PlanePayload*>(desc.payload);
  if (!plane || plane->image.pixels.empty()) return;
  PixelTransform(d.target, g, plane->image, 0, 0, plane->Width(), plane->Height(), factor, plane->blend, &d.area);
}
