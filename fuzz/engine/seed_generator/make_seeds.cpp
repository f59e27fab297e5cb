// Writes the seed inputs of the engine's fuzz targets with the tests'
// own fixture writers. Not part of the build; run by hand:
//   g++ -std=c++20 -I. -Itests fuzz/engine/seed_generator/make_seeds.cpp \
//       -lpng -ljpeg -ltiff -lgif -lz -o /tmp/make_seeds && /tmp/make_seeds fuzz/engine/seeds
#include <cstdio>
#include <string>

#include "engine/support/image_writers.h"
#include "engine/support/pps_writer.h"

namespace {
void Save(const std::string& path, const std::vector<uint8_t>& bytes, int selector = -1) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (selector >= 0) std::fputc(selector, f);
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}
}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 1;
  const std::string root = argv[1];
  using namespace imagefixture;
  const std::string adapter = root + "/fuzz_engine_image_adapter/";
  const Bytes rgb(4 * 3 * 3, 120), rgba(4 * 3 * 4, 200), idx = {0, 1, 2, 1, 0, 2, 1, 1, 0, 2, 2, 0};
  const Bytes pal = {0, 0, 0, 255, 0, 255, 9, 9, 9};
  // The selector byte is the index in the target's extension list.
  Save(adapter + "bmp24", Bmp(4, 3, 24, rgb), 0);
  Save(adapter + "bmp8", Bmp(4, 3, 8, idx, pal), 0);
  Save(adapter + "gif", Gif(4, 3, pal, {{0, 0, 4, 3, idx, {}, 5, 2, 2}, {1, 1, 2, 1, {1, 0}, pal, 7, -1, 3}}), 1);
  Save(adapter + "jpg", Jpeg(4, 3, rgb), 2);
  Save(adapter + "png", PngRgba(4, 3, rgba), 3);
  Save(adapter + "png8", PngPaletted(4, 3, idx, pal, 1), 3);
  Save(adapter + "ico", Ico(4, 3, rgb, Bytes(12, 1)), 4);
  Save(adapter + "tif", Tiff(4, 3, rgba), 5);
  Save(adapter + "tga", TgaRle32(4, 3, rgba), 6);
  Save(adapter + "pcx", Pcx8(4, 3, idx, pal), 7);
  Save(adapter + "wbmp", Wbmp(4, 3, idx), 8);

  ppsfixture::Image pps;
  pps.width = 3;
  pps.height = 2;
  pps.flags = 1 | 4 | 8 | 16 | 32;
  pps.paletteCount = 3;
  pps.localPalette = pal;
  for (uint8_t encoding : {1, 3, 4, 5, 6}) {
    pps.encoding = encoding;
    pps.frames = {{{0, 9, 1, 9, 2, 9, 0, 9, 0, 9, 2, 0}, 1 | 4 | 32, 40}};
    Save(root + "/fuzz_engine_pps_reader/paletted" + std::to_string(encoding), ppsfixture::Encode(pps));
  }
  ppsfixture::Image colour;
  colour.width = 3;
  colour.height = 2;
  colour.flags = 1 | 8;
  for (uint8_t encoding : {3, 4, 5}) {
    colour.encoding = encoding;
    colour.frames = {{Bytes(24, 7), 4, 0}, {Bytes(24, 9), 4, 0}};
    Save(root + "/fuzz_engine_pps_reader/colour" + std::to_string(encoding), ppsfixture::Encode(colour));
  }
  // A header that claims more pixel bytes than its frames fill.
  colour.slack = 4096;
  Save(root + "/fuzz_engine_pps_reader/slack", ppsfixture::Encode(colour));
  Save(root + "/fuzz_engine_quad_reader/quad", ppsfixture::EncodeQuad("tiles", pal, 3));
  return 0;
}
