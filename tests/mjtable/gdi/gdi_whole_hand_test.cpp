// A whole hand on the GDI-drawn table against the stand-in server with
// three bots. The application's scene is the GDI scene, in the mahjong
// main window with its real panes, router and game connection; the own
// seat (chair 0, the banker) plays by mouse input through the table view:
// the deal, a throw, a pong of a bot's discard, a throw, the draw the
// clock makes and the self-drawn win. Pictures at two sizes are checked at
// the areas' computed rectangles against the skin's own pictures; the
// requests equal, byte for byte, those the engine-drawn table sends for
// the same clicks; the move history holds the hand's moves in order.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/control.h"
#include "framework/skin_library.h"
#include "game/rules/game_records.h"
#include "mjtable/msg_router.h"
#include "mjtable/panes/panes.h"
#include "mjtable/scene/gdi_table_view.h"
#include "mjtable/seat_painter.h"
#include "peers/gameserver/table/table_messages.h"
#include "platform/afx/resources.h"
#include "platform/display/display.h"
#include "platform/gdi/picture_file.h"
#include "platform/win/input.h"
#include "tests/mjtable/gdi/gdi_shot.h"
#include "tests/mjtable/support/seat_table_fixture.h"
#include "tests/platform/afx/afx_fixture.h"
#include "tests/support/shot_path.h"
#include "support/source_tree.h"

namespace mj_test {
namespace {

using namespace mj_request;
namespace code = gameserver::game_code;

// Tile ids: suits shape x 36 + copy x 9 + value - 1, honours 108 + copy x 7
// + value - 1; the wild tile is the white dragon, which nobody holds. The
// own chair deals with runs 1-6 of the first suit, 7 8 of the second, a
// pair of the third suit's 5, a pair of south winds and an east and a north
// wind, which it throws. Chair 3 throws its lone south wind at once, which
// the own chair pongs; the bots' other tiles and draws give nobody a claim
// or a win; the own draw, the second suit's 9, completes the hand.
constexpr const char* kPongAndWinScript = R"(
hand
banker 0
dice 3 4
wild 114
chair 0 0 1 2 3 4 5 42 43 76 85 109 116 108 111
chair 1 63 64 65 66 67 81 82 83 84 112 119 113 120
chair 2 45 46 47 48 49 50 18 19 20 21 22 110 117
chair 3 90 91 92 93 95 96 97 98 54 55 56 57 123
draws 58 59 26 101 44
)";
constexpr int32_t kEast = 108, kNorth = 111, kSouthThrown = 123, kWinning = 44;

// The game layer's holder of the hand's records, as far as the table reads them.
class HandInfo : public WordGameInfo {
 public:
  bool SetHandData(std::span<const uint8_t> body) override {
    HandDataRecord data;
    if (!data.Assign(body)) return false;
    for (size_t n = 0; n < 41; ++n) SetWord(n, int32_t(LoadLe32(body.data() + 4 * n)));
    for (int i = 0; i < 32; ++i) own_tiles[size_t(i)] = data.HandTile(i);
    for (int c = 0; c < 4; ++c) chair_values[size_t(c)] = data.HandCount(c);
    return true;
  }
  bool SetHandResult(std::span<const uint8_t> body) override {
    result.assign(body.begin(), body.end());
    return true;
  }
  std::span<const uint8_t> GetHandResult() override { return result; }
  int GetChairTileList(int chair, int32_t (&list)[kTileListSize]) override {
    HandResultRecord r;
    if (!r.Assign(result)) return 0;
    int n = 0;
    for (int i = 0; i < kTileListSize; ++i) n += (list[i] = r.HandTile(chair, i)) >= 0;
    return n;
  }
  std::vector<uint8_t> result;
};

// The mahjong layer's application with its real main window, panes and
// router; the scene is the GDI table.
class GdiApp : public FakeMJApp {
 public:
  CGameFrameLink* GetMainFrame() override { return CGameApp::GetMainFrame(); }
  CMJPanesLink* GetPanes() override { return CMJGameApp::GetPanes(); }
  CMJSceneLink* GetGameScene() override { return gdi_scene; }
  void StartNoticeDownload() override {}
  void OpenUrl(const char*) override {}
  CString GetExeDir() override { return CString(exe_dir.c_str()); }
  void PauseMs(DWORD ms) override {
    FakeMJApp::PauseMs(ms);
    if (on_pause) on_pause(ms);
  }
  std::string exe_dir;
  CMJSceneLink* gdi_scene = nullptr;
  std::function<void(DWORD)> on_pause;
};

class GdiTable : public CMJGdiScene {
 public:
  DWORD GetRuleFlags() override { return MJ_RULE_JOKERS; }
  int GetTileCount() override { return 136; }
  void LogLine(const char* text) override { log.emplace_back(text); }
  std::vector<std::string> log;
};

// One of the skin's pictures, read pixel by pixel.
class SkinPicture {
 public:
  explicit SkinPicture(const std::string& file) {
    bitmap_ = LoadPictureFile(file);
    dc_ = CreateCompatibleDC(nullptr);
    if (bitmap_) old_ = SelectObject(dc_, bitmap_);
  }
  ~SkinPicture() {
    if (bitmap_) SelectObject(dc_, old_);
    DeleteDC(dc_);
    if (bitmap_) DeleteObject(bitmap_);
  }
  bool Loaded() const { return bitmap_ != nullptr; }
  COLORREF At(int x, int y) const { return GetPixel(dc_, x, y); }

