// The editable combo box: typed text (GBK too) lands in its edit field with
// caret and selection, with CBN_EDITUPDATE and CBN_EDITCHANGE for the user's
// typing only; the list drops down on F4 or the arrow, Up and Down walk it,
// Enter chooses without reaching the dialog, and Enter with the list closed
// is the dialog's default button; the open list has a dark edge and opens
// above a field at the screen's bottom; a line longer than the field
// scrolls sideways to keep the caret in view.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "afx_fixture.h"
#include "platform/display/display.h"
#include "platform/gdi/paint.h"
#include "platform/gdi/screen.h"
#include "platform/win/input.h"
#include "support/shot_path.h"

namespace {

using afx_test::Press;
using afx_test::Pump;

constexpr char8_t kDialog[] = u8R"(dialog 9101 0 0 160 100 "聊天"
  style WS_POPUP|WS_CAPTION
  font 9 "宋体"
  control 1 ComboBox "" 5 5 120 80 CBS_DROPDOWN|CBS_AUTOHSCROLL|WS_TABSTOP
end
)";

class CComboHost : public CDialog {
 public:
  CComboHost() : CDialog(9101) {}
  void OnEditUpdate() { codes.push_back(CBN_EDITUPDATE); }
  void OnEditChange() { codes.push_back(CBN_EDITCHANGE); }
  void OnSelChange() { codes.push_back(CBN_SELCHANGE); }
  void OnDropDown() { codes.push_back(CBN_DROPDOWN); }
  void OnCloseUp() { codes.push_back(CBN_CLOSEUP); }
  void OnOK() override { ++oks; }
  std::vector<UINT> codes;
  int oks = 0;
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CComboHost, CDialog)
  ON_CONTROL(CBN_EDITUPDATE, 1, OnEditUpdate)
  ON_CONTROL(CBN_EDITCHANGE, 1, OnEditChange)
  ON_CONTROL(CBN_SELCHANGE, 1, OnSelChange)
  ON_CONTROL(CBN_DROPDOWN, 1, OnDropDown)
  ON_CONTROL(CBN_CLOSEUP, 1, OnCloseUp)
END_MESSAGE_MAP()

class ComboEdit : public afx_test::Screen {
 protected:
  void SetUp() override {
    Screen::SetUp();
    ASSERT_TRUE(afx::LoadResourceText(reinterpret_cast<const char*>(kDialog), "combo.rsrc"));
    ASSERT_TRUE(host.Create(9101));
    host.ShowWindow(SW_SHOW);
    combo.Attach(::GetDlgItem(host.m_hWnd, 1));
    edit = ::GetDlgItem(combo.m_hWnd, kComboEditId);
    ASSERT_NE(edit, nullptr);
    combo.SetFocus();
    Pump();
    host.codes.clear();
  }
  void TearDown() override {
    combo.Detach();
    host.DestroyWindow();
    Screen::TearDown();
  }
  std::string Text() const {
    CString text;
    combo.GetWindowText(text);
    return text.str();
  }
  // The open list (it holds the capture) and where it is; null when closed.
  HWND DroppedList(CRect& where) const {
    const HWND drop = combo.GetDroppedState() ? ::GetCapture() : nullptr;
    if (drop) ::GetWindowRect(drop, &where);
    return drop;
  }
  void Type(UINT ch) {
    ::SendMessage(edit, WM_CHAR, WPARAM(ch), 0);
  }
  // Dark pixels of the field's columns from `from` to `to` (fractions of
  // its width), as drawn now.
  int DarkInField(double from, double to) {
    host.UpdateWindow();
    ::UpdateWindow(edit);
    CRect field, origin;
    ::GetWindowRect(edit, &field);
    host.GetWindowRect(&origin);
    auto surface = win::TopLevelSurface(host.m_hWnd);
    int dark = 0;
    const int left = field.left + int(field.Width() * from), right = field.left + int(field.Width() * to);
    for (int y = field.top; y < field.bottom; ++y) {
      for (int x = left; x < right; ++x) {
        const uint32_t p = surface->Row(y - origin.top)[x - origin.left];
        dark += ((p >> 16) & 0xFF) < 100 && ((p >> 8) & 0xFF) < 100 && (p & 0xFF) < 100;
      }
    }
    return dark;
  }

  CComboHost host;
  CComboBox combo;
  HWND edit = nullptr;
};

