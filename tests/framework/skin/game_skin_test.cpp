// The skin configuration over a program folder of its own.
#include "framework/game_skin.h"

#include <gtest/gtest.h>

#include "framework/skin_library.h"
#include "framework/support/test_game_app.h"
#include "platform/core/profile.h"

namespace fw_test {
namespace {

// The folder is declared before the members that depend on it: program is built from its path, and
// in reverse order of destruction the folder goes last.
class GameSkinTest : public ::testing::Test {
 protected:
  std::string Ini() const { return folder.path() + "/Qorv.ini"; }
  // Mixes both separators because the skin's paths are compared as exact text, and this is the
  // spelling they are expected to have.
  std::string SkinIni(const std::string& name) const { return folder.path() + "/skins\\" + name + "\\skin.ini"; }
  // Reads the ini file itself rather than asking the skin, so it shows what was really stored; an
  // absent key gives an empty string.
  std::string StoredPath() const {
    char path[MAX_PATH] = {};
    GetPrivateProfileString("SKIN", "Path", "", path, sizeof path, Ini().c_str());
    return path;
  }

  TempFolder folder;
  ProgramFolder program{folder.path()};
  TestGameApp app;
  CGameSkin& skin = app.skin;
};

TEST_F(GameSkinTest, WithoutAnySkinNothingIsLoaded) {
  skin.Load();
  EXPECT_EQ(skin.HasSkinPath(), 0);
  EXPECT_TRUE(skin.GetSkinList().empty());
  // -1 stands for no current skin, since 0 is the first entry of the list.
  EXPECT_EQ(skin.GetCurrentSkinIndex(), -1);
  skin.Unload();
  EXPECT_TRUE(CSkinLibrary::Instance().GetSkinPath().IsEmpty());
  // Settings read their defaults.
  EXPECT_EQ(skin.GetSplitterVerWidth(), 8);
  EXPECT_EQ(skin.GetSplitterHorHeight(), 6);
  EXPECT_EQ(skin.GetAdvertLeft(), 3);
  COLORREF colors[4];
  skin.GetFrameColors(colors);
  EXPECT_EQ(colors[0], 0x000000u);
  EXPECT_EQ(colors[1], 0x808080u);
  // A COLORREF holds red in its low byte: this is red D4, green D0, blue C8.
  EXPECT_EQ(colors[2], 0xC8D0D4u);
  EXPECT_EQ(colors[3], 0xFFFFFFu);
}

TEST_F(GameSkinTest, AMissingStoredSkinFallsBackToSkinOneAndStoresIt) {
  folder.Write("skins/skin1/skin.ini", "[SKIN]\r\nName=经典\r\n[SPLITTER]\r\nVerWidth=5\r\n"
                                       "[FRAMECOLOR]\r\nLeftIn=1 2 3\r\n[BitmapResource]\r\nBar= bar.bmp \r\n");
  folder.Write("skins/Blue/skin.ini", "[SKIN]\r\n");
  folder.Write("skins/empty/readme.txt", "no skin here");
  folder.Write("Qorv.ini", "[SKIN]\r\nPath=" + folder.path() + "/skins/gone/skin.ini\r\n");
  skin.Load();
  ASSERT_EQ(skin.HasSkinPath(), 1);
  EXPECT_EQ(skin.GetSkinPath(), SkinIni("skin1").c_str());
  EXPECT_EQ(StoredPath(), SkinIni("skin1"));
  EXPECT_EQ(CSkinLibrary::Instance().GetSkinPath(), skin.GetSkinPath());
  // Folders in name order; one without a skin.ini takes no index.
  ASSERT_EQ(skin.GetSkinList().size(), 2u);
  EXPECT_EQ(skin.GetSkinList().at(0), SkinIni("Blue").c_str());
  EXPECT_EQ(skin.GetSkinList().at(1), SkinIni("skin1").c_str());
  EXPECT_EQ(skin.GetCurrentSkinIndex(), 1);
  // The folder name differs only in case, and the paths still count as the same skin.
  EXPECT_EQ(skin.IsCurrentSkin(SkinIni("SKIN1").c_str()), 1);
  // Blue's skin.ini has no Name key, so the default name appears.
  EXPECT_EQ(skin.GetSkinName(skin.GetSkinList().at(0)), "方案");
  EXPECT_EQ(skin.GetSkinName(skin.GetSkinList().at(1)), "经典");
  EXPECT_EQ(skin.GetSplitterVerWidth(), 5);
  // The ini text "1 2 3" gives red, green and blue in that order, which makes 0x030201.
  EXPECT_EQ(skin.ReadColor("FRAMECOLOR", "LeftIn", 0), RGB(1, 2, 3));
  // The blanks around " bar.bmp " are dropped and the name is joined to the skin's own folder. An
  // unknown key adds nothing, which leaves the folder with its trailing backslash.
  EXPECT_EQ(skin.GetBitmapResourcePath("Bar"), (folder.path() + "/skins\\skin1\\bar.bmp").c_str());
  EXPECT_EQ(skin.GetBitmapResourcePath("None"), (folder.path() + "/skins\\skin1\\").c_str());

  skin.Unload();
  EXPECT_EQ(skin.HasSkinPath(), 0);
  EXPECT_TRUE(CSkinLibrary::Instance().GetSkinPath().IsEmpty());
}

TEST_F(GameSkinTest, AStoredSkinThatExistsStaysCurrent) {
  std::string blue = folder.Write("skins/blue/skin.ini", "[SKIN]\r\nName=蓝\r\n");
  // An empty skin.ini is enough to be listed: this folder takes index 1 below.
  folder.Write("skins/skin1/skin.ini", "");
  folder.Write("Qorv.ini", "[SKIN]\r\nPath=" + blue + "\r\n");
  skin.Load();
  EXPECT_EQ(skin.GetSkinPath(), blue.c_str());
  EXPECT_EQ(skin.GetCurrentSkinIndex(), 0);
  // Saving writes the ini file and moves the current index straight away, with no second Load.
  skin.SaveSkinPath(SkinIni("skin1").c_str());
  EXPECT_EQ(StoredPath(), SkinIni("skin1"));
  EXPECT_EQ(skin.GetCurrentSkinIndex(), 1);
  skin.Unload();
}

}  // namespace
}  // namespace fw_test
