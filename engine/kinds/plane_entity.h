// Plane entities: an entity that owns width x height pixels the game paints
// at run time: a back colour, a border, text through a font object and
// images through the transforms. The transparent colour becomes alpha 0.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "engine/core/entity.h"
#include "engine/kinds/kind_payloads.h"
#include "engine/text/font_object.h"

// A cut-out of an image resource.
struct ImageRef {
  uint32_t imageId = 0;
  int32_t sourceX = 0, sourceY = 0, width = 0, height = 0;
};

// A colour as an opaque pixel, or with alpha 0 when it is the transparent one.
uint32_t SwapRedBlue(COLORREF colour, COLORREF transparent);

class PlaneEntity : public Entity {
 public:
  // The largest side a plane may have (its pixels are an image record).
  static constexpr int32_t kLargestSide = 4096;

  PlaneEntity() : Entity(entity_type::kPlane) {}

  // Refused (0) for a side below 1 or above the largest; kEngineSuccess otherwise.
  uint32_t Setup(int32_t width, int32_t height, int32_t unused, COLORREF backColour);
  uint32_t FillBackColor();
  void SetBackColor(COLORREF colour);
  void SetBlendColor(COLORREF colour);
  void SetBorderColor(COLORREF colour) { SetBlendColor(colour); }
  uint32_t ReplaceColor(COLORREF from, COLORREF to);
  void SetPixel(int32_t x, int32_t y, COLORREF colour);
  void DrawBorder(COLORREF colour);
  int KeyToAlpha();
  void Resize(int32_t width, int32_t height);
  uint32_t* GetPixels() { return payload_ ? payload_->Pixels() : nullptr; }
  // The font object is borrowed per call; it must outlive the plane's use
  // of it (the engine's default font lives as long as the program).
  void SetFont(FontObject* font, int copy);
  void SetTextAttr(COLORREF colour) { attributes_.colour = colour; }
  void SetFontFace(int32_t size, int32_t weight, std::string_view face);
  FontAttributes& TextAttributes() { return attributes_; }
  void DrawText(int32_t x, int32_t y, std::string_view text);
  void FitToText(std::string_view text);
  void DrawImage(int32_t x, int32_t y, const ImageRef& image, int32_t width, int32_t height, double angle,
                 double factor, COLORREF blend);
  const PlanePayload* Payload() const { return payload_.get(); }

 protected:
  void ReleasePayload() override { payload_.reset(); }

 private:
  template <typename F>
  void WithFont(F&& use);

  std::unique_ptr<PlanePayload> payload_;
  FontObject* font_ = nullptr;
  FontAttributes attributes_;
};