TEST_F(ComboEdit, TheFocusGoesToTheEditAndTypingIsTheCombosTextWithNotices) {
  EXPECT_EQ(::GetFocus(), edit);
  Press('H');
  Press('I');
  Pump();
  EXPECT_EQ(Text(), "hi");
  EXPECT_EQ(combo.GetWindowTextLength(), 2);
  std::vector<UINT> want{CBN_EDITUPDATE, CBN_EDITCHANGE, CBN_EDITUPDATE, CBN_EDITCHANGE};
  EXPECT_EQ(host.codes, want);

  combo.SetWindowText("已设");  // the program's own text: no typing notices
  EXPECT_EQ(Text(), "已设");
  EXPECT_EQ(host.codes, want);
}

TEST_F(ComboEdit, TwoByteCharactersArriveAsTwoCharsAndALoneLeadByteIsDropped) {
  const std::string ni = "你";
  Type(static_cast<unsigned char>(ni[0]));
  Type(static_cast<unsigned char>(ni[1]));
  Type(static_cast<unsigned char>(ni[0]));  // a lead byte whose trail never comes:
  Type('1');                                // a digit cannot be one

  Type((unsigned(static_cast<unsigned char>(ni[0])) << 8) | static_cast<unsigned char>(ni[1]));  // both in one
  EXPECT_EQ(Text(), ni + "1" + ni);
  Press(VK_BACK);
  Pump();
  EXPECT_EQ(Text(), ni + "1");  // the whole character goes
}

TEST_F(ComboEdit, TypedTextBringsPunctuationShiftedKeysAndChineseWhileKeysBringOnlyControls) {
  // As the SDL backend types: the keys go down and up, and the layout's or
  // input method's text follows them; Chinese comes as WM_IME_CHAR.
  win::SetTypedTextSource(true);
  const std::string typed = "ok, 1+1=2? Yes!" + std::string("你好");
  for (UINT key : {UINT('O'), UINT('K'), UINT(VK_SPACE), UINT('1')}) Press(key);
  win::InjectText(typed);
  Pump();
  EXPECT_EQ(Text(), typed) << "keys made characters of their own, or text was lost";
  Press(VK_BACK);
  Pump();
  EXPECT_EQ(Text(), typed.substr(0, typed.size() - 2)) << "backspace takes the whole character";
  win::SetTypedTextSource(false);
}

TEST_F(ComboEdit, TypingReplacesTheSelectionAtTheCaret) {
  combo.SetWindowText("hello");
  ASSERT_TRUE(combo.SetEditSel(1, 3));
  DWORD sel = combo.GetEditSel();
  EXPECT_EQ(LOWORD(sel), 1);
  EXPECT_EQ(HIWORD(sel), 3);
  Type('X');
  EXPECT_EQ(Text(), "hXlo");
  sel = combo.GetEditSel();
  EXPECT_EQ(LOWORD(sel), 2);  // the caret after what was typed
  EXPECT_EQ(HIWORD(sel), 2);
  combo.LimitText(5);
  Type('Y');
  Type('Z');
  EXPECT_EQ(Text(), "hXYlo");
}

// The limit holds however the text comes, not for typing alone: the
// program reads back at most the limit, and would drop the rest unseen. A
// two-byte character that would pass it is left out whole.
TEST_F(ComboEdit, TheFieldHoldsNoMoreThanItsLimitHoweverTheTextComes) {
  constexpr int kLimit = 6;
  const std::string text = "abc你好";  // byte 6 is the first of 好
  const std::string kept = "abc你";
  struct Way {
    const char* what;
    std::function<void()> put;
  } ways[] = {
      {"typed",
       [&] {
         win::SetTypedTextSource(true);
         win::InjectText(text);
         Pump();
         win::SetTypedTextSource(false);
       }},
      {"set on the box", [&] { combo.SetWindowText(text.c_str()); }},
      {"set on its field", [&] { ::SendMessage(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str())); }},
      {"chosen from the list",
       [&] {
         combo.AddString(text.c_str());
         combo.SetCurSel(0);
       }},
      {"walked to in the list",
       [&] {
         combo.AddString(text.c_str());
         Press(VK_DOWN);
         Pump();
       }},
      {"in place of the selection",
       [&] { ::SendMessage(edit, EM_REPLACESEL, 0, reinterpret_cast<LPARAM>(text.c_str())); }},
  };
  for (const Way& way : ways) {
    SCOPED_TRACE(way.what);
    combo.ResetContent();
    combo.LimitText(kLimit);
    way.put();
    EXPECT_EQ(Text(), kept);
  }
  // A text there before a smaller limit is cut to it.
  combo.LimitText(0);
  combo.SetWindowText(text.c_str());
  combo.LimitText(kLimit);
  EXPECT_EQ(Text(), kept);
}

