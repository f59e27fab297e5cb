// Packs pictures into the engine's own .pps format: every PNG under a
// staging folder becomes a .pps of the same name in the same sub-folder of
// the output folder, colour pixels with their alpha, both planes deflated.
// A name ending in #N ("确定#4.png") is a strip of N frames of equal width
// side by side, packed as one picture of N frames ("确定.pps").
//
// usage: pps_pack STAGING_DIR OUTPUT_DIR
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/image/image_decode.h"
#include "tests/engine/support/pps_writer.h"

namespace fs = std::filesystem;

namespace {

constexpr uint8_t kDeflatedPlanes = 5;
constexpr uint32_t kFrameHasAlpha = 4;
constexpr int kMaxFrames = 64;
constexpr size_t kBytesPerPixel = 4;

// The frame count a staging name asks for ("name#4" -> 4, else 1), and the
// name without it; 0 for a count out of range.
int FrameCount(std::string& stem) {
  const size_t mark = stem.rfind('#');
  if (mark == std::string::npos) return 1;
  const std::string digits = stem.substr(mark + 1);
  if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos) return 1;
  if (digits.size() > 2) return 0;
  const int count = std::stoi(digits);
  stem.resize(mark);
  return count >= 1 && count <= kMaxFrames ? count : 0;
}

bool Pack(const fs::path& from, fs::path to) {
  std::ifstream in(from, std::ios::binary);
  const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  ImageRecord image;
  if (!DecodeImageBytes(bytes, ".png", image) || image.IsPaletted()) {
    std::fprintf(stderr, "pps_pack: cannot read %s\n", from.string().c_str());
    return false;
  }
  std::string stem = to.stem().string();
  const int frames = FrameCount(stem);
  if (frames == 0 || image.width % frames != 0) {
    std::fprintf(stderr, "pps_pack: %s does not split into its frames\n", from.string().c_str());
    return false;
  }
  to.replace_filename(stem + ".pps");
  ppsfixture::Image pps;
  pps.encoding = kDeflatedPlanes;
  // A picture with see-through pixels says so, or its alpha is not drawn.
  pps.flags = image.flags & (kImageTransparent | kImageOwnAlpha);
  pps.width = uint16_t(image.width / frames);
  pps.height = image.height;
  const size_t row = size_t(image.width) * kBytesPerPixel, frame_row = size_t(pps.width) * kBytesPerPixel;
  for (int f = 0; f < frames; ++f) {
    std::vector<uint8_t> pixels;
    pixels.reserve(frame_row * image.height);
    for (size_t y = 0; y < image.height; ++y) {
      const auto start = image.pixels.begin() + std::ptrdiff_t(y * row + size_t(f) * frame_row);
      pixels.insert(pixels.end(), start, start + std::ptrdiff_t(frame_row));
    }
    pps.frames.push_back({std::move(pixels), kFrameHasAlpha, 0});
  }
  const std::vector<uint8_t> out = ppsfixture::Encode(pps);
  fs::create_directories(to.parent_path());
  std::ofstream(to, std::ios::binary).write(reinterpret_cast<const char*>(out.data()), std::streamsize(out.size()));
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: pps_pack STAGING_DIR OUTPUT_DIR\n");
    return 2;
  }
  const fs::path staging = argv[1], output = argv[2];
  int failures = 0;
  for (const auto& entry : fs::recursive_directory_iterator(staging)) {
    if (!entry.is_regular_file() || entry.path().extension() != ".png") continue;
    failures += !Pack(entry.path(), output / fs::relative(entry.path(), staging));
  }
  return failures ? 1 : 0;
}