 private:
  HBITMAP bitmap_ = nullptr;
  HDC dc_ = nullptr;
  HGDIOBJ old_ = nullptr;
};

// Share of the cell's pixels (those not of the key colour) that the
// picture shows at `at`.
double CellShown(const Picture& shot, POINT at, const SkinPicture& strip, int cell, int w, int h,
                 COLORREF key = RGB(0, 0, 255)) {
  int all = 0, same = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const COLORREF want = strip.At(cell * w + x, y);
      if (want == key || want == CLR_INVALID) continue;
      ++all;
      same += shot.At(int(at.x) + x, int(at.y) + y) == want;
    }
  return all ? double(same) / all : 0;
}

class GdiWholeHand : public SeatTableFixture<ActionScene> {
 protected:
  void SetUp() override {
    const std::filesystem::path res = ResourceFolder();
    ASSERT_TRUE(afx::LoadResourceFolder(res.string()));
    skins = std::string(MJ_ASSET_DIR) + "/skins/";
  }
  void TearDown() override {
    if (gdi_connection_open) gdi_connection.Close();
    gdi_server.Stop();
    afx_test::Pump();
    if (frame_hwnd && IsWindow(frame_hwnd)) DestroyWindow(frame_hwnd);
    gdi_app.m_pMainWnd = nullptr;
    afx::SetCurrentThread(nullptr);
    CSkinLibrary::Instance().UnloadSkin();
    if (display_started) display::Stop();
    SeatTableFixture<ActionScene>::TearDown();
  }

  // --- The engine-drawn table: the same hand by the same clicks ---
  void EngineMessage(DWORD id, std::span<const uint8_t> body) {
    if (id == code::kNewHand) PlaceNewHand(body);
    else if (!RouteToScene(id, body) && id == code::kHandResult) scene.OnHandResult(body);
  }
  bool EnginePump(DWORD want, int ms = 5000) {
    return PumpUntil(want, ms, [&](const OzlMsgContext&, DWORD id, std::span<const uint8_t> body) {
      EngineMessage(id, body);
      return true;
    });
  }
  POINT EngineTile(int32_t code) {
    for (int i = 0; i < scene.GetHandCapacity(); ++i)
      if (Own(i).bVisible && Own(i).bStanding && Own(i).nCode == code) return TileCentre(i);
    return {-1, -1};
  }
  // The hand on the engine-drawn table; its requests as they went out.
  void PlayOnTheEngineTable() {
    ASSERT_NO_FATAL_FAILURE(OpenTable(11, kPongAndWinScript));
    CString error;
    ASSERT_TRUE(connection.SendStart(error));
    ASSERT_TRUE(EnginePump(code::kNewHand));
    Click(EngineTile(kEast));
    ASSERT_TRUE(EnginePump(code::kTileThrown));  // the own throw
    ASSERT_TRUE(EnginePump(code::kTileThrown));  // chair 3's south wind
    ASSERT_TRUE(scene.IsOperationButtonOn(kOfferPeng));
    Click(ButtonCentre(kOfferPeng));
    EnginePump(0);
    Click(EngineTile(kNorth));
    for (int throws = 0; throws < 4; ++throws) ASSERT_TRUE(EnginePump(code::kTileThrown)) << throws;
    scene.OnClockTimeout();  // the own draw
    ASSERT_TRUE(scene.IsOperationButtonOn(kOfferHu));
    Click(ButtonCentre(kOfferHu));
    ASSERT_TRUE(EnginePump(code::kHandResult));
    connection.Close();
    server.Stop();
    DropQueuedServerMessages();
  }