// WM_CLEAR deletes the selection, as a cut without the clipboard; a
// read-only field keeps its text.
TEST_F(ComboEdit, ClearDeletesTheSelectionUnlessTheFieldIsReadOnly) {
  combo.SetWindowText("你好hello");
  ASSERT_TRUE(combo.SetEditSel(2, 6));
  ::SendMessage(edit, EM_SETREADONLY, TRUE, 0);
  ::SendMessage(edit, WM_CLEAR, 0, 0);
  EXPECT_EQ(Text(), "你好hello");
  ::SendMessage(edit, EM_SETREADONLY, FALSE, 0);
  host.codes.clear();
  ::SendMessage(edit, WM_CLEAR, 0, 0);
  EXPECT_EQ(Text(), "你llo");
  EXPECT_EQ(LOWORD(combo.GetEditSel()), 2);
  EXPECT_EQ(HIWORD(combo.GetEditSel()), 2);
  EXPECT_EQ(host.codes, (std::vector<UINT>{CBN_EDITUPDATE, CBN_EDITCHANGE}));
}

TEST_F(ComboEdit, TheListDropsWalksAndChoosesWithoutReachingTheDialog) {
  Press(VK_DOWN);  // an empty list: nothing to walk to
  Pump();
  EXPECT_EQ(combo.GetCurSel(), -1);
  EXPECT_TRUE(host.codes.empty());
  combo.AddString("早上好");
  combo.AddString("再见");
  combo.AddString("快点");
  Press(VK_F1 + 3);  // F4
  Pump();
  ASSERT_TRUE(combo.GetDroppedState());
  Press(VK_DOWN);
  Press(VK_DOWN);
  Press(VK_RETURN);
  Pump();
  EXPECT_FALSE(combo.GetDroppedState());
  EXPECT_EQ(Text(), "再见");
  EXPECT_EQ(combo.GetCurSel(), 1);
  EXPECT_EQ(host.oks, 0);  // Enter chose; the dialog never saw it
  std::vector<UINT> want{CBN_DROPDOWN, CBN_SELCHANGE, CBN_CLOSEUP};
  EXPECT_EQ(host.codes, want);

  Press(VK_UP);  // closed: Up walks the list straight into the field
  Pump();
  EXPECT_EQ(Text(), "早上好");
  Type('!');
  EXPECT_EQ(combo.GetCurSel(), -1);  // typed text is no chosen item

  Press(VK_RETURN);  // closed: the dialog's default button
  Pump();
  EXPECT_EQ(host.oks, 1);
}

TEST_F(ComboEdit, TheArrowOpensTheListAndAClickInItChooses) {
  combo.AddString("甲");
  combo.AddString("乙");
  CRect r;
  combo.GetWindowRect(&r);
  afx_test::ClickAt(CPoint(r.right - 4, (r.top + r.bottom) / 2));
  Pump();
  CRect list;
  ASSERT_NE(DroppedList(list), nullptr);
  EXPECT_EQ(list.top, r.bottom);  // right below the field
  int row = (list.bottom - list.top) / 2;
  afx_test::ClickAt(CPoint(list.left + 10, list.top + row + row / 2));  // in the second row
  Pump();
  EXPECT_FALSE(combo.GetDroppedState());
  EXPECT_EQ(Text(), "乙");

  afx_test::ClickAt(CPoint(r.left + 10, (r.top + r.bottom) / 2));  // in the field: no list
  Pump();
  EXPECT_FALSE(combo.GetDroppedState());
  EXPECT_EQ(::GetFocus(), edit);
}

