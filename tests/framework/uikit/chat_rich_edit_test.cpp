// The chat control: appended markup lands in the rich edit with the formats
// its tags give, and face tags insert pictures where the composers expect.
#include "framework/uikit/chat_rich_edit.h"

#include <gtest/gtest.h>

#include "platform/afx/afx_fixture.h"
#include "support/pictures.h"
#include "support/temp_folder.h"

namespace {

class ChatRichEdit : public afx_test::Screen {
 protected:
  void SetUp() override {
    Screen::SetUp();
    ASSERT_TRUE(host.CreateEx(0, nullptr, "chat", WS_POPUP | WS_VISIBLE, 30, 40, 400, 200, nullptr, nullptr));
    ASSERT_TRUE(chat.Create(WS_VISIBLE, CRect(0, 0, 400, 200), &host, 1005));
    chat.SetDefaultFont();
    chat.SetReadOnly();
    faces.Write("3.bmp", TwoBandPng(12, 10, RGB(0, 0, 255), RGB(0, 0, 255)));
    faces.Write("4.bmp", "not a picture");
    chat.SetFaceFolder(faces.path() + "/");
  }
  void TearDown() override {
    host.DestroyWindow();
    Screen::TearDown();
  }
  std::string Text() {
    CString text;
    chat.GetWindowText(text);
    return std::string(text);
  }
  CHARFORMAT FormatAt(long index) {
    chat.SetSel(index, index + 1);
    CHARFORMAT cf;
    chat.GetSelectionCharFormat(cf);
    return cf;
  }
  TempFolder faces;
  CWnd host;
  CChatRichEdit chat;
};

TEST_F(ChatRichEdit, TagsGiveTheFormatsOfTheTextBehindThem) {
  chat.AppendMarkup("<c=255,e=b,s=300>红<>黑a<b");
  chat.SetMaxCharHeight(300);
  chat.AppendMarkup("<s=5000,e=ul>x");
  EXPECT_EQ(Text(), "红黑a<bx");
  struct Case {
    long index;
    COLORREF colour;
    LONG twips;
    DWORD effects;
  } cases[] = {{0, 255, 300, CFE_BOLD}, {1, 0, 180, 0}, {3, 0, 180, 0}, {5, 0, 300, CFE_UNDERLINE | CFE_LINK}};
  for (const Case& c : cases) {
    CHARFORMAT cf = FormatAt(c.index);
    EXPECT_EQ(cf.crTextColor, c.colour) << c.index;
    EXPECT_EQ(cf.yHeight, c.twips) << c.index;
    EXPECT_EQ(cf.dwEffects & (CFE_BOLD | CFE_ITALIC | CFE_UNDERLINE | CFE_LINK), c.effects) << c.index;
    EXPECT_EQ(std::string(cf.szFaceName), "宋体") << c.index;
  }
}

TEST_F(ChatRichEdit, LinksOnlyWhenAllowed) {
  chat.SetLinksAllowed(FALSE);
  chat.AppendMarkup("<e=l>x");
  EXPECT_EQ(FormatAt(0).dwEffects & CFE_LINK, 0u);
}

TEST_F(ChatRichEdit, FacesGoInPlaceOfTheSelection) {
  chat.AppendMarkup("hello<><z=3>");  // the composers' form keeps the text
  EXPECT_EQ(chat.GetTextLength(), 6);
  chat.AppendMarkup("bye<z=3>");      // without "<>" the face replaces it
  EXPECT_EQ(chat.GetTextLength(), 7);
  chat.AppendMarkup("<><z=7><><z=4><><z=-1>");  // missing, not a picture, negative
  EXPECT_EQ(chat.GetTextLength(), 7);
  chat.AppendMarkup("");
  EXPECT_EQ(Text().substr(0, 5), "hello");
}

}  // namespace
