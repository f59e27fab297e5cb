// The chat control: appended markup lands in the rich edit with the formats
// its tags give, face tags insert pictures where the composers expect, and
// only the newest lines are kept.
#include "framework/uikit/chat_rich_edit.h"

#include <gtest/gtest.h>

#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <ostream>
#include <string>

#include "platform/afx/afx_fixture.h"
#include "support/costly_notice.h"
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

// A flood of lines leaves the newest ones, whole and in order, within the
// history's bound.
TEST_F(ChatRichEdit, OnlyTheNewestLinesAreKept) {
  auto line = [](int n) { return "<c=255>第" + std::to_string(n) + "句:<>" + std::string(40, 'x') + "\r\n"; };
  const int lines = int(CChatRichEdit::kHistoryChars / 40);
  std::string batch;
  for (int n = 0; n < lines; ++n) {
    batch += line(n);
    if (n % 500 == 499) {
      chat.AppendMarkup(batch);
      batch.clear();
      EXPECT_LE(chat.GetTextLength(), CChatRichEdit::kHistoryChars);
    }
  }
  chat.AppendMarkup(batch);
  const std::string text = Text();
  int first = -1;
  ASSERT_EQ(std::sscanf(text.c_str(), "第%d句:", &first), 1) << "a whole line first: " << text.substr(0, 20);
  EXPECT_GT(first, 0) << "the oldest lines went";
  std::string kept;
  for (int n = first; n < lines; ++n) kept += "第" + std::to_string(n) + "句:" + std::string(40, 'x') + "\r\n";
  EXPECT_EQ(text, kept);
  EXPECT_EQ(FormatAt(0).crTextColor, 255u) << "the lines kept keep their formats";
}

// A notice of empty lines: the most a byte of notice can make the control
// keep.
std::string EmptyLines(int, size_t bytes) { return std::string(bytes, '\n'); }

struct Notices {
  const char* name;
  std::string (*notice)(int, size_t);
};

void PrintTo(const Notices& notices, std::ostream* out) { *out << notices.name; }

// The sanitizers' allocators keep books of their own.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kHeapIsMalloc = false;
#else
constexpr bool kHeapIsMalloc = true;
#endif

class ChatNotices : public ChatRichEdit, public ::testing::WithParamInterface<Notices> {};

// Notices of the costliest kinds keep the history within its bound in
// bytes, counted by the control and as the heap sees it: runs of formats
// of their own stop it long before its bound in characters.
TEST_P(ChatNotices, KeepAtMostTheBoundInBytes) {
  auto heap = [] {
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
  };
  const size_t before = heap();
  size_t peak = 0;
  constexpr size_t kNoticeBytes = 64 * 1024;
  constexpr int kNotices = 80;  // some 80,000 characters of formats, 5 million breaks
  std::string last;
  for (int n = 0; n < kNotices; ++n) {
    last = GetParam().notice(n, kNoticeBytes);
    chat.AppendMarkup(last);
    EXPECT_LE(chat.GetKeptBytes(), CChatRichEdit::kHistoryBytes) << "notice " << n;
    EXPECT_LE(chat.GetTextLength(), CChatRichEdit::kHistoryChars) << "notice " << n;
    peak = std::max(peak, heap());
  }
  EXPECT_GT(chat.GetKeptBytes(), CChatRichEdit::kHistoryBytes / 2) << "what is kept is counted";
  std::string shown;  // the newest notice's letters
  for (size_t at = 0; at < last.size(); ++at) {
    if (last[at] == '<') at = last.find('>', at);
    else shown += last[at];
  }
  const std::string text = Text();
  EXPECT_EQ(text.substr(text.size() - std::min(text.size(), shown.size())), shown) << "the newest notice stays whole";
  // The bound, and the room vectors and caches take beside it.
  if (kHeapIsMalloc) {
    EXPECT_LT(peak - before, CChatRichEdit::kHistoryBytes * 3 / 2);
  }
}

INSTANTIATE_TEST_SUITE_P(Kinds, ChatNotices,
                         ::testing::Values(Notices{"Formats", testsupport::CostlyNotice}, Notices{"EmptyLines", EmptyLines}),
                         [](const ::testing::TestParamInfo<Notices>& info) { return std::string(info.param.name); });

}  // namespace
