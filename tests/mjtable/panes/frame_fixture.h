// The mahjong main window on the headless screen: the program's dialog
// templates, a seated application double whose frame, panes and scene are
// real, the engine-drawn scene with the generated art, and the frame made
// and laid out at a chosen screen size.
#pragma once

#include <gtest/gtest.h>
#include <png.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "mjrules/rule_flags.h"
#include "mjtable/panes/panes.h"
#include "mjtable/scene/mj_scene.h"
#include "mjtable/seat_painter.h"
#include "platform/afx/resources.h"
#include "platform/display/display.h"
#include "tests/mjtable/support/record_scene.h"
#include "tests/platform/afx/afx_fixture.h"
#include "tests/support/pump_messages.h"
#include "tests/support/shot_path.h"
#include "tests/support/temp_folder.h"
#include "support/source_tree.h"

namespace mj_test {

// The table scene on the generated art; it keeps the ticks it was given.
class PanesScene : public CMJScene {
 public:
  std::string GetProgramFolder() override { return std::string(MJ_ASSET_DIR) + "/"; }
  DWORD GetRuleFlags() override { return MJ_RULE_JOKERS; }
  int GetTileCount() override { return 136; }
  void LogLine(const char* text) override { log.emplace_back(text); }
  void OnTimer(uint32_t id) override {
    if (id == kTickTimer) ++ticks;
    else timer_ids.push_back(id);
    CMJScene::OnTimer(id);
  }
  // The table view's other timers, shortened when a test asks.
  void StartTableTimer(uint32_t id, uint32_t ms) override { CMJScene::StartTableTimer(id, timer_ms ? timer_ms : ms); }
  void OnClockTimeout() override { ++timeouts; }
  void OnFrame() override {
    ++frames_drawn;
    CMJScene::OnFrame();
  }
  void EnterTable() override { ++entries; }
  int ticks = 0;
  std::vector<uint32_t> timer_ids;
  uint32_t timer_ms = 0;
  int frames_drawn = 0;
  int timeouts = 0;
  int entries = 0;
  std::vector<std::string> log;
};

// The game info with the game layer's texts.
class PanesGameInfo : public WordGameInfo {
 public:
  CString GetStateText() override { return CString(state_text.c_str()); }
  CString GetHandResultText() override { return CString(result_text.c_str()); }
  std::string state_text = "<c=255>state\r\n";
  std::string result_text = "<c=255>result\r\n";
};

// The chat pane, keeping every markup text it was asked to append.
class RecordingChat : public CMJGameChatView {
  DECLARE_DYNCREATE(RecordingChat)

 public:
  LRESULT WindowProc(UINT message, WPARAM wp, LPARAM lp) override {
    if (message == WM_CHAT_APPEND && wp) lines.emplace_back(reinterpret_cast<const char*>(wp));
    return CMJGameChatView::WindowProc(message, wp, lp);
  }
  std::vector<std::string> lines;
};

// A pane class that cannot be made: the chat's place falls to the stand-in.
class MissingPane : public CGameFormView {
  DECLARE_DYNAMIC(MissingPane)
};

// The person menu's entry for the watch permission, as last shown.
struct WatchEntry {
  std::wstring text;
  bool grayed = true;
  int menus = 0;
};

class RecordingPlayers : public CMJGamePlayerView {
  DECLARE_DYNCREATE(RecordingPlayers)

 public:
  WatchEntry watch;

 protected:
  void TrackPersonMenu(COwnerDrawMenu& popup, CPoint) override;
};

// The frame with the recording panes; it keeps the closes it was sent.
class TestFrame : public CMJGameFrameWnd {
 public:
  bool chat_missing = false;
  int closes = 0;
  LRESULT WindowProc(UINT message, WPARAM wp, LPARAM lp) override {
    if (message == WM_CLOSE) {
      ++closes;
      return 0;
    }
    return CMJGameFrameWnd::WindowProc(message, wp, lp);
  }

 protected:
  const CRuntimeClass* GetChatViewClass() override {
    return chat_missing ? RUNTIME_CLASS(MissingPane) : RUNTIME_CLASS(RecordingChat);
  }
  const CRuntimeClass* GetPlayerViewClass() override { return RUNTIME_CLASS(RecordingPlayers); }
};

// The application with a real main window: the frame stands for the panes.
class PanesApp : public FakeMJApp {
 public:
  CGameFrameLink* GetMainFrame() override { return CGameApp::GetMainFrame(); }
  CMJPanesLink* GetPanes() override { return CMJGameApp::GetPanes(); }
  CMJSceneLink* GetGameScene() override { return scene; }
  void OpenUrl(const char* url) override { urls.emplace_back(url); }
  void DoSettingsDialog() override { ++settings_dialogs; }
  void ShowPlayerDetail(const PlayerRecord& record) override { details.push_back(record.UserId()); }
  void StartNoticeDownload() override { ++notice_downloads; }
  int IsWatching() override { return watching; }
  int watching = 0;
  CString GetExeDir() override { return CString(exe_dir.c_str()); }

