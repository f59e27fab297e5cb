// The rich-text control: appended runs keep their formats, a click on a
// link tells the parent its range, a picture shows its pixels, the view
// scrolls by lines, the layout kept between edits is the one a fresh
// layout gives, and the oldest lines can be dropped.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "afx_fixture.h"
#include "platform/gdi/paint.h"
#include "support/pictures.h"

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
  // Where each character stands (-1, -1 for a line break).
  std::vector<std::pair<int, int>> Places() {
    std::vector<std::pair<int, int>> places;
    for (long i = 0; i < chat.GetTextLength(); ++i) {
      POINT p{-1, -1};
      chat.SendMessage(EM_POSFROMCHAR, reinterpret_cast<WPARAM>(&p), i);
      places.emplace_back(p.x, p.y);
    }
    return places;
  }
  // The places of a layout made afresh: another width lays out all again.
  std::vector<std::pair<int, int>> FreshPlaces() {
    chat.MoveWindow(0, 0, 300, 200);
    chat.GetLineCount();
    chat.MoveWindow(0, 0, 400, 200);
    return Places();
  }
  HBITMAP Picture(int width, int height) { return SolidBitmap(width, height, RGB(0, 0, 255)); }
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
  HBITMAP face = Picture(12, 10);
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

// WM_CLEAR deletes the selection and leaves the rest laid out as a fresh
// layout would, with the view inside the text; a read-only control keeps
// its text.
TEST_F(RichEdit, ClearDeletesTheSelectionUnlessTheControlIsReadOnly) {
  for (int i = 0; i < 30; ++i) Append(("第" + std::to_string(i) + "行\r\n").c_str(), i % 2 ? CFE_BOLD : 0, RGB(200, 0, 0), 180);
  chat.SendMessage(WM_VSCROLL, SB_BOTTOM);
  ASSERT_GT(chat.GetFirstVisibleLine(), 10);
  const long length = chat.GetTextLength();
  chat.SetSel(0, -1);
  chat.Clear();
  EXPECT_EQ(chat.GetTextLength(), length) << "a read-only control lost its text";

  chat.SetReadOnly(FALSE);
  chat.SetSel(5, chat.GetTextLength());  // all but the first line
  chat.Clear();
  CString left;
  chat.GetWindowText(left);
  EXPECT_EQ(left.str(), "第0行\r\n");
  EXPECT_EQ(FormatAt(0).crTextColor, RGB(200, 0, 0)) << "the rest keeps its format";
  EXPECT_EQ(Places(), FreshPlaces());
  EXPECT_EQ(chat.GetFirstVisibleLine(), 0) << "the view stayed below the text";

  chat.SetSel(0, -1);
  chat.Clear();
  EXPECT_EQ(chat.GetTextLength(), 0);
  Append("又一行\r\n", 0, 0, 180);
  EXPECT_EQ(chat.GetTextLength(), 5);
}

