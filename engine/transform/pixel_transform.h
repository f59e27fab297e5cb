// Every picture reaches a 32-bit buffer through PixelTransform: a source
// rectangle of an ImageRecord scaled to the destination size, rotated by
// its angle, faded by a display factor toward the background or a blend
// colour, with colour key or alpha, clipped and written.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/image/image_record.h"
#include "engine/transform/pixel_target.h"

// `limit`, when given, further restricts the pixels written (the renderer
// draws only inside its dirty rectangles).
void PixelTransform(PixelTarget& target, EntityGeometry& geometry, const ImageRecord& image, int32_t sourceX,
                    int32_t sourceY, int32_t sourceWidth, int32_t sourceHeight, double factor, COLORREF blend,
                    const RECT* limit = nullptr);

// Nearest-neighbour scalers with 10-bit steps; null for a new size of 0.
// ScaleIndexed always gives 2 bytes per pixel (index, and alpha with flag 8).
std::unique_ptr<uint32_t[]> ScaleImage32(const uint32_t* pixels, int32_t rowLength, int32_t rows, int32_t x,
                                         int32_t y, int32_t width, int32_t height, int32_t newWidth,
                                         int32_t newHeight);
std::unique_ptr<uint8_t[]> ScaleIndexed(const uint8_t* pixels, int32_t rowLength, int32_t rows, int32_t x, int32_t y,
                                        int32_t width, int32_t height, int32_t newWidth, int32_t newHeight,
                                        uint32_t flags);

double GeometryRadius(int32_t width, int32_t height);
RECT GeometryBox(EntityGeometry& geometry);
RECT GeometryClipRect(const PixelTarget& target, const EntityGeometry& geometry);
// Blends a sample over a target pixel with F = trunc(factor x 255).
uint32_t BlendPixel(uint32_t target, uint32_t sample, uint32_t factorByte);