  std::string exe_dir;
  CMJSceneLink* scene = nullptr;
  std::vector<std::string> urls;
  std::vector<uint32_t> details;
  int settings_dialogs = 0;
  int notice_downloads = 0;
};

struct Rgb {
  int r, g, b;
};

// A saved screenshot read back, for checks at computed rectangles.
class Shot {
 public:
  bool Load(const std::string& path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    image.format = PNG_FORMAT_RGB;
    width = int(image.width);
    height = int(image.height);
    rgb.resize(PNG_IMAGE_SIZE(image));
    return png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr) != 0;
  }
  Rgb At(int x, int y) const {
    const size_t at = 3 * (size_t(y) * size_t(width) + size_t(x));
    return {rgb[at], rgb[at + 1], rgb[at + 2]};
  }
  // Share of the rectangle's pixels that match `want` within `tolerance`.
  double Share(const RECT& r, bool (*want)(Rgb)) const {
    int hits = 0, all = 0;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x, ++all) hits += want(At(x, y));
    return all ? double(hits) / all : 0;
  }
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;
};

class FrameScreen : public ::testing::Test {
 protected:

  void SetUp() override {
    std::filesystem::path res = ResourceFolder();
    resources_ok = afx::LoadResourceFolder(res.string());
  }
  void TearDown() override {
    // Posted messages first: the advert pane frees the address it was sent.
    afx_test::Pump();
    if (frame_hwnd && IsWindow(frame_hwnd)) DestroyWindow(frame_hwnd);
    app.m_pMainWnd = nullptr;
    afx::SetCurrentThread(nullptr);
    if (display_started) display::Stop();
  }

  // The frame at full screen size; `made` may be a derived test frame.
  void Open(SIZE screen, CMJGameFrameWnd* made = nullptr) {
    ASSERT_TRUE(resources_ok);
    display::StartHeadless(int(screen.cx), int(screen.cy));
    display_started = true;
    app.screen = screen;
    // The advert page's address points at a closed loopback port: no name
    // is looked up and nothing leaves the machine.
    app.exe_dir = program.path() + "/";
    {
      std::ofstream ini(program.path() + "/Qorv.ini");
      ini << "[ADVERT]\r\nWWW3=http://127.0.0.1:9/qv.htm\r\n";
    }
    app.info = &info;
    app.painter = &painter;
    info.SetApp(&app);
    painter.SetApp(&app);
    scene.SetApp(&app);
    if (with_scene) app.scene = &scene;
    afx::SetCurrentThread(&app);
    frame = made ? made : new CMJGameFrameWnd;
    ASSERT_TRUE(frame->LoadFrame(0, WS_POPUP));
    frame_hwnd = frame->m_hWnd;
    app.m_pMainWnd = frame;
    frame->MoveWindow(0, 0, int(screen.cx), int(screen.cy));
    frame->InitialUpdateFrame(nullptr, TRUE);
    frame->RecalcLayout();
    afx_test::Pump();
  }

  void OpenTest(SIZE screen = {1024, 768}, bool chat_missing = false) {
    test_frame = new TestFrame;
    test_frame->chat_missing = chat_missing;
    Open(screen, test_frame);
  }
  RecordingChat* Chat() { return dynamic_cast<RecordingChat*>(frame->GetChatView()); }
  RecordingPlayers* Players() { return dynamic_cast<RecordingPlayers*>(frame->GetPlayerView()); }
  CMJGameTableView2* TableView() { return dynamic_cast<CMJGameTableView2*>(frame->GetTablePane()); }

  // A pane's rectangle in the frame's client area.
  RECT PaneRect(CWnd* pane) const {
    CRect r;
    pane->GetWindowRect(&r);
    frame->ScreenToClient(&r);
    return r;
  }
  std::string Save(const std::string& name) {
    const std::string path = ShotPath(shots, name);
    EXPECT_TRUE(display::SavePng(frame->m_hWnd, path));
    return path;
  }

  bool resources_ok = false;
  bool display_started = false;
  bool with_scene = true;
  PanesApp app;
  PanesGameInfo info;
  CMJSeatPainter painter;
  PanesScene scene;
  CMJGameFrameWnd* frame = nullptr;  // deletes itself with its window
  TestFrame* test_frame = nullptr;
  HWND frame_hwnd = nullptr;
  TempFolder shots;
  TempFolder program;
};

}  // namespace mj_test
