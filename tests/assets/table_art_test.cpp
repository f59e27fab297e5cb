// Every picture the table scene loads exists under its name, decodes with
// the engine's own readers, and has the cell sizes the layouts are written in.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/image/image_decode.h"
#include "engine/resource/resource_manager.h"
#include "platform/core/gbk.h"

namespace {

struct Picture {
  const char* folder;  // "skin" stands for each of the three skins
  const char* file;
  int width, height;
};

constexpr int kCells = 47;

const Picture kPictures[] = {
    {"Common", "hu.bmp", 54 * kCells, 77},
    {"Common", "clock_digit.bmp", 80, 17},
    {"Common", "dnxb.png", 4 * 59, 61},
    {"Common", "buff.bmp", 6 * 30, 30},
    {"Common", "partical.png", 5 * 20, 20},
    {"Common", "dice1.bmp", 9 * 106, 99},
    {"Common", "dice12.bmp", 9 * 106, 99},
    {"Common", "骰子.BMP", 6 * 32, 31},
    {"Common", "财神框.BMP", 98, 84},
    {"Common", "AskKanPai.bmp", 80, 30},
    {"Common", "Autoplay.bmp", 120, 32},
    {"Common", "start.bmp", 80, 30},
    {"Common", "arrowhead.bmp", 16, 16},
    {"Common", "note.bmp", 200, 120},
    {"Common", "hand.png", 32, 32},
    {"skin", "TableCloth0.bmp", 744, 710},
    {"skin", "mj_large1024.bmp", 54 * kCells, 77},
    {"skin", "mj_large800.bmp", 42 * kCells, 60},
    {"skin", "mj_middle0.bmp", 33 * kCells, 32},
    {"skin", "mj_middle1.bmp", 26 * kCells, 36},
    {"skin", "mj_middle2.bmp", 33 * kCells, 32},
    {"skin", "mj_middle3.bmp", 26 * kCells, 36},
    {"skin", "mj_back0.bmp", 33, 32},
    {"skin", "mj_back1.bmp", 26, 36},
    {"skin", "mj_side0.bmp", 19, 49},
    {"skin", "mj_side1.bmp", 26, 37},
    {"skin", "mj_side2.bmp", 19, 49},
    {"skin", "mj_small0.bmp", 22 * kCells, 23},
    {"skin", "mj_small1.bmp", 17 * kCells, 26},
    {"skin", "mj_smallback0.bmp", 22, 23},
    {"skin", "mj_smallback1.bmp", 17, 26},
    {"skin", "clock.bmp", 65, 65},
    {"skin", "clock_hand.bmp", 8 * 56, 56},
    {"skin", "PGCHG.png", 6 * 40, 40},
    {"skin", "mj_joker.bmp", 98, 84},
    {"skin", "财神框.BMP", 98, 84},
    {"skin", "frame0_left.bmp", 12, 50},
    {"skin", "frame0_main.bmp", 44, 50},
    {"skin", "frame0_right.bmp", 12, 50},
    {"skin", "frame1_left.bmp", 12, 34},
    {"skin", "frame1_main.bmp", 34, 34},
    {"skin", "frame1_right.bmp", 12, 34},
};

std::vector<uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(TableArt, EveryPictureDecodesAtItsCellSize) {
  for (const char* skin : {"Classic", "Jade", "Night"}) {
    for (const Picture& p : kPictures) {
      const std::string folder = std::string(p.folder) == "skin" ? skin : p.folder;
      // Names are GBK in the program; the file system keeps them in UTF-8.
      const std::string path = std::string(MJ_ASSET_DIR) + "/skins/" + folder + "/" + GbkToUtf8(p.file);
      const std::vector<uint8_t> bytes = ReadFile(path);
      ASSERT_FALSE(bytes.empty()) << path;
      std::string extension = std::string(p.file).substr(std::string(p.file).rfind('.'));
      for (char& c : extension) c = char(std::tolower(static_cast<unsigned char>(c)));
      ImageRecord image;
      ASSERT_EQ(DecodeImageBytes(bytes, extension, image), 1) << path;
      EXPECT_EQ(image.width, p.width) << path;
      EXPECT_EQ(image.height, p.height) << path;
    }
  }
}

// The table draws 0xFF00FF as no colour key: a magenta pixel that is not
// see-through would show as a magenta square on the table. The pointer and
// the sparks fly over tiles, so their grounds are see-through.
TEST(TableArt, NoPictureShowsMagentaAndTheFlyingOnesHaveClearGrounds) {
  for (const char* skin : {"Classic", "Jade", "Night"}) {
    for (const Picture& p : kPictures) {
      const std::string folder = std::string(p.folder) == "skin" ? skin : p.folder;
      const std::string path = std::string(MJ_ASSET_DIR) + "/skins/" + folder + "/" + GbkToUtf8(p.file);
      std::string extension = std::string(p.file).substr(std::string(p.file).rfind('.'));
      for (char& c : extension) c = char(std::tolower(static_cast<unsigned char>(c)));
      ImageRecord image;
      ASSERT_EQ(DecodeImageBytes(ReadFile(path), extension, image), 1) << path;
      if (image.IsPaletted()) continue;
      size_t magenta = 0;
      for (size_t i = 0; i + 3 < image.pixels.size(); i += 4)  // blue, green, red, alpha
        magenta += image.pixels[i] == 0xFF && image.pixels[i + 1] == 0 && image.pixels[i + 2] == 0xFF &&
                   image.pixels[i + 3] != 0;
      EXPECT_EQ(magenta, 0u) << path;
    }
  }
  for (const char* file : {"hand.png", "partical.png"}) {
    const std::string path = std::string(MJ_ASSET_DIR) + "/skins/Common/" + file;
    ImageRecord image;
    ASSERT_EQ(DecodeImageBytes(ReadFile(path), ".png", image), 1) << path;
    ASSERT_EQ(image.pixels.size(), size_t(image.width) * size_t(image.height) * 4);
    EXPECT_EQ(image.pixels[3], 0) << path << ": the top-left corner must be see-through";
    EXPECT_EQ(image.pixels[image.pixels.size() - 1], 0) << path << ": the bottom-right corner too";
  }
}

// A watcher's view of the watched hand shows the unknown face (cell 46) on
// every standing tile: it must read as the tile's back, not as a face.
TEST(TableArt, TheUnknownFaceShowsTheSkinsBack) {
  // Scaled down from a large drawing: a few steps of each channel apart.
  auto near = [](const ImageRecord& a, int ax, int ay, const ImageRecord& b, int bx, int by) {
    const size_t i = (size_t(ay) * size_t(a.width) + size_t(ax)) * 4, j = (size_t(by) * size_t(b.width) + size_t(bx)) * 4;
    for (size_t c = 0; c < 3; ++c)
      if (std::abs(int(a.pixels[i + c]) - int(b.pixels[j + c])) > 16) return false;
    return true;
  };
  for (const char* skin : {"Classic", "Jade", "Night"}) {
    const std::string folder = std::string(MJ_ASSET_DIR) + "/skins/" + skin + "/";
    ImageRecord back, faces;
    ASSERT_EQ(DecodeImageBytes(ReadFile(folder + "mj_back0.bmp"), ".bmp", back), 1) << skin;
    ASSERT_EQ(DecodeImageBytes(ReadFile(folder + "mj_large1024.bmp"), ".bmp", faces), 1) << skin;
    ASSERT_EQ(faces.pixels.size(), size_t(faces.width) * size_t(faces.height) * 4);
    // The back's ground, just inside its outline, against the unknown
    // face's ground just inside the tile's border.
    const int cell = 54 * (kCells - 1);
    EXPECT_TRUE(near(faces, cell + 4, 35, back, 2, back.height / 2)) << skin;
    EXPECT_FALSE(near(faces, 54 * 5 + 4, 35, back, 2, back.height / 2)) << skin << ": a known face keeps its ivory";
  }
}

// The auto-play indicator recolours the pixels of one exact colour, pure
// red; the picture's text must be drawn in it.
TEST(TableArt, TheAutoPlayTextIsPureRed) {
  const std::string path = std::string(MJ_ASSET_DIR) + "/skins/Common/Autoplay.bmp";
  const std::vector<uint8_t> bytes = ReadFile(path);
  ImageRecord image;
  ASSERT_EQ(DecodeImageBytes(bytes, ".bmp", image), 1) << path;
  ASSERT_EQ(image.pixels.size(), size_t(image.width) * size_t(image.height) * 4);
  size_t red = 0;
  for (size_t i = 0; i + 3 < image.pixels.size(); i += 4)  // blue, green, red, alpha
    red += image.pixels[i] == 0 && image.pixels[i + 1] == 0 && image.pixels[i + 2] == 0xFF;
  EXPECT_GT(red, 50u);
}

TEST(TableArt, PackedPicturesReadBackThroughTheEnginesPpsReader) {
  struct Packed {
    const char* folder;
    const char* file;
    int width, height;
  };
  const Packed packed[] = {{"Common", "准备.pps", 76, 32},  {"Common", "胡图章.pps", 96, 96},
                           {"Classic", "结算.pps", 457, 383}, {"Jade", "结算.pps", 457, 383},
                           {"Night", "结算.pps", 457, 383}};
  ResourceManager reader;
  for (const Packed& p : packed) {
    const std::string path = std::string(MJ_ASSET_DIR) + "/skins/" + p.folder + "/" + GbkToUtf8(p.file);
    std::vector<uint8_t> bytes = ReadFile(path);
    ASSERT_FALSE(bytes.empty()) << path;
    ImageRecord image;
    ASSERT_EQ(reader.LoadPpsImage(std::move(bytes), image), 1) << path;
    EXPECT_EQ(image.width, p.width) << path;
    EXPECT_EQ(image.height, p.height) << path;
    // The corners are see-through; the picture itself is not.
    ASSERT_EQ(image.pixels.size(), size_t(p.width) * size_t(p.height) * 4) << path;
    EXPECT_EQ(image.pixels[3], 0) << path;
    size_t opaque = 0;
    for (size_t i = 3; i < image.pixels.size(); i += 4) opaque += image.pixels[i] > 200;
    EXPECT_GT(opaque, image.pixels.size() / 4 / 10) << path;
  }
}

TEST(TableArt, EachSkinNamesItselfInGbk) {
  for (const char* skin : {"Classic", "Jade", "Night"}) {
    const std::vector<uint8_t> ini = ReadFile(std::string(MJ_ASSET_DIR) + "/skins/" + skin + "/skin.ini");
    const std::string text(ini.begin(), ini.end());
    EXPECT_EQ(text.rfind("[SKIN]\r\nName=", 0), 0u) << skin;
    // The name line alone is GBK; the sections after it name pictures and colours.
    const std::string name = text.substr(13, text.find("\r\n", 13) - 13);
    EXPECT_GE(name.size(), 2u) << skin;
    for (unsigned char c : name) EXPECT_GE(c, 0x81) << skin;
  }
}

}  // namespace
