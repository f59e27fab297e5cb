/*
 * Chooses, for one picture drawing, the pixel format, the rule and the transfer routine that carry
 * it out. PixelTransform first refuses unusable input, cuts the source rectangle to the image and
 * works out the clip; it then describes the pixels in a transfer::Source, replacing them with a
 * scaled copy when the sizes differ. Paletted and 32-bit images take separate branches, each
 * trying inversion first and then splitting by own alpha, rotation and smoothing.
 */
#include "engine/transform/pixel_transform.h"

#include <algorithm>

#include "engine/transform/transfers.h"
#include "engine/util/program_files.h"

using transfer::Format;
using transfer::Rule;

void PixelTransform(PixelTarget& target, EntityGeometry& g, const ImageRecord& image, int32_t sourceX,
                    int32_t sourceY, int32_t sourceWidth, int32_t sourceHeight, double factor, COLORREF blend,
                    const RECT* limit) {
  if (!target.pixels || target.width <= 0 || target.height <= 0 || factor == 0) return;
  if (g.width <= 0 || g.height <= 0 || sourceX < 0 || sourceY < 0) return;
  // A record whose buffer is shorter than its sizes say is not drawn.
  if (image.pixels.size() < image.NeededBytes()) return;
  // Frames stand one below the other, so a source rectangle may start in a later frame.
  const int32_t fullHeight = image.frameCount > 1 ? int32_t(uint16_t(image.height * image.frameCount)) : image.height;
  // The rectangle is cut at the image's edges: 100 columns from 950 of a 1024-wide image leave 74.
  const int32_t width = std::min(sourceWidth, int32_t(image.width) - sourceX);
  const int32_t height = std::min(sourceHeight, fullHeight - sourceY);
  if (width <= 0 || height <= 0) return;
  // Compared with the size asked for, before the cut, so a one-to-one drawing that was cut at the
  // edge is not stretched to fill the destination.
  const bool sameSize = g.width == sourceWidth && g.height == sourceHeight;
  RECT clip = (g.flags & kGeometryClip) ? GeometryClipRect(target, g) : RECT{0, 0, target.width, target.height};
  if (limit) {
    clip = {std::max(clip.left, limit->left), std::max(clip.top, limit->top), std::min(clip.right, limit->right),
            std::min(clip.bottom, limit->bottom)};
    if (clip.left >= clip.right || clip.top >= clip.bottom) return;
  }
  const transfer::Fade fade{factor, blend};
  const bool smooth = g.flags & kGeometrySmooth;

  transfer::Source s;
  s.x = sourceX;
  s.y = sourceY;
  s.width = width;
  s.height = height;
  s.rowLength = image.width;
  s.pixels = image.pixels.data();

  if (image.IsPaletted()) {
    if (!image.palette) {
      WriteGameLog("256color pic without rgbquad!");
      return;
    }
    const bool twoByte = image.flags & kImageOwnAlpha;
    const RECT box = GeometryBox(g);
    // Owns the scaled pixels that s.pixels points to, so it has to live until the transfer is
    // done.
    std::unique_ptr<uint8_t[]> scaled;
    if (!sameSize) {
      scaled = ScaleIndexed(image.pixels.data(), image.width, fullHeight, sourceX, sourceY, width, height, g.width,
                            g.height, image.flags);
      if (!scaled) return;
      s.pixels = scaled.get();
      // The scaled copy holds just the source rectangle, so reading starts at its corner.
      s.x = s.y = 0;
      s.width = s.rowLength = g.width;
      s.height = g.height;
    }
    s.palette = image.palette;
    s.key = image.colourKey;
    if ((g.flags & kGeometryInvert) && (image.flags & kImageTransparent)) {
      // Single-byte pixels are read as single bytes, never as pairs past the buffer.
      s.format = twoByte ? Format::Index2 : Format::Index1;
      transfer::Nearest(target, clip, box.left, box.top, s, g.angle, Rule::Invert, fade);
      return;
    }
    if (!twoByte) {
      if (factor < 0) return;
      s.format = Format::Index1;
      if (int32_t(g.angle) != 0) {
        if (smooth) transfer::Smooth(target, clip, box.left, box.top, s, g.angle, factor);
        else transfer::Nearest(target, clip, box.left, box.top, s, g.angle, Rule::Key, fade);
      } else {
        transfer::Unrotated(target, clip, box.left, box.top, s, Rule::Key, fade);
      }
      return;
    }
    s.format = Format::Index2;
    if (g.width != s.width || g.height != s.height) return;
    if (g.angle == 0) {
      transfer::Unrotated(target, clip, box.left, box.top, s,
                          (g.flags & kGeometryOverOpaque) ? Rule::MaskedAlpha : Rule::Alpha, fade);
    } else if (smooth) {
      transfer::Smooth(target, clip, box.left, box.top, s, g.angle, factor);
    } else {
      transfer::Nearest(target, clip, box.left, box.top, s, g.angle, Rule::Alpha, fade);
    }
    return;
  }

  int32_t left, top;
  if (g.angle == 0) {
    left = g.x - (g.width + 1) / 2;
    top = g.y - (g.height + 1) / 2;
  } else {
    if (g.radius <= 0) g.radius = GeometryRadius(g.width, g.height);
    left = g.x - int32_t(g.radius);
    top = g.y - int32_t(g.radius);
  }
  std::unique_ptr<uint32_t[]> scaled;
  if (!sameSize) {
    scaled = ScaleImage32(reinterpret_cast<const uint32_t*>(image.pixels.data()), image.width, fullHeight, sourceX,
                          sourceY, width, height, g.width, g.height);
    if (!scaled) return;
    s.pixels = reinterpret_cast<const uint8_t*>(scaled.get());
    s.x = s.y = 0;
    s.width = s.rowLength = g.width;
    s.height = g.height;
  }
  s.format = Format::Colour;
  if ((g.flags & kGeometryInvert) && (image.flags & kImageTransparent)) {
    // Nearest works over a square of twice the radius around the centre, so its corner is worked
    // out from the radius even when the angle is 0 and left and top hold the plain rectangle.
    const int32_t r = int32_t(GeometryRadius(s.width, s.height));
    transfer::Nearest(target, clip, g.x - r, g.y - r, s, g.angle, Rule::Invert, fade);
    return;
  }
  if (image.flags & kImageOwnAlpha) {
    if (g.angle != 0) {
      if (smooth) transfer::Smooth(target, clip, left, top, s, g.angle, factor);
      else transfer::Nearest(target, clip, left, top, s, g.angle, Rule::Alpha, fade);
    } else if (g.width == s.width && g.height == s.height) {
      transfer::Unrotated(target, clip, left, top, s, (g.flags & kGeometryOverOpaque) ? Rule::MaskedAlpha : Rule::Alpha,
                          fade);
    }
    return;
  }
  // From here on the image has no alpha of its own; a negative factor, which the alpha routes
  // above take as full strength, draws nothing.
  if (factor < 0) return;
  if (int32_t(g.angle) != 0) {
    if (smooth) transfer::Smooth(target, clip, left, top, s, g.angle, factor);
    else transfer::Nearest(target, clip, left, top, s, g.angle, Rule::Key, fade);
  } else if ((image.flags & kImageTransparent) || factor < 1) {
    transfer::Unrotated(target, clip, left, top, s, Rule::Key, fade);
  } else {
    // Nothing needs testing or mixing here: no rotation, no transparency and a factor of at least
    // 1, so whole rows are copied.
    transfer::CopyRows(target, clip, left, top, s);
  }
}
