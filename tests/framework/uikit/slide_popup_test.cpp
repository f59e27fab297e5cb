// The sliding notice popup on a hand-moved clock (its timer ticks are sent
// by the test): where it stands, how it rises, holds, sinks and deletes
// itself, the one-shot hooks, and its gradient under transparent labels.
// Then the see-hand popup built on it: portrait, name, and answers.
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <string>
#include <vector>

#include "framework/uikit/bitmap_btn_dlg.h"
#include "framework/uikit/slide_popup_dlg.h"
#include "platform/afx/afx_fixture.h"
#include "platform/afx/resources.h"
#include "platform/display/display.h"
#include "platform/gdi/gdi.h"
#include "support/message_log_window.h"
#include "support/pictures.h"
#include "support/shot_path.h"
#include "support/temp_folder.h"
#include "support/source_tree.h"

namespace {

constexpr UINT kNotice = 900;
constexpr RECT kWorkArea{0, 0, 1024, 738};
constexpr COLORREF kFill = RGB(0x00, 0x80, 0x80);  // 0x808000 as COLORREF
constexpr COLORREF kWhite = RGB(255, 255, 255);

constexpr char8_t kDialogs[] = u8R"(
dialog 900 0 0 107 53
  style WS_POPUP
  font 9 "宋体"
  control -1 Static "通知" 4 4 40 10 SS_LEFT
end
)";

std::vector<std::string> g_events;

// A popup that writes down its hooks and its end.
class CLoggedPopup : public CSlidePopupDlg {
 public:
  explicit CLoggedPopup(std::string name) : name_(std::move(name)) {}
  ~CLoggedPopup() override { g_events.push_back(name_ + " deleted"); }

 protected:
  void OnFallenTwoThirds() override { Log("fallen 2/3"); }
  void OnRisenHalf() override { Log("risen 1/2"); }
  void OnRisen() override { Log("risen"); }
  void OnFallenHalf() override { Log("fallen 1/2"); }

 private:
  // The hooks run before the tick moves the window: the height is the
  // one the tick has reached.
  void Log(const char* what) { g_events.push_back(name_ + " " + what + " at " + std::to_string(Current().Height())); }
  std::string name_;
};

class SlidePopup : public afx_test::Screen {
 protected:
  void SetUp() override {
    Screen::SetUp();
    gdi::SetWorkArea(kWorkArea);
    ASSERT_TRUE(afx::LoadResourceText(reinterpret_cast<const char*>(kDialogs), "dialogs.rsrc"));
    g_events.clear();
    CSlidePopupDlg::ResetHookFlags();
  }
  static void Tick(CSlidePopupDlg* popup, UINT_PTR timer = CSlidePopupDlg::kSlideTimer) {
    popup->SendMessage(WM_TIMER, timer);
  }
  static CRect Shown(CWnd* popup) {
    CRect r;
    popup->GetWindowRect(&r);
    return r;
  }
};

