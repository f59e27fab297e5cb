// The rich-text control's pictures: a chat that shows one face ten
// thousand times holds one copy of it, and the table of copies stays the
// size of what is shown.
#include "platform/afx/controls/shared_pictures.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/pictures.h"

namespace {

using afx::controls::RichPicture;
using afx::controls::SharedPictures;

TEST(SharedPictures, TheSamePictureSharesOneCopyAndOthersGetTheirOwn) {
  SharedPictures pictures;
  std::vector<RichPicture> shown;
  for (int i = 0; i < 10000; ++i) {
    HBITMAP face = SolidBitmap(20, 20, RGB(255, 214, 64));
    shown.push_back(pictures.Of(face));
    DeleteObject(face);  // the copy stays
    ASSERT_EQ(shown.back().bitmap, shown.front().bitmap);
  }
  EXPECT_EQ(pictures.kept(), 1u);
  EXPECT_EQ(shown.front().width, 20);
  EXPECT_EQ(shown.front().height, 20);

  struct Other {
    int width, height;
    COLORREF colour;
  };
  for (const Other& other : {Other{20, 20, RGB(255, 214, 65)}, Other{20, 21, RGB(255, 214, 64)},
                             Other{21, 20, RGB(255, 214, 64)}}) {
    HBITMAP picture = SolidBitmap(other.width, other.height, other.colour);
    EXPECT_NE(pictures.Of(picture).bitmap, shown.front().bitmap);
    DeleteObject(picture);
  }
  // What a copy holds is the picture.
  uint32_t pixel = 0;
  ASSERT_EQ(GetBitmapBits(static_cast<HBITMAP>(shown.front().bitmap.get()), 4, &pixel), 4);
  EXPECT_EQ(pixel & 0xFFFFFF, 0xFFD640u);
}

TEST(SharedPictures, CopiesNothingShowsLeaveTheTable) {
  SharedPictures pictures;
  RichPicture kept;
  for (int i = 0; i < 5000; ++i) {
    HBITMAP picture = SolidBitmap(8, 8, COLORREF(i));
    RichPicture shown = pictures.Of(picture);
    if (i == 0) kept = shown;
    DeleteObject(picture);
    ASSERT_LE(pictures.kept(), 130u);
  }
  // One shown no more is copied again; one still shown is shared.
  HBITMAP first = SolidBitmap(8, 8, COLORREF(0));
  EXPECT_EQ(pictures.Of(first).bitmap, kept.bitmap);
  DeleteObject(first);
  EXPECT_FALSE(pictures.Of(nullptr).bitmap);
}

}  // namespace
