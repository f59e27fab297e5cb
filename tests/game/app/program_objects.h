// The program's own objects in this process, made as game/main.cpp and the
// framework's start make them: the game's application with its launch
// record, its platform start (the sound library, the program's sounds and
// its script interpreter), its log, the framework's skin, its resources,
// its main window with every pane, and its table scene started by the ready
// message. None of the program's paths is replaced: the program's folder
// is a folder of the test (MJ_MODULE_DIR, the generated art and sounds
// linked into it), so the Qorv.ini it reads and writes is the test's. Only
// the engine's clock is the test's, the hall is a window of the test, and
// the server's messages reach the program's own router.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/util/program_files.h"
#include "framework/game_app.h"
#include "framework/panes/game_chat_view.h"
#include "game/app/qorv_app.h"
#include "game/rules/game_records.h"
#include "messaging/ozl_log.h"
#include "mjtable/msg_router.h"
#include "platform/afx/resources.h"
#include "platform/display/display.h"
#include "platform/win/hidden_window.h"
#include "platform/win/input.h"
#include "tests/engine/support/headless_host.h"
#include "tests/game/support/png_reader.h"
#include "tests/game/support/qorv_scene_fixture.h"
#include "tests/platform/afx/afx_fixture.h"
#include "tests/support/shot_path.h"
#include "tests/support/temp_folder.h"

namespace qorv_test {

// The application as the program makes it; the test reaches the two start
// steps the framework runs before the main window.
class ProgramApp : public CQorvApp {
 public:
  using CGameApp::ParseLaunchRecord;
  using CQorvApp::StartPlatform;
};

// The program's folder. The engine learns it at its first question and
// keeps it (its log and its resources are found there), so the test program
// has one for its whole run, which each test empties first.
inline const std::string& TestProgramFolder() {
  static const TempFolder folder;
  return folder.path();
}

// The engine is told before any test runs: else the first table scene of
// another fixture, made without MJ_MODULE_DIR, would fix the build tree as
// the folder, and the engine's log would go where these tests never look.
// The variable is not kept: the programs other tests start find their own.
class ProgramFolderFirst : public ::testing::Environment {
 public:
  void SetUp() override {
    EnvVar module("MJ_MODULE_DIR", TestProgramFolder());
    GetProgramFolder();
  }
};
inline ::testing::Environment* const kProgramFolderFirst =
    ::testing::AddGlobalTestEnvironment(new ProgramFolderFirst);

class ProgramObjects : public ::testing::Test {
 protected:
  static constexpr SIZE kScreen{1024, 768};
  static constexpr uint32_t kFrameMs = 30;