TEST_F(SlidePopup, RisesHoldsSinksAndDeletesItself) {
  auto* popup = new CLoggedPopup("first");
  popup->SetFillColor(kFill);
  EXPECT_EQ(popup->Current().left, 774);
  EXPECT_EQ(popup->Current().right, 1014);
  ASSERT_TRUE(popup->Popup(kNotice));
  EXPECT_EQ(CSlidePopupDlg::OpenCount(), 1);
  HWND window = popup->m_hWnd;
  EXPECT_FALSE(::IsWindowVisible(window));
  for (int tick = 1; tick <= 23; ++tick) {
    Tick(popup);
    ASSERT_EQ(Shown(popup), CRect(774, 738 - 5 * tick, 1014, 738)) << tick;
  }
  EXPECT_TRUE(::IsWindowVisible(window));
  Tick(popup);  // the 24th: full height reached, the window stays
  EXPECT_EQ(Shown(popup).Height(), 115);
  EXPECT_EQ(g_events, (std::vector<std::string>{"first risen 1/2 at 60", "first risen at 120"}));
  // A second popup stands 10 pixels further left.
  auto* second = new CLoggedPopup("second");
  EXPECT_EQ(second->Current().left, 764);
  ASSERT_TRUE(second->Popup(kNotice));
  EXPECT_EQ(CSlidePopupDlg::OpenCount(), 2);

  Tick(popup, CSlidePopupDlg::kHoldTimer);  // the hold is over
  EXPECT_FALSE(popup->IsRising());
  for (int tick = 1; tick <= 23; ++tick) {
    Tick(popup);
    ASSERT_EQ(Shown(popup).Height(), 120 - 5 * tick) << tick;
  }
  Tick(popup);  // at the bottom: gone
  EXPECT_FALSE(::IsWindow(window));
  EXPECT_EQ(CSlidePopupDlg::OpenCount(), 1);
  EXPECT_EQ(g_events, (std::vector<std::string>{"first risen 1/2 at 60", "first risen at 120",
                                                "first fallen 2/3 at 80", "first fallen 1/2 at 60",
                                                "first deleted"}));
  // The hooks were the first popup's: the second gets only its own OnRisen.
  g_events.clear();
  for (int tick = 1; tick <= 24; ++tick) Tick(second);
  second->StartHide();
  for (int tick = 1; tick <= 24; ++tick) Tick(second);
  EXPECT_EQ(g_events, (std::vector<std::string>{"second risen at 120", "second deleted"}));
  EXPECT_EQ(CSlidePopupDlg::OpenCount(), 0);
}

TEST_F(SlidePopup, AMissingDialogEndsThePopupAtOnce) {
  auto* popup = new CLoggedPopup("missing");
  EXPECT_FALSE(popup->Popup(999));
  EXPECT_EQ(g_events, std::vector<std::string>{"missing deleted"});
  EXPECT_EQ(CSlidePopupDlg::OpenCount(), 0);
}

TEST_F(SlidePopup, StartHideDuringTheRiseSinksFromThere) {
  auto* popup = new CLoggedPopup("early");
  popup->SetSize(200, 100);
  popup->SetHoldSeconds(30);
  popup->RaiseBottom(40);
  ASSERT_TRUE(popup->Popup(kNotice));
  for (int tick = 0; tick < 8; ++tick) Tick(popup);
  EXPECT_EQ(Shown(popup), CRect(774, 698 - 40, 974, 698));
  popup->StartHide();
  Tick(popup);
  EXPECT_EQ(Shown(popup).Height(), 35);
  for (int tick = 0; tick < 7; ++tick) Tick(popup);
  EXPECT_EQ(g_events.back(), "early deleted");
}

TEST_F(SlidePopup, TheGradientShowsThroughItsLabels) {
  auto* popup = new CLoggedPopup("painted");
  popup->SetFillColor(kFill);
  popup->SetBackColor(kWhite);
  ASSERT_TRUE(popup->Popup(kNotice));
  for (int tick = 0; tick < 24; ++tick) Tick(popup);
  popup->UpdateWindow();
  auto surface = win::TopLevelSurface(popup->m_hWnd);
  ASSERT_TRUE(surface);
  TempFolder pictures;
  EXPECT_TRUE(display::SavePng(popup->m_hWnd, ShotPath(pictures, "slide_popup.png")));
  auto at = [&](int x, int y) {
    uint32_t p = surface->Row(y)[x];
    return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
  };
  // The upper half in the fill colour, fading to white towards the bottom
  // (the window shows 115 of the 120 rows).
  EXPECT_EQ(at(200, 30), kFill);
  EXPECT_EQ(at(200, 59), kFill);
  EXPECT_GT(GetGValue(at(200, 110)), 230);
  // Around the label's text the fill colour shows: no grey box.
  int grey = 0;
  for (int y = 4; y < 20; ++y) {
    for (int x = 4; x < 60; ++x) grey += at(x, y) == GetSysColor(COLOR_3DFACE);
  }
  EXPECT_EQ(grey, 0);
  popup->DestroyWindow();
}

// ---- The see-hand popup ----

