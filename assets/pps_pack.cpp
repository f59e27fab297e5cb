// Packs pictures into the engine's own .pps format: every PNG under a
// staging folder becomes a .pps of the same name in the same sub-folder of
// the output folder, colour pixels with their alpha, both planes deflated.
//
// usage: pps_pack STAGING_DIR OUTPUT_DIR
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "engine/image/image_decode.h"
#include "tests/engine/support/pps_writer.h"

namespace fs = std::filesystem;

namespace {

constexpr uint8_t kDeflatedPlanes = 5;
constexpr uint32_t kFrameHasAlpha = 4;

bool Pack(const fs::path& from, const fs::path& to) {
  std::ifstream in(from, std::ios::binary);
  const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  ImageRecord image;
  if (!DecodeImageBytes(bytes, ".png", image) || image.IsPaletted()) {
    std::fprintf(stderr, "pps_pack: cannot read %s\n", from.string().c_str());
    return false;
  }
  ppsfixture::Image pps;
  pps.encoding = kDeflatedPlanes;
  pps.width = image.width;
  pps.height = image.height;
  pps.frames.push_back({image.pixels, kFrameHasAlpha, 0});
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
    fs::path target = output / fs::relative(entry.path(), staging);
    target.replace_extension(".pps");
    failures += !Pack(entry.path(), target);
  }
  return failures ? 1 : 0;
}