// The open list has a drop-down's dark edge all round, and where the screen
// ends below the field it opens above it, never over the field.
TEST_F(ComboEdit, TheListHasADarkEdgeAndOpensAboveAFieldAtTheScreensBottom) {
  combo.AddString("甲");
  combo.AddString("乙");
  CRect host_rect, field;
  host.GetWindowRect(&host_rect);
  combo.GetWindowRect(&field);
  constexpr int kScreenBottom = 768, kLeftBelow = 5;  // less than a row
  for (const bool at_bottom : {false, true}) {
    SCOPED_TRACE(at_bottom ? "at the screen's bottom" : "room below");
    if (at_bottom)
      host.SetWindowPos(nullptr, host_rect.left, host_rect.top + kScreenBottom - kLeftBelow - field.bottom, 0, 0,
                        SWP_NOSIZE | SWP_NOZORDER);
    CRect r;
    combo.GetWindowRect(&r);
    Press(VK_F1 + 3);  // F4
    Pump();
    CRect list;
    const HWND drop = DroppedList(list);
    ASSERT_NE(drop, nullptr);
    if (at_bottom)
      EXPECT_EQ(list.bottom, r.top);
    else
      EXPECT_EQ(list.top, r.bottom);
    const auto picture = win::TopLevelSurface(drop);
    ASSERT_NE(picture, nullptr);
    const auto dark = [&](int x, int y) {
      const uint32_t p = picture->Row(y)[x];
      return (p >> 16 & 0xFF) < 0x40 && (p >> 8 & 0xFF) < 0x40 && (p & 0xFF) < 0x40;
    };
    int edge = 0, dark_edge = 0;
    for (int x = 0; x < picture->width(); ++x)
      for (int y : {0, picture->height() - 1}) ++edge, dark_edge += dark(x, y);
    for (int y = 0; y < picture->height(); ++y)
      for (int x : {0, picture->width() - 1}) ++edge, dark_edge += dark(x, y);
    EXPECT_EQ(dark_edge, edge) << "the list's edge is not dark all round";
    EXPECT_FALSE(dark(picture->width() - 3, 2)) << "the list is dark inside";
    Press(VK_ESCAPE);
    Pump();
    EXPECT_FALSE(combo.GetDroppedState());
  }
}

TEST_F(ComboEdit, TheFieldShowsTheTypedTextLeftOfTheArrowButton) {
  combo.SetWindowText("WWWW");
  ::SendMessage(edit, EM_SETSEL, 4, 4);
  host.UpdateWindow();
  ::UpdateWindow(edit);
  TempFolder shots;
  display::SavePng(host.m_hWnd, ShotPath(shots, "combo_edit.png"));
  CRect field, box;
  ::GetWindowRect(edit, &field);
  combo.GetWindowRect(&box);
  EXPECT_LT(field.right, box.right - ::GetSystemMetrics(SM_CXVSCROLL) + 1);
  auto surface = win::TopLevelSurface(host.m_hWnd);
  CRect client_origin;
  host.GetWindowRect(&client_origin);
  int dark = 0, face = 0;
  COLORREF button_face = ::GetSysColor(COLOR_BTNFACE);
  for (int y = field.top; y < field.bottom; ++y) {
    for (int x = field.left; x < field.right; ++x) {
      uint32_t p = surface->Row(y - client_origin.top)[x - client_origin.left];
      dark += ((p >> 16) & 0xFF) < 100 && ((p >> 8) & 0xFF) < 100 && (p & 0xFF) < 100;
    }
  }
  for (int y = box.top + 3; y < box.bottom - 3; ++y) {
    uint32_t p = surface->Row(y - client_origin.top)[box.right - 5 - client_origin.left];
    face += RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF) == button_face;
  }
  EXPECT_GT(dark, 20);  // the text is drawn in the field
  EXPECT_GT(face, 0);   // the arrow button beside it
}

// A line twice as wide as the field, ending in blanks: with the caret at
// its end the field shows the blanks and the caret, at its start the
// letters; a click at the field's left edge lands where the line shows.
TEST_F(ComboEdit, ALongLineScrollsSidewaysToKeepTheCaretInView) {
  for (int i = 0; i < 40; ++i) Type('W');
  for (int i = 0; i < 40; ++i) Type(' ');
  const int height = [&] {
    CRect field;
    ::GetWindowRect(edit, &field);
    return field.Height();
  }();
  // At the end: the right half holds nothing but the caret.
  EXPECT_LE(DarkInField(0.5, 1.0), height) << "the end of the line is not in view";
  // Back at the start: letters all the way across.
  ::SendMessage(edit, WM_KEYDOWN, VK_HOME, 0);
  EXPECT_GT(DarkInField(0.75, 1.0), 3 * height) << "the start of the line is not in view";
  // At the end again, a click at the left edge is past the line's start.
  ::SendMessage(edit, WM_KEYDOWN, VK_END, 0);
  EXPECT_LE(DarkInField(0.5, 1.0), height);
  ::SendMessage(edit, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 5));
  ::SendMessage(edit, WM_LBUTTONUP, 0, MAKELPARAM(3, 5));
  DWORD start = 0, end = 0;
  ::SendMessage(edit, EM_GETSEL, WPARAM(&start), LPARAM(&end));
  EXPECT_GT(end, 20u) << "the click landed where the line's start would stand unscrolled";
  // Shortened to fit, the line stands at the field's left again.
  ::SendMessage(edit, WM_SETTEXT, 0, LPARAM("WW"));
  ::SendMessage(edit, EM_SETSEL, 2, 2);
  EXPECT_GT(DarkInField(0.0, 0.25), height) << "a short line left scrolled out of view";
}

}  // namespace