  // --- The GDI-drawn table ---
  void OpenGdiTable(SIZE screen) {
    display::StartHeadless(int(screen.cx), int(screen.cy));
    display_started = true;
    CSkinLibrary::Instance().LoadSkin((skins + "Classic/skin.ini").c_str(), 0);
    gdi_app.screen = screen;
    gdi_app.exe_dir = program.path() + "/";
    {
      // The advert page points at a closed loopback port.
      std::ofstream ini(program.path() + "/Qorv.ini");
      ini << "[ADVERT]\r\nWWW3=http://127.0.0.1:9/qv.htm\r\n";
    }
    gdi_app.chair = 0;
    gdi_app.room = 3;
    gdi_app.table = 0;
    gdi_app.info = &hand_info;
    gdi_app.painter = &painter;
    gdi_app.sink = &router;
    gdi_app.gdi_scene = &gdi;
    hand_info.SetApp(&gdi_app);
    painter.SetApp(&gdi_app);
    gdi.SetApp(&gdi_app);
    gdi_app.SetPlayerCount(4);
    gdi_app.SetTableViewType(kTableViewGdi);
    router.SetMJApp(&gdi_app);
    // The stand-in server with three bots and the hand's script.
    gameserver::SeatTable::Settings settings;
    settings.bots = 3;
    settings.seed = 11;
    settings.clock = [this] { return gdi_now; };
    ASSERT_NO_FATAL_FAILURE(testsupport::AddSeatTable(gdi_server, settings, kPongAndWinScript));
    ASSERT_TRUE(gdi_server.Start(0));
    gdi_connection.trace = &gdi_trace;
    ASSERT_NO_FATAL_FAILURE(ConnectLoopback(gdi_connection, gdi_app, uint16_t(gdi_server.port())));
    gdi_connection_open = true;
    // The table seats only who entered, as the client does at its start.
    CString error;
    ASSERT_TRUE(gdi_connection.EnterGame(error)) << error.GetString();
    afx::SetCurrentThread(&gdi_app);
    auto* frame = new CMJGameFrameWnd;  // deletes itself with its window
    ASSERT_TRUE(frame->LoadFrame(0, WS_POPUP));
    frame_hwnd = frame->m_hWnd;
    gdi_app.m_pMainWnd = frame;
    frame->MoveWindow(0, 0, int(screen.cx), int(screen.cy));
    frame->InitialUpdateFrame(nullptr, TRUE);
    frame->RecalcLayout();
    GdiPump(0);
    view = dynamic_cast<CMJGameTableView*>(frame->GetTablePane());
    ASSERT_NE(view, nullptr);
    frame->SendMessage(WM_GAME_READY, 0, 0);
    GdiPump(0);
  }
  // The server's messages through the router and the windows' messages,
  // as they came; with `want`, until `count` messages of that id have come
  // in all (false when they do not within `ms`).
  bool GdiPump(DWORD want = 0, size_t count = 1, int ms = 5000) {
    const DWORD start = GetTickCount();
    for (;;) {
      TakeQueuedServerMessages([&](const OzlMsgContext&, DWORD id, std::span<const uint8_t> body) {
        gdi_messages.push_back(id);
        router.Dispatch(id, body);
        return false;
      });
      if (!want) return true;
      if (size_t(std::count(gdi_messages.begin(), gdi_messages.end(), want)) >= count) return true;
      if (GetTickCount() - start > DWORD(ms)) return false;
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
    }
  }
  POINT OnScreen(POINT in_view) {
    ClientToScreen(view->m_hWnd, &in_view);
    return in_view;
  }
  MJTileRecord& GdiOwn(int i) { return *gdi.GetTileRecord(kAreaHandStanding, kMJViewOwn, i); }
  int GdiRecordOf(int32_t code) {
    for (int i = 0; i < gdi.GetHandCapacity(); ++i)
      if (GdiOwn(i).bVisible && GdiOwn(i).bStanding && GdiOwn(i).nCode == code) return i;
    return -1;
  }
  // The middle of an own tile's cell, in the view.
  POINT GdiTile(int record) {
    const RECT area = gdi.GetHandAreaRect(kMJViewOwn);
    return {area.left + GdiOwn(record).nX + CMJGdiScene::kOwnTileWidth / 2,
            area.top + GdiOwn(record).nY + CMJGdiScene::kOwnTileHeight / 2};
  }
  // Hovers over the own tile, which rises, and clicks it.
  void ThrowByMouse(int32_t code) {
    const int record = GdiRecordOf(code);
    ASSERT_GE(record, 0) << "no tile " << code << " in the hand";
    const POINT p = OnScreen(GdiTile(record));
    win::InjectMouseMove(p);
    GdiPump(0);
    ASSERT_EQ(gdi.GetRaisedTile(kMJViewOwn), record);
    win::InjectMouseButton(win::MouseButton::kLeft, true, p);
    win::InjectMouseButton(win::MouseButton::kLeft, false, p);
    GdiPump(0);
  }
  void ClickButton(UINT id) {
    CWnd* button = view->GetDlgItem(int(id));
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->IsWindowVisible()) << id;
    ASSERT_TRUE(button->IsWindowEnabled()) << id;
    RECT r{};
    button->GetWindowRect(&r);
    const POINT p{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    win::InjectMouseMove(p);
    win::InjectMouseButton(win::MouseButton::kLeft, true, p);
    win::InjectMouseButton(win::MouseButton::kLeft, false, p);
    GdiPump(0);
  }
  Picture Shoot(const std::string& name, bool repaint = true) {
    if (repaint) {
      view->Invalidate(FALSE);
      view->UpdateWindow();
      GdiPump(0);
    }
    const std::string path = ShotPath(shots, name);
    EXPECT_TRUE(display::SavePng(frame_hwnd, path));
    Picture p = ReadPng(path);
    EXPECT_GT(p.width, 0) << path;
    MapWindowPoints(view->m_hWnd, frame_hwnd, &p.origin, 1);
    return p;
  }
  std::string Skin(const char* file) const { return skins + "Classic/" + file; }

