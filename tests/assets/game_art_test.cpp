// The pictures the game's scene and dialogs load exist after the build
// under the names they are loaded by, decode with the engine's readers and
// have the sizes the scene draws them at; the confirm button carries its
// four states; the program's portrait pictures lie where res/ names them.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "engine/image/image_decode.h"
#include "engine/resource/resource_manager.h"
#include "platform/core/gbk.h"
#include "support/source_tree.h"

namespace {

std::vector<uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Reads a picture of the program's folder by its GBK name, .pps through the
// engine's own reader; false (with a failure) when it is missing or bad.
bool Load(const std::string& relative_gbk, ImageRecord& image) {
  const std::string path = std::string(MJ_ASSET_DIR) + "/" + GbkToUtf8(relative_gbk.c_str());
  std::vector<uint8_t> bytes = ReadFile(path);
  if (bytes.empty()) {
    ADD_FAILURE() << path << " is missing";
    return false;
  }
  std::string extension = relative_gbk.substr(relative_gbk.rfind('.'));
  for (char& c : extension) c = char(std::tolower(static_cast<unsigned char>(c)));
  int read;
  if (extension == ".pps") {
    ResourceManager reader;
    read = reader.LoadPpsImage(std::move(bytes), image);
  } else {
    read = DecodeImageBytes(bytes, extension, image);
  }
  EXPECT_EQ(read, 1) << path;
  return read == 1;
}

TEST(GameArt, EveryPictureTheGamesSceneLoadsHasItsSize) {
  struct Picture {
    const char* folder;  // "skin": each of the three skins
    const char* file;
    int width, height, frames;
  } pictures[] = {
      {"Common", "财神框.BMP", 98, 84, 1},   // the frame behind the wild tile
      {"Common", "骰子.BMP", 6 * 32, 31, 1},  // six 32 x 31 dice faces
      {"Common", "准备.pps", 76, 32, 1},      // the ready icon's entity size
      {"Common", "确定.pps", 80, 32, 4},      // an image button's four states
      {"Common", "胡图章.pps", 96, 96, 1},
      {"skin", "结算.pps", 457, 383, 1},      // the settlement panel's plane
  };
  for (const char* skin : {"Classic", "Jade", "Night"}) {
    for (const Picture& p : pictures) {
      const std::string folder = std::strcmp(p.folder, "skin") == 0 ? skin : p.folder;
      SCOPED_TRACE(folder + "/" + GbkToUtf8(p.file));
      ImageRecord image;
      if (!Load("skins/" + folder + "/" + p.file, image)) continue;
      EXPECT_EQ(image.width, p.width);
      EXPECT_EQ(image.height, p.height);
      EXPECT_EQ(std::max<int>(image.frameCount, 1), p.frames);
    }
  }
}

TEST(GameArt, TheConfirmButtonsStatesLookDifferentWithSeeThroughCorners) {
  ImageRecord image;
  ASSERT_TRUE(Load("skins/Common/确定.pps", image));
  ASSERT_EQ(image.frameCount, 4);
  const size_t frame_bytes = size_t(image.width) * image.height * 4;
  ASSERT_EQ(image.pixels.size(), 4 * frame_bytes);
  auto frame = [&](int k) {
    return std::vector<uint8_t>(image.pixels.begin() + std::ptrdiff_t(k * frame_bytes),
                                image.pixels.begin() + std::ptrdiff_t((k + 1) * frame_bytes));
  };
  for (int k = 0; k < 4; ++k) {
    const std::vector<uint8_t> f = frame(k);
    EXPECT_EQ(f[3], 0) << k;  // the top-left corner's alpha
    for (int other = k + 1; other < 4; ++other) EXPECT_NE(f, frame(other)) << k << " and " << other;
  }
  // The disabled state is grey: blue, green and red alike in the middle.
  const std::vector<uint8_t> disabled = frame(3);
  const size_t middle = (size_t(image.height / 2) * image.width + 6) * 4;
  EXPECT_EQ(disabled[middle], disabled[middle + 1]);
  EXPECT_EQ(disabled[middle + 1], disabled[middle + 2]);
}

TEST(GameArt, TheProgramsPicturesLieWhereTheResourcesNameThem) {
  const std::vector<uint8_t> text = ReadFile((ResourceFolder() / "pictures.rsrc").string());
  ASSERT_FALSE(text.empty());
  std::istringstream lines(std::string(text.begin(), text.end()));
  std::vector<std::string> ids;
  for (std::string entry; std::getline(lines, entry);) {
    std::istringstream words(entry);
    std::string kind, id, quoted;
    words >> kind >> id >> quoted;
    if (kind != "bitmap" && kind != "icon") continue;
    SCOPED_TRACE(id);
    ids.push_back(id);
    ASSERT_GE(quoted.size(), 2u);
    ImageRecord image;
    if (!Load("res/" + quoted.substr(1, quoted.size() - 2), image)) continue;
    const int side = id == "152" ? 16 : 32;  // the face button's icon; the portraits
    EXPECT_EQ(image.width, side);
    EXPECT_EQ(image.height, side);
  }
  EXPECT_EQ(ids, (std::vector<std::string>{"162", "151", "152"}));
}

}  // namespace