  // The program folder: the build's art, sounds and resources, each linked.
  void SetUp() override {
    namespace fs = std::filesystem;
    ASSERT_FALSE(program.empty());
    for (const auto& entry : fs::directory_iterator(program)) fs::remove_all(entry.path());
    fs::create_directories(program + "/sound");
    for (const char* entry : {"skins", "res", "bass.dll"})
      fs::create_symlink(fs::path(MJ_ASSET_DIR) / entry, fs::path(program) / entry);
    for (const auto& entry : fs::directory_iterator(fs::path(MJ_ASSET_DIR) / "sound"))
      fs::create_symlink(entry.path(), fs::path(program) / "sound" / entry.path().filename());
    display::StartHeadless(kScreen.cx, kScreen.cy);
    // The hall that started the program stands while it runs: without it
    // the main window's hall check would end the program's loops a second
    // after the window was made.
    ASSERT_TRUE(win::EnsureHiddenWindowClass("ProgramObjectsHall", ::DefWindowProc));
    hall = ::CreateWindowEx(0, "ProgramObjectsHall", "", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(hall, nullptr);
    // User 1001 at chair 0 of table 3, seated.
    launch_record = "36|127.0.0.1|7|" + std::to_string(uintptr_t(hall)) + "|9|1001|3|0|0|0|四人麻将|21394";
  }

  void TearDown() override {
    Close();
    if (CGameSkin* skin = app.GetSkin()) skin->Unload();
    afx::SetCurrentThread(nullptr);
    if (hall) ::DestroyWindow(hall);
    display::Stop();
  }

  // The program starts with `ini` as its Qorv.ini (none when null) and
  // enters its table.
  void Start(const char* ini) {
    if (ini) WriteIni(ini);
    app.m_lpCmdLine = launch_record.data();
    app.StartPlatform();
    // The log's name and flags are set here, whatever an earlier test of
    // this process left in the one logger.
    OzlLogInit("Game", kGameLogFlags);
    // The framework wears its skin (the ini's [SKIN] Path, else skins\skin1).
    if (CGameSkin* skin = app.GetSkin()) skin->Load();
    ASSERT_TRUE(app.ParseLaunchRecord());
    ASSERT_TRUE(afx::LoadResourceFolder(program + "/res"));
    afx::SetCurrentThread(&app);
    for (int c = 0; c < 4; ++c) {
      PlayerRecord& r = app.GetTableState().Player(c);
      r.SetUserId(1001 + uint32_t(c));
      r.SetName(("玩家" + std::to_string(c + 1)).c_str());
      r.SetChair(c);
    }
    // What the application's start does before the main window.
    app.SetTableViewType(kTableViewEngine);
    app.LoadGameSettings();
    app.SetPlayerCount(CQorvApp::kPlayers);
    ASSERT_TRUE(app.CreateMainWindow());
    frame = app.m_pMainWnd->GetSafeHwnd();
    // The table is entered: the frame's ready message reaches the table view.
    table = app.GetTableViewWindow();
    ASSERT_NE(table, nullptr);
    ::SendMessage(table, WM_GAME_READY, 0, 0);
    afx_test::Pump();
    Frames(2);
  }

  // The program's clean exit: the main window goes, and with it the table.
  void Close() {
    if (frame && ::IsWindow(frame)) ::DestroyWindow(frame);
    frame = nullptr;
    app.m_pMainWnd = nullptr;
    afx_test::Pump();
  }

  void WriteIni(const std::string& text) {
    std::ofstream(program + "/Qorv.ini", std::ios::binary) << text;
  }
  std::string ReadIni() const {
    std::ifstream in(program + "/Qorv.ini", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  // The engine's frames, each 30 ms of its clock later.
  void Frames(int count) {
    for (int i = 0; i < count; ++i) {
      clock.Advance(kFrameMs);
      app.Scene().Tick();
      afx_test::Pump();
    }
  }

  // A new hand from the server, through the program's router, shown to its end.
  void NewHand(const QorvHand& hand) {
    const HandDataRecord record = hand.Record();
    app.Router().Dispatch(mj_message::kHandData, record.bytes());
    // The dice, the deal and the flowers take some seconds.
    Frames(250);
  }

  // A left click at the centre of an entity of the table, through the
  // display's input as a player's mouse gives it.
  void ClickEntity(uint32_t entity_id) {
    Entity* e = app.Scene().Entities().GetEntity(entity_id);
    ASSERT_NE(e, nullptr);
    POINT at{e->GetX(), e->GetY()};
    ::ClientToScreen(table, &at);
    ClickAt(at);
    Frames(3);
    // The pointer leaves for the table's middle, and no tip stays up.
    RECT client{};
    ::GetClientRect(table, &client);
    POINT away{client.right / 2, client.bottom / 2};
    ::ClientToScreen(table, &away);
    win::InjectMouseMove(away);
    afx_test::Pump();
    Frames(3);
  }
  // A left click at the centre of a window, a button of a pane.
  void ClickWindow(HWND window) {
    RECT r{};
    ASSERT_TRUE(::GetWindowRect(window, &r));
    ClickAt({(r.left + r.right) / 2, (r.top + r.bottom) / 2});
  }
  void ClickAt(POINT screen) {
    win::InjectMouseMove(screen);
    afx_test::Pump();
    win::InjectMouseButton(win::MouseButton::kLeft, true, screen);
    win::InjectMouseButton(win::MouseButton::kLeft, false, screen);
    afx_test::Pump();
  }
  void ClickTool(int slot) {
    const Control* tool = app.Scene().Entities().GetControl(app.Scene().ToolControlId(slot));
    ASSERT_NE(tool, nullptr);
    ClickEntity(tool->GetEntityId());
  }

  // The main window's picture, saved for a look beside the test's files.
  PngPicture Shot(const std::string& name) {
    ::UpdateWindow(frame);
    const std::string path = ShotPath(folder, name);
    EXPECT_TRUE(display::SavePng(frame, path));
    PngPicture picture;
    EXPECT_TRUE(picture.Load(path));
    return picture;
  }

  // Every log the program wrote in its folder (a day may turn meanwhile).
  std::string Logs() const {
    std::string text;
    for (const auto& entry : std::filesystem::directory_iterator(program)) {
      if (entry.path().extension() != ".log") continue;
      std::ifstream in(entry.path(), std::ios::binary);
      text.append(std::istreambuf_iterator<char>(in), {});
    }
    return text;
  }

  // What the chat pane shows.
  std::string ChatText() {
    CGameFrameLink* link = app.GetMainFrame();
    auto* pane = link ? dynamic_cast<CGameChatView*>(link->GetChatView()) : nullptr;
    HWND edit = pane ? pane->ChatText().GetSafeHwnd() : nullptr;
    if (!edit) return std::string();
    std::string text(size_t(::GetWindowTextLength(edit)) + 1, '\0');
    text.resize(size_t(::GetWindowText(edit, text.data(), int(text.size()))));
    return text;
  }
  // A sound folder of the program without its files.
  void EmptySoundFolder(const std::string& name) {
    const std::filesystem::path link = std::filesystem::path(program) / "sound" / name;
    std::filesystem::remove(link);
    std::filesystem::create_directory(link);
  }

  TempFolder folder;
  // The program's folder, as the program knows it from its start on.
  const std::string& program = TestProgramFolder();
  EnvVar module{"MJ_MODULE_DIR", program};
  HWND hall = nullptr;
  std::string launch_record;
  enginetest::FakeClock clock;
  ProgramApp app;
  HWND frame = nullptr;
  HWND table = nullptr;
};

}  // namespace qorv_test