  // Every own tile shows its face at its computed place: a standing tile
  // from the large strip, a laid one from the strip its top points by.
  void ExpectOwnHand(const Picture& shot, const char* when) {
    const SkinPicture large(Skin("mj_large800.bmp"));
    const char* files[] = {"mj_middle0.bmp", "mj_middle1.bmp", "mj_middle2.bmp", "mj_middle3.bmp"};
    ASSERT_TRUE(large.Loaded());
    const RECT area = gdi.GetHandAreaRect(kMJViewOwn);
    int tiles = 0;
    for (int i = 0; i < kHandRecords; ++i) {
      const MJTileRecord& r = GdiOwn(i);
      if (!r.bVisible || r.bSelected || r.nFace == kFaceDown) continue;
      ++tiles;
      const POINT at{area.left + r.nX, area.top + r.nY};
      const int cell = gdi.GetTileImageIndex(r.nCode);
      if (r.bStanding) {
        EXPECT_GT(CellShown(shot, at, large, cell, CMJGdiScene::kOwnTileWidth, CMJGdiScene::kOwnTileHeight), 0.95)
            << when << ": own record " << i << " code " << r.nCode;
        continue;
      }
      const int strip = (r.nDirection + 2) % 4;
      const bool across = strip == kMJViewLeft || strip == kMJViewRight;
      EXPECT_GT(CellShown(shot, at, SkinPicture(Skin(files[strip])), cell, across ? 33 : 26, across ? 32 : 36), 0.9)
          << when << ": own laid record " << i << " code " << r.nCode;
    }
    EXPECT_GT(tiles, 0) << when;
  }
  // The wall shows a back at each stack still there, the cloth where one went.
  void ExpectWall(const Picture& shot, const char* when) {
    const SkinPicture side(Skin("mj_smallback0.bmp")), row(Skin("mj_smallback1.bmp"));
    int backs = 0, checked = 0;
    for (int view_pos = 0; view_pos < 4; ++view_pos) {
      const RECT r = gdi.GetWallSideRect(view_pos);
      const int first = gdi.GetSideFirstIndex(view_pos), stacks = gdi.GetSideStackCount(view_pos);
      for (int j = 0; j < stacks; ++j) {
        // The stack's upper tile, where nothing lies over it.
        const MJTileRecord& upper = *gdi.GetTileRecord(kAreaWall, 0, first + 2 * j);
        if (!upper.bVisible || upper.nFace == kFaceUp) continue;
        const bool upright = view_pos == kMJViewLeft || view_pos == kMJViewRight;
        const POINT at{r.left + upper.nX + (upright ? 11 : 8), r.top + upper.nY + 4};
        const SkinPicture& back = upright ? side : row;
        ++checked;
        backs += shot.At(int(at.x), int(at.y)) == back.At(upright ? 11 : 8, 4);
      }
    }
    EXPECT_GT(checked, 20) << when;
    EXPECT_GE(backs, checked * 8 / 10) << when;
  }
  // A seat's discards show their faces from the seat's strip.
  void ExpectDiscards(const Picture& shot, int view_pos, const char* when) {
    const char* files[] = {"mj_middle0.bmp", "mj_middle1.bmp", "mj_middle2.bmp", "mj_middle3.bmp"};
    const SkinPicture strip(Skin(files[view_pos]));
    const bool side = view_pos == kMJViewLeft || view_pos == kMJViewRight;
    const RECT area = gdi.GetDiscardAreaRect(view_pos);
    for (int i = 0; i < kDiscardRecords; ++i) {
      const MJTileRecord& d = *gdi.GetTileRecord(kAreaDiscards, view_pos, i);
      if (!d.bVisible) continue;
      EXPECT_GT(CellShown(shot, {area.left + d.nX, area.top + d.nY}, strip, gdi.GetTileImageIndex(d.nCode),
                          side ? 33 : 26, side ? 32 : 36),
                0.6)
          << when << ": discard " << i << " of view " << view_pos;
    }
  }
  void ExpectTableAt(const Picture& shot, const char* when) {
    ASSERT_NO_FATAL_FAILURE(ExpectOwnHand(shot, when));
    ExpectWall(shot, when);
    for (int v = 0; v < 4; ++v) ExpectDiscards(shot, v, when);
    // The dealer and the stake beside the clock; the clock's face.
    const RECT label = gdi.GetLabelAreaRect();
    const int third = int(label.top) + int(label.bottom - label.top) / 3;
    EXPECT_GT(Yellow(shot, RECT{label.left, third, label.right, third + 18}), 20) << when;
    EXPECT_GT(Yellow(shot, RECT{label.left, third + 20, label.right, third + 38}), 20) << when;
    const SkinPicture clock_face(Skin("clock.bmp"));
    const RECT clock = gdi.GetClockRect();
    EXPECT_EQ(shot.At(int(clock.left) + 2, int(clock.top) + 32), clock_face.At(2, 32)) << when;
    // Each seat's name in its box.
    for (int v = 0; v < 4; ++v) {
      RECT box{};
      painter.GetSeatNameRect(v, box);
      EXPECT_GT(Yellow(shot, box), 10) << when << ": the name of view " << v;
    }
  }