class FakeApplication : public IKitApplication {
 public:
  CString GetNameByUserId(DWORD user) override { return user == 42 ? "小明" : ""; }
  CString GetPortraitDir() override { return folder; }
  int GetPortraitId(DWORD user) override { return user == 42 ? 7 : 0; }
  void PlaySoundResource(UINT id) override { sounds.push_back(id); }
  CString folder;
  std::vector<UINT> sounds;
};

// The player list's stand-in: writes down the answers it is posted.
using CAnswerSink = testsupport::CMessageLogWnd<WM_SEEHAND_ANSWER>;

constexpr COLORREF kPortrait = RGB(200, 30, 30);
constexpr COLORREF kDefault = RGB(30, 30, 200);

class SeeHandPopup : public SlidePopup {
 protected:
  void SetUp() override {
    SlidePopup::SetUp();
    // The shipped layout of dialog 148.
    ASSERT_TRUE(afx::LoadResourceFile(
        (ResourceFolder() / "dialogs.rsrc").string()));
    files.Write("default.png", TwoBandPng(32, 32, kDefault, kDefault));
    ASSERT_TRUE(afx::LoadResourceText("bitmap 162 \"default.png\"\n", "bitmaps.rsrc", files.path()));
    application.folder = CString((files.path() + "/portraits/").c_str());
    ASSERT_TRUE(sink.CreateEx(0, nullptr, "list", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
  }
  void TearDown() override {
    sink.DestroyWindow();
    SlidePopup::TearDown();
  }

  CBitmapBtnDlg* Open(DWORD requester) {
    auto* popup = new CBitmapBtnDlg(&sink, &application);
    popup->SetRequester(requester);
    popup->SetFillColor(RGB(0, 128, 128));
    popup->SetBackColor(RGB(0, 128, 128));
    popup->SetSize(160, 80);
    popup->SetHoldSeconds(30);
    if (!popup->Popup(CBitmapBtnDlg::kTemplateId)) return nullptr;
    for (int tick = 0; tick < 16; ++tick) Tick(popup);  // full height (80) at the 16th
    return popup;
  }
  COLORREF PortraitColour(CBitmapBtnDlg* popup) {
    auto bitmap = reinterpret_cast<HBITMAP>(
        ::SendMessage(::GetDlgItem(popup->m_hWnd, CBitmapBtnDlg::kPortraitId), STM_GETIMAGE, IMAGE_BITMAP, 0));
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, bitmap);
    COLORREF c = GetPixel(dc, 5, 5);
    SelectObject(dc, old);
    DeleteDC(dc);
    return c;
  }
  // The clicks and what they bring, without the popup's own ticks: on a
  // slow machine handling them takes longer than a tick, and each tick's
  // slide and repaint brings the next, which would sink the popup from
  // under the next click. The test moves it by its own ticks.
  static void PumpWithoutTicks() {
    MSG msg;
    auto take = [&] {
      return PeekMessage(&msg, nullptr, 0, WM_TIMER - 1, PM_REMOVE) ||
             PeekMessage(&msg, nullptr, WM_TIMER + 1, UINT_MAX, PM_REMOVE);
    };
    while (take()) {
      if (CWinThread* thread = AfxGetThread(); thread && thread->PreTranslateMessage(&msg)) continue;
      if (!AfxWalkPreTranslate(nullptr, &msg)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
      }
    }
  }
  void Drain() {
    MSG msg;
    while (PeekMessage(&msg, sink.m_hWnd, WM_SEEHAND_ANSWER, WM_SEEHAND_ANSWER, PM_REMOVE)) DispatchMessage(&msg);
  }

  TempFolder files;
  FakeApplication application;
  CAnswerSink sink;
};

TEST_F(SeeHandPopup, ShowsTheAskersPortraitAndNameOrTheDefaultPicture) {
  files.Write("portraits/7_0.bmp", SolidBmp(32, 32, kPortrait));
  CBitmapBtnDlg* popup = Open(42);
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(PortraitColour(popup), kPortrait);
  CString name;
  ::GetWindowText(::GetDlgItem(popup->m_hWnd, CBitmapBtnDlg::kNameId), name.GetBuffer(64), 64);
  name.ReleaseBuffer();
  EXPECT_EQ(std::string(name), "小明");
  popup->UpdateWindow();
  EXPECT_TRUE(display::SavePng(popup->m_hWnd, ShotPath(files, "see_hand.png")));
  // On the screen: the portrait, the name in white, the answers in black.
  auto surface = win::TopLevelSurface(popup->m_hWnd);
  ASSERT_TRUE(surface);
  // Pixels near `colour` (text is smoothed) inside control `id`.
  auto count = [&](int id, COLORREF colour) {
    CRect r;
    ::GetWindowRect(::GetDlgItem(popup->m_hWnd, id), &r);
    CRect window;
    popup->GetWindowRect(&window);
    r.OffsetRect(-window.left, -window.top);
    int n = 0;
    for (int y = r.top; y < r.bottom && y < window.Height(); ++y) {
      for (int x = r.left; x < r.right; ++x) {
        uint32_t p = surface->Row(y)[x];
        auto near = [](int a, int b) { return std::abs(a - b) <= 60; };
        n += near(int((p >> 16) & 0xFF), GetRValue(colour)) && near(int((p >> 8) & 0xFF), GetGValue(colour)) &&
             near(int(p & 0xFF), GetBValue(colour));
      }
    }
    return n;
  };
  EXPECT_GT(count(CBitmapBtnDlg::kPortraitId, kPortrait), 400);
  EXPECT_GT(count(CBitmapBtnDlg::kNameId, kWhite), 10);
  EXPECT_GT(count(CBitmapBtnDlg::kAgreeId, RGB(0, 0, 0)), 10);
  EXPECT_GT(count(CBitmapBtnDlg::kRefuseId, RGB(0, 0, 0)), 10);
  EXPECT_EQ(count(CBitmapBtnDlg::kAgreeId, GetSysColor(COLOR_3DFACE)), 0);
  popup->DestroyWindow();

  CBitmapBtnDlg* stranger = Open(5);  // no portrait file for number 0
  ASSERT_NE(stranger, nullptr);
  EXPECT_EQ(PortraitColour(stranger), kDefault);
  stranger->DestroyWindow();
}

TEST_F(SeeHandPopup, EachClickOnAnAnswerPostsItOnceAndThePopupSinks) {
  CBitmapBtnDlg* popup = Open(42);
  ASSERT_NE(popup, nullptr);
  HWND window = popup->m_hWnd;
  afx_test::Click(::GetDlgItem(window, CBitmapBtnDlg::kAgreeId));
  PumpWithoutTicks();
  Drain();
  EXPECT_EQ(sink.received, (std::vector<std::pair<WPARAM, LPARAM>>{{42, 1}}));
  EXPECT_EQ(application.sounds, std::vector<UINT>{CBitmapBtnDlg::kAnswerSound});
  ASSERT_TRUE(::IsWindow(window));
  EXPECT_FALSE(popup->IsRising());
  // A second click while it sinks answers again, this time refusing. The
  // sink goes on by the test's ticks alone: a tick of its own between the
  // press and the release would move the button from under the pointer,
  // which is no click.
  ::KillTimer(window, CSlidePopupDlg::kSlideTimer);
  afx_test::Click(::GetDlgItem(window, CBitmapBtnDlg::kRefuseId));
  PumpWithoutTicks();
  Drain();
  EXPECT_EQ(sink.received, (std::vector<std::pair<WPARAM, LPARAM>>{{42, 1}, {42, 0}}));
  for (int tick = 0; tick < 24 && ::IsWindow(window); ++tick) Tick(popup);
  EXPECT_FALSE(::IsWindow(window));
}

TEST_F(SeeHandPopup, UnansweredItSinksAfterItsHoldAndPostsNothing) {
  CBitmapBtnDlg* popup = Open(42);
  ASSERT_NE(popup, nullptr);
  HWND window = popup->m_hWnd;
  Tick(popup, CSlidePopupDlg::kHoldTimer);
  for (int tick = 0; tick < 16; ++tick) Tick(popup);
  EXPECT_FALSE(::IsWindow(window));
  Drain();
  EXPECT_TRUE(sink.received.empty());
  EXPECT_TRUE(application.sounds.empty());
}

}  // namespace
