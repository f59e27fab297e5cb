// A small .pps and .quad encoder for the tests: it writes every encoding
// and packet kind the reader must understand.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace ppsfixture {

// Only the low 16 bits survive, low byte first, so a value of 65536 is written as 0.
inline void PutLe16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(uint8_t(v));
  out.push_back(uint8_t(v >> 8));
}
inline void PutLe32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}

// Run-length packets: repeats of two or more units, literals otherwise;
// counts of 64 and more take the two-byte forms.
inline std::vector<uint8_t> RunLength(const std::vector<uint8_t>& plane, size_t unit) {
  std::vector<uint8_t> out;
  // Rounds down, so bytes left over after the last whole unit are not encoded, and an empty plane
  // gives empty output.
  const size_t units = plane.size() / unit;
  auto same = [&](size_t a, size_t b) { return std::memcmp(&plane[a * unit], &plane[b * unit], unit) == 0; };
  // Bit 0 holds the kind, bit 1 marks the long form and the upper six bits hold the count. A
  // repeat of 200 becomes 34 (200 % 64 = 8, shifted to 32, plus 2) and then 3, which reads back as
  // 3 * 64 + 8.
  auto control = [&](size_t count, int kind) {
    if (count < 64) {
      out.push_back(uint8_t((count << 2) | kind));
    } else {
      out.push_back(uint8_t(((count % 64) << 2) | kind | 2));
      out.push_back(uint8_t(count / 64));
    }
  };
  size_t i = 0;
  while (i < units) {
    // Runs and literals stop at 16383 = 255 * 64 + 63, the largest count whose second byte still
    // fits in eight bits.
    size_t run = 1;
    while (i + run < units && run < 16383 && same(i, i + run)) ++run;
    if (run >= 2) {
      control(run, 0);
      out.insert(out.end(), plane.begin() + i * unit, plane.begin() + (i + 1) * unit);
      i += run;
      continue;
    }
    // The unit at i is already known not to repeat. The literal grows until the next unit starts a
    // repeat, so a b b gives a literal of one and then a run of two.
    size_t lit = 1;
    while (i + lit < units && lit < 16383 && !(i + lit + 1 < units && same(i + lit, i + lit + 1))) ++lit;
    control(lit, 1);
    out.insert(out.end(), plane.begin() + i * unit, plane.begin() + (i + lit) * unit);
    i += lit;
  }
  return out;
}

inline std::vector<uint8_t> Zlib(const std::vector<uint8_t>& plane) {
  // The buffer starts at the worst-case size; compress() replaces length with the bytes really
  // used, and the resize trims to that.
  uLongf length = compressBound(plane.size());
  std::vector<uint8_t> out(length);
  compress(out.data(), &length, plane.data(), plane.size());
  out.resize(length);
  return out;
}

// The pixels are kept interleaved: index and alpha pairs for paletted frames with alpha, single
// indices without it, and otherwise four bytes with alpha last. Encode splits them into planes.
struct Frame {
  std::vector<uint8_t> pixels;  // what the reader must produce
  uint32_t flags = 0;           // 1 paletted, 4 alpha block, 32 zlib first (encoding 6)
  uint32_t duration = 0;
};

// Flag 2 writes the palette name, flag 4 the local palette and flag 32 the trailing word; with
// both 2 and 4 set, only the name is written.
struct Image {
  uint8_t encoding = 1;
  uint32_t flags = 0;
  uint16_t width = 0, height = 0;
  uint32_t colourKey = 0x00FF00FF;
  std::string globalPalette;
  std::vector<uint8_t> localPalette;
  uint16_t paletteCount = 0;
  std::vector<Frame> frames;
  uint32_t trailing = 0;
  // The header's pixel bytes claim this much more than the frames fill.
  uint32_t slack = 0;
};

inline std::vector<uint8_t> Encode(const Image& image) {
  // The fixed header comes to 32 bytes, and its pixel total counts decoded bytes, not stored ones.
  std::vector<uint8_t> out = {'p', 'p', 's', image.encoding};
  uint32_t pixelBytes = 0;
  for (const Frame& f : image.frames) pixelBytes += uint32_t(f.pixels.size());
  pixelBytes += image.slack;
  PutLe32(out, image.flags);
  PutLe16(out, uint32_t(image.frames.size()));
  PutLe16(out, image.width);
  PutLe16(out, image.height);
  PutLe16(out, 0);
  PutLe32(out, image.colourKey);
  PutLe32(out, pixelBytes);
  PutLe32(out, 0);
  PutLe16(out, image.paletteCount);
  PutLe16(out, 0);
  if (image.flags & 2) {
    std::string name = image.globalPalette;
    // Pads or cuts to exactly 32 bytes, as what follows has no offset of its own.
    name.resize(32, '\0');
    out.insert(out.end(), name.begin(), name.end());
  } else if (image.flags & 4) {
    out.insert(out.end(), image.localPalette.begin(), image.localPalette.end());
  }
  for (const Frame& f : image.frames) {
    std::vector<uint8_t> first, second;
    const bool alpha = f.flags & 4;
    std::vector<uint8_t> plane, alphaPlane;
    size_t unit = 1;
    if (image.encoding == 1) {
      plane = f.pixels;
    } else if (f.flags & 1) {
      if (alpha) {
        for (size_t i = 0; i < f.pixels.size(); i += 2) {
          plane.push_back(f.pixels[i]);
          alphaPlane.push_back(f.pixels[i + 1]);
        }
      } else {
        plane = f.pixels;
      }
    } else {
      // Units of three make the run search compare whole colours; each fourth byte goes to the
      // alpha plane.
      unit = 3;
      for (size_t i = 0; i < f.pixels.size(); i += 4) {
        plane.insert(plane.end(), f.pixels.begin() + i, f.pixels.begin() + i + 3);
        alphaPlane.push_back(f.pixels[i + 3]);
      }
    }
    switch (image.encoding) {
      case 1: first = plane; break;
      case 3: first = RunLength(plane, unit); second = RunLength(alphaPlane, 1); break;
      case 4: first = RunLength(plane, unit); second = Zlib(alphaPlane); break;
      case 5: first = Zlib(plane); second = Zlib(alphaPlane); break;
      case 6:
        first = (f.flags & 32) ? Zlib(plane) : RunLength(plane, unit);
        second = Zlib(alphaPlane);
        break;
      default: first = plane; break;  // an encoding the reader does not decode still holds its data
    }
    // Encoding 1 keeps alpha inside its only block. Clearing is also needed because zlib turns an
    // empty plane into a few bytes, which would otherwise be stored as a second block.
    if (!alpha || image.encoding == 1) second.clear();
    PutLe32(out, f.flags);
    PutLe32(out, f.duration);
    // Both stored sizes come before the decoded size, and the data blocks follow in the same
    // order.
    PutLe32(out, uint32_t(first.size()));
    PutLe32(out, uint32_t(second.size()));
    PutLe32(out, uint32_t(f.pixels.size()));
    out.insert(out.end(), first.begin(), first.end());
    out.insert(out.end(), second.begin(), second.end());
  }
  if (image.flags & 32) PutLe32(out, image.trailing);
  return out;
}

inline std::vector<uint8_t> EncodeQuad(const std::string& name, const std::vector<uint8_t>& entries, uint32_t count) {
  std::vector<uint8_t> out(name.begin(), name.end());
  out.resize(32, '\0');
  // The count is written as given and not compared with the entries.
  PutLe16(out, count);
  out.insert(out.end(), entries.begin(), entries.end());
  return out;
}

}  // namespace ppsfixture
