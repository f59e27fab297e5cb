// The rich-text control: appended runs keep their formats, a click on a
// link tells the parent its range, a picture shows its pixels, and the
// view scrolls by lines.
#include <gtest/gtest.h>

#include <string>

#include "afx_fixture.h"
#include "platform/gdi/paint.h"

namespace {

using afx_test::Pump;

constexpr UINT kChatId = 1005;

class CChatHost : public CWnd {
 public:
  void OnLink(NMHDR* header, LRESULT*) {
    auto* link = reinterpret_cast<ENLINK*>(header);
    if (link->msg == WM_LBUTTONDOWN) ranges.push_back(link->chrg);
  }
  std::vector<CHARRANGE> ranges;
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CChatHost, CWnd)
  ON_NOTIFY(EN_LINK, kChatId, OnLink)
END_MESSAGE_MAP()

class RichEdit : public afx_test::Screen {
 protected:
  void SetUp() override {
    Screen::SetUp();
    ASSERT_TRUE(host.CreateEx(0, nullptr, "chat", WS_POPUP | WS_VISIBLE, 30, 40, 400, 200, nullptr, nullptr));
    ASSERT_TRUE(chat.Create(WS_VISIBLE, CRect(0, 0, 400, 200), &host, kChatId));
    chat.SetEventMask(ENM_LINK);
    chat.SetReadOnly();
  }
  void TearDown() override {
    host.DestroyWindow();
    Screen::TearDown();
  }
  // Appends text in a format, as the chat does: at the end, then formats it.
  void Append(const char* text, DWORD effects, COLORREF color, LONG twips) {
    long end = chat.GetTextLength();
    chat.SetSel(end, end);
    chat.ReplaceSel(text);
    chat.SetSel(end, chat.GetTextLength());
    CHARFORMAT cf;
    cf.dwMask = CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_LINK | CFM_COLOR | CFM_SIZE | CFM_FACE;
    cf.dwEffects = effects;
    cf.crTextColor = color;
    cf.yHeight = twips;
    std::strcpy(cf.szFaceName, "宋体");
    chat.SetSelectionCharFormat(cf);
    chat.HideSelection(TRUE, FALSE);
  }
  CHARFORMAT FormatAt(long index) {
    chat.SetSel(index, index + 1);
    CHARFORMAT cf;
    chat.GetSelectionCharFormat(cf);
    return cf;
  }
  POINT ScreenPointOf(long index, int dx, int dy) {
    POINT p{};
    chat.SendMessage(EM_POSFROMCHAR, reinterpret_cast<WPARAM>(&p), index);
    p.x += dx;
    p.y += dy;
    chat.ClientToScreen(&p);
    return p;
  }
  CChatHost host;
  CRichEditCtrl chat;
};

TEST_F(RichEdit, AppendedRunsKeepTheirFormats) {
  Append("红字", CFE_BOLD, RGB(255, 0, 0), 300);
  Append("链接", CFE_LINK | CFE_UNDERLINE, RGB(0, 0, 238), 180);
  Append("plain", CFE_ITALIC, RGB(0, 0, 0), 200);
  EXPECT_EQ(chat.GetTextLength(), 2 + 2 + 5);  // characters, not bytes
  CString text;
  chat.GetWindowText(text);
  EXPECT_EQ(std::string(text), "红字链接plain");
  struct Case {
    long index;
    DWORD effects;
    COLORREF color;
    LONG twips;
  } cases[] = {{0, CFE_BOLD, RGB(255, 0, 0), 300},
               {1, CFE_BOLD, RGB(255, 0, 0), 300},
               {2, CFE_LINK | CFE_UNDERLINE, RGB(0, 0, 238), 180},
               {8, CFE_ITALIC, 0, 200}};
  for (const Case& c : cases) {
    CHARFORMAT cf = FormatAt(c.index);
    EXPECT_EQ(cf.dwEffects & (CFE_BOLD | CFE_ITALIC | CFE_UNDERLINE | CFE_LINK), c.effects) << c.index;
    EXPECT_EQ(cf.crTextColor, c.color) << c.index;
    EXPECT_EQ(cf.yHeight, c.twips) << c.index;
    EXPECT_EQ(std::string(cf.szFaceName), "宋体");
  }
}

TEST_F(RichEdit, AClickOnALinkSendsItsRange) {
  Append("看 ", 0, 0, 180);
  Append("规则页", CFE_LINK, RGB(0, 0, 238), 180);
  Append(" 完", 0, 0, 180);
  afx_test::ClickAt(ScreenPointOf(3, 3, 4));  // inside the link's second character
  afx_test::ClickAt(ScreenPointOf(0, 3, 4));  // plain text: no notice
  Pump();
  ASSERT_EQ(host.ranges.size(), 1u);
  EXPECT_EQ(host.ranges[0].cpMin, 2);
  EXPECT_EQ(host.ranges[0].cpMax, 5);
}

TEST_F(RichEdit, APictureRunDrawsItsPixels) {
  Append("脸", 0, 0, 180);
  HBITMAP face = CreateCompatibleBitmap(nullptr, 12, 10);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, face);
  RECT all{0, 0, 12, 10};
  HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
  FillRect(dc, &all, blue);
  DeleteObject(blue);
  SelectObject(dc, old);
  DeleteDC(dc);
  long end = chat.GetTextLength();
  chat.SetSel(end, end);
  ASSERT_TRUE(chat.InsertPicture(face));
  DeleteObject(face);  // the control keeps a copy
  EXPECT_EQ(chat.GetTextLength(), 2);
  chat.UpdateWindow();
  POINT at{};
  chat.SendMessage(EM_POSFROMCHAR, reinterpret_cast<WPARAM>(&at), 1);
  chat.ClientToScreen(&at);
  RECT host_rect;
  host.GetWindowRect(&host_rect);
  auto surface = win::TopLevelSurface(host.m_hWnd);
  ASSERT_NE(surface, nullptr);
  // The picture sits on the baseline; its middle column is blue from top to bottom.
  int x = at.x - host_rect.left + 6;
  int blue_rows = 0;
  for (int y = 0; y < 40; ++y) blue_rows += (surface->Row(at.y - host_rect.top + y)[x] & 0xFFFFFF) == 0x0000FF;
  EXPECT_EQ(blue_rows, 10);
}

TEST_F(RichEdit, TheViewScrollsByLinesAndToTheBottom) {
  for (int i = 0; i < 30; ++i) Append(("第" + std::to_string(i) + "行\r\n").c_str(), 0, 0, 180);
  EXPECT_EQ(chat.GetFirstVisibleLine(), 0);
  chat.SendMessage(WM_VSCROLL, SB_BOTTOM);
  int bottom = chat.GetFirstVisibleLine();
  EXPECT_GT(bottom, 10);
  chat.LineScroll(-3);
  EXPECT_EQ(chat.GetFirstVisibleLine(), bottom - 3);
  long length = chat.GetTextLength();
  chat.SendMessage(WM_CHAR, 'x');  // read-only: typing changes nothing
  EXPECT_EQ(chat.GetTextLength(), length);
}

}  // namespace