  GdiApp gdi_app;
  HandInfo hand_info;
  CMJSeatPainter painter;
  CMJMsgRouter router;
  GdiTable gdi;
  gameserver::GameServer gdi_server;
  int64_t gdi_now = 1000000;
  std::vector<std::string> gdi_trace;
  std::vector<DWORD> gdi_messages;
  TraceConnection gdi_connection;
  bool gdi_connection_open = false;
  CMJGameTableView* view = nullptr;
  HWND frame_hwnd = nullptr;
  bool display_started = false;
  std::string skins;
  TempFolder shots;
  TempFolder program;
};

TEST_F(GdiWholeHand, APongAndASelfDrawnWinByMouseThroughTheView) {
  ASSERT_NO_FATAL_FAILURE(PlayOnTheEngineTable());
  const std::vector<SentRequest> engine_requests = connection.sent;

  ASSERT_NO_FATAL_FAILURE(OpenGdiTable({1024, 768}));
  // The start button, pressed; the dice are pictured while they roll.
  bool dice_seen = false;
  Picture dice_shot;
  gdi_app.on_pause = [&](DWORD ms) {
    if (ms != 600 || dice_seen) return;
    dice_seen = true;
    dice_shot = Shoot("gdi_dice.png", false);
  };
  ClickButton(CMJGdiScene::kStartButton);
  ASSERT_TRUE(GdiPump(code::kNewHand));
  ASSERT_TRUE(gdi.IsHandRunningHere());
  ASSERT_TRUE(dice_seen);
  {
    const RECT dice = gdi.GetDiceRect();
    const SkinPicture die3(skins + "Common/dice3.bmp"), die10(skins + "Common/dice10.bmp");
    // Dice 3 and 4: the last frame of each strip, side by side.
    EXPECT_GT(CellShown(dice_shot, {dice.left, dice.top}, die3, 8, 106, 99), 0.95);
    EXPECT_GT(CellShown(dice_shot, {dice.left + 106, dice.top}, die10, 8, 106, 99), 0.95);
    // No line of the label box shows cut between the dice.
    EXPECT_EQ(Yellow(dice_shot, gdi.GetLabelAreaRect()), 0);
  }
  ASSERT_EQ(GdiOwn(0).nCode >= 0 && GdiOwn(0).bVisible, true) << "the banker holds a drawn tile";
  ASSERT_NO_FATAL_FAILURE(ExpectTableAt(Shoot("gdi_dealt_1024.png"), "dealt"));

  // The east wind, raised by the pointer and thrown with a click.
  ASSERT_NO_FATAL_FAILURE(ThrowByMouse(kEast));
  ASSERT_TRUE(GdiPump(code::kTileThrown, 2));  // the own throw, then chair 3's south wind
  ASSERT_TRUE(gdi.IsOperationButtonOn(kOfferPeng));
  ClickButton(CMJGdiScene::kPengButton);
  GdiPump(0);
  EXPECT_EQ(gdi.ZQ_GetPointTo(), 2 * kMJViewOwn);
  {
    const Picture shot = Shoot("gdi_pong_1024.png");
    ExpectTableAt(shot, "after the pong");
    // The pong lies in the own hand area with the south wind's face.
    const SkinPicture flat(Skin("mj_middle3.bmp"));
    const RECT area = gdi.GetHandAreaRect(kMJViewOwn);
    int laid = 0;
    for (int i = 0; i < kHandRecords; ++i) {
      const MJTileRecord& r = GdiOwn(i);
      if (!r.bVisible || r.bStanding) continue;
      ++laid;
      EXPECT_EQ(gdi.GetTileIndex(r.nCode), gdi.GetTileIndex(kSouthThrown));
      if (r.nDirection == kMJViewTop) {
        EXPECT_GT(CellShown(shot, {area.left + r.nX, area.top + r.nY}, flat, gdi.GetTileImageIndex(r.nCode), 26, 36),
                  0.9);
      }
    }
    EXPECT_EQ(laid, 3);
  }
  ASSERT_NO_FATAL_FAILURE(ThrowByMouse(kNorth));
  // The own throw, and those of chairs 3, 2 and 1.
  ASSERT_TRUE(GdiPump(code::kTileThrown, 6));

  // The clock runs out on the own turn to draw: the draw is made for it.
  for (int tick = 0; tick < 30 && !gdi.HasDrawnTile(kMJViewOwn); ++tick)
    view->SendMessage(WM_TIMER, CMJGameTableView::kGdiTickTimer, 0);
  ASSERT_EQ(GdiOwn(0).nCode, kWinning);
  ASSERT_TRUE(gdi.IsOperationButtonOn(kOfferHu));
  ExpectTableAt(Shoot("gdi_drawn_1024.png"), "after the draw");
  ClickButton(CMJGdiScene::kHuButton);
  ASSERT_TRUE(GdiPump(code::kHandResult));
  GdiPump(0);

  // The win stamp over the own thrown-tile mark.
  {
    const Picture shot = Shoot("gdi_result_1024.png");
    const RECT mark = gdi.GetThrownMarkRect(kMJViewOwn);
    const SkinPicture stamp(Skin("mj_hu.bmp"));
    EXPECT_GT(CellShown(shot, {mark.left, mark.top}, stamp, 0, 42, 60), 0.95);
  }

  // The requests, byte for byte those of the engine-drawn table.
  ASSERT_EQ(gdi_connection.sent.size(), engine_requests.size());
  for (size_t i = 0; i < engine_requests.size(); ++i) {
    EXPECT_EQ(gdi_connection.sent[i].id, engine_requests[i].id) << i;
    EXPECT_EQ(gdi_connection.sent[i].bytes, engine_requests[i].bytes) << "request " << i << " ("
                                                                      << engine_requests[i].id << ")";
  }
  // The move history: the two throws, the laid pong and the win, in order.
  const std::vector<MJMoveRecord>& moves = gdi.MoveHistory();
  const std::vector<DWORD> ids = {kMoveThrown, kMovePengLaid, kMoveThrown, kHu};
  ASSERT_EQ(moves.size(), ids.size());
  for (size_t i = 0; i < moves.size(); ++i) {
    EXPECT_EQ(moves[i].nSequence, i + 1);
    EXPECT_EQ(moves[i].nMoveId, ids[i]) << i;
  }
  // Each entry keeps the first bytes of the request that made the move.
  const std::vector<DWORD> made_by = {kThrowTile, kPeng, kThrowTile, kHu};
  size_t next = 0;
  for (size_t i = 0; i < moves.size(); ++i) {
    while (next < gdi_connection.sent.size() && gdi_connection.sent[next].id != made_by[i]) ++next;
    ASSERT_LT(next, gdi_connection.sent.size()) << i;
    std::vector<uint8_t> first = gdi_connection.sent[next++].bytes;
    first.resize(MJMoveRecord::kRecordBytes, 0);  // a shorter record is zero-filled
    EXPECT_TRUE(std::equal(moves[i].record.begin(), moves[i].record.end(), first.begin())) << i;
  }

  // The second size: a small screen's table, every area where it is computed.
  gdi_app.screen = {800, 600};
  ::MoveWindow(frame_hwnd, 0, 0, 800, 600, TRUE);
  GdiPump(0);
  const Picture small = Shoot("gdi_result_800.png");
  ExpectOwnHand(small, "at 800 x 600");
  ExpectWall(small, "at 800 x 600");
  for (int v = 0; v < 4; ++v) ExpectDiscards(small, v, "at 800 x 600");
  const RECT mark = gdi.GetThrownMarkRect(kMJViewOwn);
  EXPECT_GT(CellShown(small, {mark.left, mark.top}, SkinPicture(Skin("mj_hu.bmp")), 0, 42, 60), 0.95);
}

}  // namespace
}  // namespace mj_test
