// An input method composing through SDL (pinyin before its characters are
// chosen): the composition shows at the caret of the focused edit (the chat
// input is an editable combo box) without being its text, goes when the
// input method commits it (then it is typed) or cancels it, and the input
// method's candidate window is told where the caret is. Skipped without an
// X display (./test runs it under Xvfb).
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "platform/afx/controls.h"
#include "platform/core/time.h"
#include "platform/display/display.h"
#include "platform/display/sdl_backend.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/paint.h"
#include "platform/win/input.h"
#include "platform/win/win.h"
#include "support/sdl_display.h"

namespace {

bool PumpUntil(const std::function<bool()>& done) {
  const DWORD end = GetTickCount() + 5000;
  MSG msg;
  while (GetTickCount() < end) {
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessage(&msg);
    }
    if (done()) return true;
    Sleep(5);
  }
  return false;
}

class SdlComposition : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const char* why = testsupport::WhySdlDisplayIsMissing()) GTEST_SKIP() << why;
    afx::RegisterStandardControls();
    WNDCLASS wc;
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = "SdlCompositionHost";
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    RegisterClass(&wc);
    host = CreateWindowEx(0, "SdlCompositionHost", "chat", WS_POPUP | WS_VISIBLE, 40, 40, 300, 80, nullptr, nullptr,
                          nullptr, nullptr);
    ASSERT_NE(host, nullptr);
    combo = CreateWindowEx(0, WC_COMBOBOX, "", WS_CHILD | WS_VISIBLE | CBS_DROPDOWN | CBS_AUTOHSCROLL, 10, 20, 260,
                           24, host, nullptr, nullptr, nullptr);
    ASSERT_NE(combo, nullptr);
    edit = GetDlgItem(combo, kComboEditId);
    ASSERT_NE(edit, nullptr);
    SetFocus(edit);
    ASSERT_TRUE(PumpUntil([&] { return Ink() == 1; })) << "only the caret is drawn in an empty field";
  }
  void TearDown() override {
    if (host) DestroyWindow(host);
    PumpUntil([] { return true; });
    display::Stop();
  }

  // The input method's event, as SDL gives it to the program.
  void Push(Uint32 type, const char* utf8, int start = 0) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_TEXTEDITING) {
      SDL_strlcpy(e.edit.text, utf8, sizeof e.edit.text);
      e.edit.start = start;
      e.edit.length = 0;
    } else {
      SDL_strlcpy(e.text.text, utf8, sizeof e.text.text);
    }
    SDL_PushEvent(&e);
  }
  std::string Text() const {
    char text[64] = {};
    GetWindowText(edit, text, sizeof text);
    return text;
  }
  RECT EditInHost() const {
    RECT r{};
    GetWindowRect(edit, &r);
    RECT h{};
    GetWindowRect(host, &h);
    OffsetRect(&r, -h.left, -h.top);
    return r;
  }
  // Columns of the edit that hold dark ink (text, underline, caret).
  int Ink() const {
    auto picture = win::TopLevelSurface(host);
    if (!picture) return -1;
    const RECT r = EditInHost();
    int columns = 0;
    const int right = std::min<int>(int(r.right), picture->width());
    const int bottom = std::min<int>(int(r.bottom) - 2, picture->height());
    for (int x = std::max<int>(int(r.left), 0); x < right; ++x) {
      bool inked = false;
      for (int y = int(r.top) + 2; y < bottom && !inked; ++y) {
        const uint32_t c = picture->Row(y)[x];
        inked = ((c >> 16 & 0xFF) + (c >> 8 & 0xFF) + (c & 0xFF)) < 3 * 96;
      }
      columns += inked;
    }
    return columns;
  }

  HWND host = nullptr;
  HWND combo = nullptr;
  HWND edit = nullptr;
};

TEST_F(SdlComposition, TheCompositionShowsAtTheCaretUntilItIsCommittedOrCancelled) {
  // "ni" composed, then the input method offers 你 with the caret after it.
  Push(SDL_TEXTEDITING, "ni", 2);
  ASSERT_TRUE(PumpUntil([&] { return Ink() > 6; })) << "the composition is not shown";
  EXPECT_EQ(Text(), "") << "a composition is not yet the field's text";
  Push(SDL_TEXTEDITING, "\xe4\xbd\xa0", 1);  // 你
  const RECT field = EditInHost();
  ASSERT_TRUE(PumpUntil([&] {
    const RECT at = display::SdlTextInputRect();
    return at.left > field.left + 10 && at.top >= field.top && at.bottom <= field.bottom;
  })) << "the candidate window is not told the caret after the composition";
  const int composed = Ink();
  EXPECT_EQ(Text(), "");

  // Committed: the character is the field's text, once, and no longer underlined.
  Push(SDL_TEXTINPUT, "\xe4\xbd\xa0");
  ASSERT_TRUE(PumpUntil([&] { return Text() == "\xc4\xe3"; })) << "got '" << Text() << "'";  // 你 in GBK
  ASSERT_TRUE(PumpUntil([&] { return Ink() < composed; })) << "the composition stayed up after the commit";
  const int committed = Ink();

  // Another composition after it, then cancelled (emptied): the field is as
  // it was.
  Push(SDL_TEXTEDITING, "hao", 3);
  ASSERT_TRUE(PumpUntil([&] { return Ink() > committed + 6; }));
  Push(SDL_TEXTEDITING, "", 0);
  ASSERT_TRUE(PumpUntil([&] { return Ink() == committed; })) << "the cancelled composition stayed up";
  EXPECT_EQ(Text(), "\xc4\xe3");
}

}  // namespace