// Each edit lays out again only from the first line it can change; what
// stands then must be what a layout of the whole text gives.
TEST_F(RichEdit, TheLayoutKeptBetweenEditsIsTheOneAFreshLayoutGives) {
  const std::string words = "abc def 中文字 ghijkl mnop ";
  struct Case {
    const char* name;
    std::function<void()> edit;
  } cases[] = {
      {"a line appended in pieces wraps as a whole one does",
       [&] {
         for (int i = 0; i < 40; ++i) {
           Append(words.c_str(), 0, 0, 180 + 20 * (i % 3));
           chat.GetLineCount();
         }
       }},
      {"a carriage return, then a line feed, is one break",
       [&] {
         Append("第一行\r", 0, 0, 180);
         chat.GetLineCount();
         Append("\n第二行", 0, 0, 180);
       }},
      {"taller text in an early line moves the lines under it",
       [&] {
         for (int i = 0; i < 6; ++i) Append(("第" + std::to_string(i) + "行\r\n").c_str(), 0, 0, 180);
         chat.GetLineCount();
         chat.SetSel(5, 7);
         CHARFORMAT cf;
         cf.dwMask = CFM_SIZE;
         cf.yHeight = 480;
         chat.SetSelectionCharFormat(cf);
       }},
      {"text put in the middle wraps the rest of its paragraph",
       [&] {
         for (int i = 0; i < 4; ++i) Append((words + "\r\n").c_str(), 0, 0, 180);
         chat.GetLineCount();
         chat.SetSel(30, 30);
         chat.ReplaceSel((words + words + words).c_str());
       }},
      {"a picture in a line",
       [&] {
         Append((words + words + words + words).c_str(), 0, 0, 180);
         chat.GetLineCount();
         chat.SetSel(10, 10);
         HBITMAP face = Picture(40, 30);
         chat.InsertPicture(face);
         DeleteObject(face);
       }},
      {"the oldest lines dropped",
       [&] {
         for (int i = 0; i < 20; ++i) Append((words + "\r\n").c_str(), 0, 0, 180 + 40 * (i % 2));
         chat.GetLineCount();
         chat.DropOldestLines(chat.GetTextLength() / 3);
       }},
      {"the oldest lines of one long paragraph dropped",
       [&] {
         for (int i = 0; i < 20; ++i) Append(words.c_str(), 0, 0, 180);
         chat.GetLineCount();
         chat.DropOldestLines(chat.GetTextLength() / 3);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    chat.SetWindowText("");
    c.edit();
    chat.SendMessage(WM_VSCROLL, SB_TOP);
    const int lines = chat.GetLineCount();
    const std::vector<std::pair<int, int>> kept = Places();
    ASSERT_GT(lines, 1);
    EXPECT_EQ(FreshPlaces(), kept);
    EXPECT_EQ(chat.GetLineCount(), lines);
  }
}

TEST_F(RichEdit, DroppingTheOldestLinesKeepsWholeLinesTheSelectionAndTheView) {
  for (int i = 0; i < 30; ++i) Append(("第" + std::to_string(i) + "行\r\n").c_str(), 0, 0, 180);
  chat.LineScroll(20);
  const std::string text = [&] {
    CString all;
    chat.GetWindowText(all);
    return std::string(all);
  }();
  const long length = chat.GetTextLength();
  const long marked = long(text.find("第25行")) - 25;  // characters, not bytes: 25 lines of one Chinese pair before
  chat.SetSel(marked, marked + 4);
  POINT seen{};
  chat.SendMessage(EM_POSFROMCHAR, reinterpret_cast<WPARAM>(&seen), marked);

  const long dropped = chat.DropOldestLines(length / 2);
  EXPECT_GE(dropped, length - length / 2);
  EXPECT_EQ(chat.GetTextLength(), length - dropped);
  CString rest;
  chat.GetWindowText(rest);
  EXPECT_EQ(std::string(rest), text.substr(text.size() - rest.GetLength())) << "the newest text stays";
  EXPECT_EQ(std::string(rest).rfind("第", 0), 0u) << "from the start of a line";
  long from = 0, to = 0;
  chat.GetSel(from, to);
  EXPECT_EQ(from, marked - dropped);
  EXPECT_EQ(to, marked - dropped + 4);
  POINT now{};
  chat.SendMessage(EM_POSFROMCHAR, reinterpret_cast<WPARAM>(&now), marked - dropped);
  EXPECT_EQ(now.y, seen.y) << "the view moves with the text";
  EXPECT_EQ(chat.DropOldestLines(length), 0) << "nothing more to drop";
}

// What the control keeps is counted in bytes: a picture shown again costs
// its place in the text, not its pixels again, and the oldest lines go
// until what is left keeps the bytes asked for.
TEST_F(RichEdit, KeptBytesCountPicturesOnceAndBoundWhatStays) {
  HBITMAP face = Picture(20, 20);
  chat.InsertPicture(face);
  const size_t one = chat.GetKeptBytes();
  for (int i = 0; i < 1000; ++i) chat.InsertPicture(face);
  DeleteObject(face);
  EXPECT_GT(one, 20u * 20 * 4) << "the pixels are counted";
  EXPECT_LT(chat.GetKeptBytes() - one, 1000u * 64) << "but once";

  chat.SetWindowText("");
  for (int i = 0; i < 200; ++i) Append(("第" + std::to_string(i) + "行\r\n").c_str(), CFE_BOLD, COLORREF(i), 180);
  const size_t all = chat.GetKeptBytes();
  const long length = chat.GetTextLength();
  EXPECT_GT(chat.DropOldestLines(length, all / 3), 0);
  EXPECT_LE(chat.GetKeptBytes(), all / 3);
  EXPECT_GT(chat.GetKeptBytes(), all / 4) << "no more than the bound asks";
  CString rest;
  chat.GetWindowText(rest);
  EXPECT_EQ(std::string(rest).rfind("第", 0), 0u) << "from the start of a line";
  EXPECT_EQ(std::string(rest).substr(rest.GetLength() - 9), "第199行\r\n") << "the newest text stays";
  EXPECT_EQ(chat.DropOldestLines(length, all / 3), 0) << "nothing more to drop";
}

}  // namespace
