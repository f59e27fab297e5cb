// The GDI-drawn table in its view on the headless screen: hands, melds,
// discards and the wall painted from tile strips (checked on a screenshot,
// cell by cell), and the own hand under injected mouse input.
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "mjtable/scene/gdi_table_view.h"
#include "mjtable/seat_painter.h"
#include "platform/afx/afx.h"
#include "platform/display/display.h"
#include "platform/win/input.h"
#include "tests/mjtable/gdi/gdi_shot.h"
#include "tests/mjtable/support/record_scene.h"
#include "tests/support/shot_path.h"
#include "tests/support/temp_folder.h"
#include "support/source_tree.h"

namespace mj_test {
namespace {

constexpr int kWidth = 1024, kHeight = 768;
constexpr COLORREF kKey = RGB(0, 0, 255);  // the strips' colour key
// A COLORREF keeps red in its lowest byte and green in the next, so 0x4000 is RGB(0, 64, 0), a
// dark green.
constexpr COLORREF kCloth = 0x4000;
constexpr COLORREF kBackColour = RGB(30, 120, 60);
constexpr COLORREF kSideColour = RGB(200, 120, 40);
constexpr COLORREF kWinColour = RGB(180, 0, 90);
constexpr COLORREF kFrameColour = RGB(220, 0, 0);
// Indexed by view: entry 3 is own chair 0, entries 0 to 2 are chairs 1 to 3. It is right only
// while SetUp leaves app.chair at 0, since melds and turns are set up through it.
constexpr int kChairOfView[4] = {1, 2, 3, 0};  // own chair 0

// The colour in the middle of cell `cell` of a face strip.
COLORREF FaceColour(int strip, int cell) { return RGB(40 + 4 * cell, 20 + 15 * strip, 200 - 3 * cell); }

// Lays the cells side by side, cell k starting at x = k * w, and gives each face a colour of its
// own. One pixel from the middle of a drawn tile then tells both the strip and the cell it was
// copied from. The bitmap returned belongs to the caller.
HBITMAP MakeStrip(int cells, int w, int h, int strip, COLORREF base, bool faces) {
  HDC screen = GetDC(nullptr);
  // Made from the screen's context and not from the memory one: a new memory context holds a
  // monochrome bitmap, and a bitmap compatible with it would lose the colours.
  HBITMAP bitmap = CreateCompatibleBitmap(screen, cells * w, h);
  HDC dc = CreateCompatibleDC(screen);
  HGDIOBJ old = SelectObject(dc, bitmap);
  for (int k = 0; k < cells; ++k) {
    RECT cell{k * w, 0, (k + 1) * w, h};
    HBRUSH fill = CreateSolidBrush(base);
    FillRect(dc, &cell, fill);
    DeleteObject(fill);
    if (faces) {
      // The face fills about the middle half each way. In a 42 by 60 cell it covers x 10 to 31 and
      // y 15 to 44, so the tests' sample point (21, 30) lies well inside and the base colour shows
      // around it.
      RECT inner{k * w + w / 4, h / 4, k * w + w - w / 4, h - h / 4};
      HBRUSH face = CreateSolidBrush(FaceColour(strip, k));
      FillRect(dc, &inner, face);
      DeleteObject(face);
    }
    RECT corner{k * w, 0, k * w + 2, 2};  // left out when drawn
    HBRUSH key = CreateSolidBrush(kKey);
    FillRect(dc, &corner, key);
    DeleteObject(key);
  }
  // The bitmap has to leave this context before it is handed out, because a bitmap can be selected
  // into only one context at a time.
  SelectObject(dc, old);
  DeleteDC(dc);
  ReleaseDC(nullptr, screen);
  return bitmap;
}

// The scene's real layout, drawing and input code with two things replaced: skin bitmaps are
// painted here, and the steps that would act on the game only record their arguments. The tests
// read those records to see which step a click or a timeout led to.
class StripScene : public CMJGdiScene {
 public:
  HBITMAP LoadSkinBitmap(const char* name) override {
    const std::string n = name;
    // With 47 cells the face colour's red runs from 40 to 224 and its blue from 200 down to 62. No
    // cell wraps past a byte and no two cells of a strip share a colour.
    constexpr int kCells = 47;
    for (int v = 0; v < 4; ++v)
      if (n == "MJ_MIDDLE" + std::to_string(v)) {
        // Tiles of views 0 and 2 lie sideways and use 33 by 32 cells, the others 26 by 36. The
        // tests repeat these sizes when they compute a tile's centre, so both must change
        // together.
        const bool side = v == 0 || v == 2;
        return MakeStrip(kCells, side ? 33 : 26, side ? 32 : 36, kMiddle0 + v, RGB(225, 225, 215), true);
      }
    // The two large strips have equal cells but different strip numbers, so a pixel shows whether
    // a tile was drawn lowered (kLarge1) or raised (kLarge2).
    if (n == "MJ_LARGE1") return MakeStrip(kCells, 42, 60, kLarge1, RGB(240, 232, 200), true);
    if (n == "MJ_LARGE2") return MakeStrip(kCells, 42, 60, kLarge2, RGB(250, 250, 160), true);
    if (n == "MJ_SMALLBACK0") return MakeStrip(1, 22, 23, kSmallBack0, kBackColour, false);
    if (n == "MJ_SMALLBACK1") return MakeStrip(1, 17, 26, kSmallBack1, kBackColour, false);
    if (n == "MJ_BACK0") return MakeStrip(1, 33, 32, kBack0, kBackColour, false);
    if (n == "MJ_BACK1") return MakeStrip(1, 26, 36, kBack1, kBackColour, false);
    if (n == "MJ_SIDE0" || n == "MJ_SIDE2") return MakeStrip(1, 23, 26, kSide0, kSideColour, false);
    if (n == "MJ_SIDE1") return MakeStrip(1, 26, 25, kSide1, kSideColour, false);
    if (n == "MJ_HU") return MakeStrip(1, 42, 60, kHu, kWinColour, false);
    if (n == "MJ_JOKER") {
      // A red frame round a see-through middle.
      HBITMAP frame = MakeStrip(1, 42, 60, kJoker, kFrameColour, false);
      HDC dc = CreateCompatibleDC(nullptr);
      HGDIOBJ old = SelectObject(dc, frame);
      // Keying out 3 to 39 by 3 to 57 of the 42 by 60 cell leaves a border three pixels wide. A
      // wild tile is then red at its edge and still shows its own face in the middle.
      RECT middle{3, 3, 39, 57};
      HBRUSH key = CreateSolidBrush(kKey);
      FillRect(dc, &middle, key);
      DeleteObject(key);
      SelectObject(dc, old);
      DeleteDC(dc);
      return frame;
    }
    return nullptr;
  }
  // The whole code is compared, so just one tile is wild and not the other copies of its face.
  int IsJokerTile(int32_t code) override { return code == joker; }
  int32_t joker = kMJNoTile;
  // The hand is left as it was, so a test can click again after a throw and finds the same
  // records.
  int ExecuteThrow(int index) override {
    throws.push_back(index);
    return 1;
  }
  void OnStartPressed() override { ++starts; }
  // Replaces the scene's handler, so a press is counted and goes no further. A test that wants the
  // real handling calls it as CMJGdiScene::OnPengButton.
  void OnPengButton() override { ++pengs; }
  void RebuildTable() override { ++restores; }
  int starts = 0, pengs = 0, restores = 0;
  int GetFlowerCapacity() override { return flower_capacity; }
  int flower_capacity = 0;
  int ExecutePeng() override {
    ++pong_steps;
    return 1;
  }
  int pong_steps = 0;
  // Unused places in the list hold kMJNoTile and are dropped, so an expected chow names just the
  // tiles that were chosen.
  int ExecuteChi(const MJTileList& tiles) override {
    std::vector<int32_t> chosen;
    for (int32_t t : tiles)
      if (t != kMJNoTile) chosen.push_back(t);
    chows.push_back(chosen);
    return 1;
  }
  int ExecuteConcealedGang(int32_t code) override {
    concealed.push_back(code);
    return 1;
  }
  int ExecuteAddedGang(int32_t code) override {
    added.push_back(code);
    return 1;
  }
  std::vector<int> throws;
  std::vector<std::vector<int32_t>> chows;
  std::vector<int32_t> concealed, added;
};

// The main frame's table view is the GDI view under test.
class ViewFrame : public CGameFrameLink {
 public:
  HWND GetSafeHwnd() override { return nullptr; }
  CGameChatPane* GetChatView() override { return nullptr; }
  CGamePlayerPane* GetPlayerView() override { return nullptr; }
  CGameTableViewLink* GetTableView() override { return view; }
  void SetTableOpen(BOOL) override {}
  CGameTableViewLink* view = nullptr;
};

class ViewApp : public FakeMJApp {
 public:
  CGameFrameLink* GetMainFrame() override { return &view_frame; }
  // Asked anew at each call, so a test may turn watching on after SetUp has built the view.
  int IsWatching() override { return watching; }
  ViewFrame view_frame;
  int watching = 0;
};

class GdiTableTest : public ::testing::Test {
 protected:
  // Builds the table from the outside in: display, resources, links between the objects, window,
  // view, and last the scene's areas and the own hand. The parts are linked to the app before the
  // view is made, as its first update and the layout calls run with those links in place.
  void SetUp() override {
    display::StartHeadless(kWidth, kHeight);
    const std::filesystem::path res = ResourceFolder();
    ASSERT_TRUE(afx::LoadResourceFolder(res.string()));
    app.chair = 0;
    app.info = &info;
    app.painter = &painter;
    info.SetApp(&app);
    scene.SetApp(&app);
    painter.SetApp(&app);
    painter.SetTableViewType(kTableViewGdi);
    ASSERT_TRUE(frame.CreateEx(0, nullptr, "table", WS_POPUP | WS_VISIBLE, 0, 0, kWidth, kHeight, nullptr, nullptr));
    view = new CMJGameTableView();  // deletes itself with its window
    ASSERT_TRUE(view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, kWidth, kHeight), &frame,
                             AFX_IDW_PANE_FIRST));
    view->AttachScene(&scene, &painter);
    app.view_frame.view = view;
    view->OnInitialUpdate();
    // A pane reaches one pixel past its place on each side.
    view->MoveWindow(1, 1, kWidth - 2, kHeight - 2);
    scene.ApplySkin();
    scene.LayoutWall();
    scene.SetWallVisible(1);
    scene.ResetHands();
    scene.ResetDiscards();
    scene.ResetThrownMarks();
    scene.ResetFlowers();
    // The names stand by the GDI hand areas.
    for (int v = 0; v < 4; ++v) app.log.hand_areas[size_t(v)] = scene.GetHandAreaRect(v);
    painter.LoadSeatData();
    // A pointer into the scene's own records, not a copy: what a test writes to own[i] is what the
    // scene draws and hits. Record 0 is the place of the drawn tile and stays unset here; the hand
    // is records 1 to 13.
    own = scene.GetTileRecord(kAreaHandStanding, kMJViewOwn, 0);
    for (int i = 1; i < 14; ++i) {
      // Gives codes 5, 9, 13 and so on up to 53, all different, so a moved tile can be followed by
      // its code.
      own[i].nCode = 4 * i + 1;
      own[i].bVisible = 1;
    }
    afx_Pump();
  }
  void TearDown() override {
    // A test that stops in the middle of a drag leaves the mouse captured. The frame goes next and
    // takes the child view with it, and both must be gone before the display stops.
    ReleaseCapture();
    frame.DestroyWindow();
    display::Stop();
  }
  // Handles messages until the queue is empty. Injected input is only queued, so each test pumps
  // before it checks what the input did.
  static void afx_Pump() {
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessage(&msg);
    }
  }
  static void Click(POINT p) {
    win::InjectMouseButton(win::MouseButton::kLeft, true, p);
    win::InjectMouseButton(win::MouseButton::kLeft, false, p);
    afx_Pump();
  }
  // The window as it stands, or after a full repaint.
  Picture Shot(const char* name, bool repaint = true) {
    // With repaint false the picture shows only what the code under test has brought to the window
    // itself. A full repaint would hide a change that was made in the records but never painted.
    if (repaint) {
      view->Invalidate(FALSE);
      view->UpdateWindow();
    }
    afx_Pump();
    const std::string path = ShotPath(shots, name);
    EXPECT_TRUE(display::SavePng(frame.m_hWnd, path));
    return ReadPng(path);
  }
  // Tests speak of views while the meld fields hold chairs, so both seats go through kChairOfView.
  // A meld of the left view claimed from the own view gets chairs 1 and 0.
  static MJMeldFields Meld(int view, int source_view, int32_t claimed, int32_t a, int32_t b) {
    MJMeldFields m;
    m.nMeldChair = kChairOfView[view];
    m.nSourceChair = kChairOfView[source_view];
    m.nClaimed = claimed;
    m.nHand[0] = a;
    m.nHand[1] = b;
    m.nReplacement = 60;
    return m;
  }
  // The screen point in the middle of own record `i`'s cell.
  POINT OwnTile(int i) {
    // Record positions are relative to the hand area and the area to the view, while injected
    // mouse points are on the screen. The offsets 21 and 30 are half of a 42 by 60 cell.
    const RECT area = scene.GetHandAreaRect(kMJViewOwn);
    POINT p{area.left + own[i].nX + 21, area.top + own[i].nY + 30};
    ClientToScreen(view->m_hWnd, &p);
    return p;
  }
  std::vector<int32_t> OwnCodes() {
    std::vector<int32_t> codes;
    // The list starts at record 1, so record i is at index i - 1. The drag tests rely on this
    // shift when they take expected[1] for record 2.
    for (int i = 1; i < 14; ++i) codes.push_back(own[i].nCode);
    return codes;
  }
  int HoverSounds() {
    int n = 0;
    // Picks out the tile click by sound number and flags together, so the same sound played with
    // other flags is not counted.
    for (const Call& c : app.log.calls) n += c.what == "Sound" && c.value == long(kSoundTileClick) * 100 + 0x17;
    return n;
  }

  ViewApp app;
  WordGameInfo info;
  StripScene scene;
  CMJSeatPainter painter;
  CWnd frame;
  CMJGameTableView* view = nullptr;
  MJTileRecord* own = nullptr;
  TempFolder shots;
};

TEST_F(GdiTableTest, HandAreasOfTheGdiTable) {
  // The areas are centred on the 1024 wide view: (1024 - 600) / 2 = 212 for the own hand and (1024
  // - 426) / 2 = 299 for the top one. Both keep 4 pixels from the edge, the own hand ending at 768
  // - 4 = 764.
  const RECT own_area = scene.GetHandAreaRect(kMJViewOwn);
  EXPECT_EQ(own_area.left, 212);
  EXPECT_EQ(own_area.top, 694);
  EXPECT_EQ(own_area.right, 812);
  EXPECT_EQ(own_area.bottom, 764);
  const RECT top = scene.GetHandAreaRect(kMJViewTop);
  EXPECT_EQ(top.left, 299);
  EXPECT_EQ(top.top, 4);
  EXPECT_EQ(top.right, 725);
  EXPECT_EQ(top.bottom, 53);
}

TEST_F(GdiTableTest, PaintsHandsMeldsDiscardsAndTheWall) {
  for (int v = 0; v < 3; ++v)
    for (int i = 1; i < 14; ++i) scene.GetTileRecord(kAreaHandStanding, v, i)->bVisible = 1;
  scene.AddPengMeld(kMJViewLeft, Meld(kMJViewLeft, kMJViewOwn, 3, 12, 21));
  scene.AddPengMeld(kMJViewTop, Meld(kMJViewTop, kMJViewLeft, 40, 41, 42));
  // Seat v gets codes 8 * v to 8 * v + 4, so no two seats share a discard. The last one, for
  // instance 20 for seat 2, is the one looked for below.
  for (int v = 0; v < 4; ++v)
    for (int k = 0; k < 5; ++k) scene.AddDiscard(v, 8 * v + k);
  const int hidden_wall = 0;
  scene.GetTileRecord(kAreaWall, 0, hidden_wall)->bVisible = 0;
  const Picture shot = Shot("gdi_table.png");
  ASSERT_EQ(shot.width, kWidth);

  // The own hand: each tile's face cell, the key corner left out.
  const RECT own_area = scene.GetHandAreaRect(kMJViewOwn);
  for (int i = 1; i < 14; ++i) {
    const int x = int(own_area.left) + own[i].nX, y = int(own_area.top) + own[i].nY;
    EXPECT_EQ(shot.At(x + 21, y + 30), FaceColour(CMJGdiScene::kLarge1, scene.GetTileImageIndex(own[i].nCode)))
        << i;
    // The cell's top left corner is painted in the key colour. Finding that colour here would mean
    // the strip was copied without leaving the key out.
    EXPECT_NE(shot.At(x, y), kKey) << i;
  }
  // The melds: the last-drawn tile of each group shows its face, turned by
  // the record's direction; the other tiles of the left hand stand on end.
  for (int view : {kMJViewLeft, kMJViewTop}) {
    const RECT area = scene.GetHandAreaRect(view);
    int checked = 0, standing = 0;
    // Goes backwards and stops at the first laid tile that shows a face. Later records are drawn
    // over earlier ones, so the middle of an earlier one might be covered.
    for (int i = kHandRecords - 1; i >= 0 && checked == 0; --i) {
      const MJTileRecord* r = scene.GetTileRecord(kAreaHandLaid, view, i);
      if (!r->bVisible || r->bStanding) continue;
      const bool side = r->nDirection == 0 || r->nDirection == 2;
      const int cx = int(area.left) + r->nX + (side ? 33 : 26) / 2;
      const int cy = int(area.top) + r->nY + (side ? 32 : 36) / 2;
      // The strip is the one opposite the record's direction: direction 0 takes strip 2, direction
      // 1 takes strip 3, and 3 comes round to 1.
      EXPECT_EQ(shot.At(cx, cy),
                FaceColour(CMJGdiScene::kMiddle0 + (r->nDirection + 2) % 4, scene.GetTileImageIndex(r->nCode)))
          << view << " " << i;
      ++checked;
    }
    EXPECT_EQ(checked, 1) << view;
    for (int i = 0; i < kHandRecords; ++i) {
      const MJTileRecord* r = scene.GetTileRecord(kAreaHandStanding, view, i);
      standing += r->bVisible && r->bStanding;
    }
    EXPECT_EQ(standing, 11) << view;  // three fewer, and the drawn slot shown
    // The bound is 200 pixels for each of ten tiles. A whole side cell has 23 * 26 = 598 or 26 *
    // 25 = 650, so neighbours may cover a good part of one another.
    EXPECT_GT(shot.Count(area, kSideColour), 10 * 200) << view;
  }
  // The discards: the last of each seat shows its face from its seat's strip.
  for (int v = 0; v < 4; ++v) {
    const RECT area = scene.GetDiscardAreaRect(v);
    const MJTileRecord* d = scene.GetTileRecord(kAreaDiscards, v, 4);
    ASSERT_TRUE(d->bVisible);
    const bool side = v == 0 || v == 2;
    const int cx = int(area.left) + d->nX + (side ? 33 : 26) / 2;
    const int cy = int(area.top) + d->nY + (side ? 32 : 36) / 2;
    EXPECT_EQ(shot.At(cx, cy), FaceColour(CMJGdiScene::kMiddle0 + v, scene.GetTileImageIndex(8 * v + 4))) << v;
  }
  // The wall: stacks are backs; the drawn-away position shows the cloth.
  int backs = 0;
  for (int p = 1; p < scene.GetTileCount(); ++p) {
    const RECT r = scene.GetWallTileRect(p);
    // Positions without a place on the table have an empty rectangle and are passed over; so are
    // tiles that are not visible.
    if (r.right > r.left && scene.GetTileRecord(kAreaWall, 0, p)->bVisible)
      backs += shot.At((r.left + r.right) / 2, (r.top + r.bottom) / 2) == kBackColour;
  }
  EXPECT_GT(backs, 100);
  // The centre of the table is bare cloth.
  EXPECT_EQ(shot.Count(RECT{462, 354, 562, 414}, kCloth), 100 * 60);
}

TEST_F(GdiTableTest, TheTickTimerRunsTheClockUntilTheGameIsOver) {
  view->StartTickTimer();
  EXPECT_EQ(view->GetTickTimerId(), CMJGameTableView::kGdiTickTimer);
  scene.SetClockSeconds(3);
  // Sent straight to the view, so one tick happens at once and the test need not wait for a real
  // timer. The clock goes from 3 to 2.
  view->SendMessage(WM_TIMER, CMJGameTableView::kGdiTickTimer, 0);
  EXPECT_EQ(scene.GetClockSeconds(), 2);
  view->OnGameOver();
  EXPECT_EQ(view->GetTickTimerId(), 0u);
}

TEST_F(GdiTableTest, TheTurnSeatsLastDiscardBecomesItsThrownMark) {
  for (int k = 0; k < 3; ++k) scene.AddDiscard(kMJViewTop, 20 + k);
  info.SetWord(13, kChairOfView[kMJViewTop]);  // the current chair
  scene.RefreshTurnSeat();
  // Taken without a repaint, because RefreshTurnSeat has to bring the mark to the window itself.
  // Of discards 20, 21 and 22 the last leaves its row and appears large as the mark.
  const Picture shot = Shot("gdi_thrown_mark.png", false);
  EXPECT_FALSE(scene.GetTileRecord(kAreaDiscards, kMJViewTop, 2)->bVisible);
  const MJTileRecord* mark = scene.GetTileRecord(kAreaThrownMark, kMJViewTop, 0);
  ASSERT_TRUE(mark->bVisible);
  EXPECT_EQ(mark->nCode, 22);
  const RECT r = scene.GetThrownMarkRect(kMJViewTop);
  EXPECT_EQ(r.right - r.left, 42);
  EXPECT_EQ(shot.At(int(r.left) + 21, int(r.top) + 30), FaceColour(CMJGdiScene::kLarge1, scene.GetTileImageIndex(22)));
  // A chair outside the table changes nothing.
  info.SetWord(13, 7);
  scene.RefreshTurnSeat();
  EXPECT_TRUE(scene.GetTileRecord(kAreaDiscards, kMJViewTop, 1)->bVisible);
}

TEST_F(GdiTableTest, AWildTileWearsTheFrameAndAWinnersMarkTheStamp) {
  scene.joker = own[5].nCode;
  MJTileRecord* mark = scene.GetTileRecord(kAreaThrownMark, kMJViewRight, 0);
  mark->bVisible = 1;
  mark->nCode = 30;
  // The stamp is drawn over the face, so the middle of the mark shows the stamp's colour and not
  // that of code 30.
  mark->bWinMark = 1;
  const Picture shot = Shot("gdi_joker_and_win.png");
  const RECT area = scene.GetHandAreaRect(kMJViewOwn);
  const int x = int(area.left) + own[5].nX, y = int(area.top) + own[5].nY;
  // One pixel down is inside the frame's three pixel border, and x + 20 keeps clear of the
  // see-through corner.
  EXPECT_EQ(shot.At(x + 20, y + 1), kFrameColour);
  EXPECT_EQ(shot.At(x + 21, y + 30), FaceColour(CMJGdiScene::kLarge1, scene.GetTileImageIndex(own[5].nCode)));
  const int plain = int(area.left) + own[6].nX;
  EXPECT_NE(shot.At(plain + 20, y + 1), kFrameColour);
  const RECT r = scene.GetThrownMarkRect(kMJViewRight);
  EXPECT_EQ(shot.At(int(r.left) + 21, int(r.top) + 30), kWinColour);
}

TEST_F(GdiTableTest, HoverRaisesTheTileUnderTheCursorAndLeavingLowersIt) {
  win::InjectMouseMove(OwnTile(5));
  afx_Pump();
  EXPECT_EQ(scene.GetRaisedTile(kMJViewOwn), 5);
  EXPECT_EQ(HoverSounds(), 1);
  Picture shot = Shot("gdi_hover.png");
  const RECT area = scene.GetHandAreaRect(kMJViewOwn);
  const int x = int(area.left) + own[5].nX + 21, y = int(area.top) + own[5].nY + 30;
  // The record's nY stays at the resting place and the raise is added only when drawing. The face
  // is therefore looked for kRaise pixels higher, and in the second large strip.
  EXPECT_EQ(shot.At(x, y - CMJGdiScene::kRaise), FaceColour(CMJGdiScene::kLarge2, scene.GetTileImageIndex(own[5].nCode)));

  // Moving over the same tile plays nothing more; leaving lowers it.
  POINT same = OwnTile(5);
  ++same.x;
  win::InjectMouseMove(same);
  afx_Pump();
  EXPECT_EQ(HoverSounds(), 1);
  // The own hand starts at y 694, so this point is outside it. Lowering the tile plays the click a
  // second time.
  win::InjectMouseMove(POINT{500, 300});
  afx_Pump();
  EXPECT_EQ(scene.GetRaisedTile(kMJViewOwn), -1);
  EXPECT_EQ(HoverSounds(), 2);
  shot = Shot("gdi_lowered.png");
  EXPECT_EQ(shot.At(x, y), FaceColour(CMJGdiScene::kLarge1, scene.GetTileImageIndex(own[5].nCode)));
}

TEST_F(GdiTableTest, RightDragMovesARaisedTileToANewPlace) {
  const std::vector<int32_t> before = OwnCodes();
  const POINT from = OwnTile(2);
  win::InjectMouseMove(from);
  afx_Pump();
  win::InjectMouseButton(win::MouseButton::kRight, true, from);
  afx_Pump();
  // The press only notes which tile is held. bDragging is set by the move that follows, so a press
  // alone moves nothing.
  EXPECT_EQ(scene.Drag().nIndex, 2);
  // Four tiles to the left: the tile's left edge lands in record 7's cell.
  const POINT to{from.x - 4 * 42, from.y};
  win::InjectMouseMove(to);
  afx_Pump();
  EXPECT_TRUE(scene.Drag().bDragging);
  // The dragged tile is drawn over the tile it lies on.
  const Picture moving = Shot("gdi_dragging.png", false);
  const RECT area = scene.GetHandAreaRect(kMJViewOwn);
  // While dragged, the record's nX follows the pointer and the tile stays raised, so its face is
  // found at the new place. before[1] is the code of record 2.
  EXPECT_EQ(moving.At(int(area.left) + own[2].nX + 21, int(area.top) + own[2].nY + 30 - CMJGdiScene::kRaise),
            FaceColour(CMJGdiScene::kLarge2, scene.GetTileImageIndex(before[1])));
  win::InjectMouseButton(win::MouseButton::kRight, false, to);
  afx_Pump();
  std::vector<int32_t> expected = before;  // records 1..13
  const int32_t moved = expected[1];
  expected.erase(expected.begin() + 1);
  // Records count from right to left, so a move to the left raises the index. Code 9 goes from
  // record 2 to record 6, and 13, 17, 21 and 25 each come one record down: 5, 13, 17, 21, 25, 9,
  // 29.
  expected.insert(expected.begin() + 5, moved);
  EXPECT_EQ(OwnCodes(), expected);
  EXPECT_EQ(scene.GetRaisedTile(kMJViewOwn), -1);
  EXPECT_EQ(GetCapture(), nullptr);
  // The first hover after the drop raises nothing.
  win::InjectMouseMove(OwnTile(9));
  afx_Pump();
  EXPECT_EQ(scene.GetRaisedTile(kMJViewOwn), -1);
  Shot("gdi_after_drag.png");
}

TEST_F(GdiTableTest, ALeftClickDuringADragDropsTheTileWhereThePointerIs) {
  const std::vector<int32_t> before = OwnCodes();
  const POINT from = OwnTile(2);
  win::InjectMouseMove(from);
  afx_Pump();
  win::InjectMouseButton(win::MouseButton::kRight, true, from);
  afx_Pump();
  const POINT to{from.x - 2 * 42, from.y};
  win::InjectMouseMove(to);
  afx_Pump();
  // The capture shows that the drag is really running. Without it the left press below would be an
  // ordinary click and prove nothing.
  ASSERT_EQ(GetCapture(), view->m_hWnd);
  win::InjectMouseButton(win::MouseButton::kLeft, true, to);
  afx_Pump();
  EXPECT_EQ(GetCapture(), nullptr);
  EXPECT_FALSE(scene.Drag().bDragging);
  std::vector<int32_t> expected = before;
  const int32_t moved = expected[1];
  expected.erase(expected.begin() + 1);
  // Two cells to the left make record 2 into record 4, giving 5, 13, 17, 9, 21. The left press has
  // already done this, before any button is let go.
  expected.insert(expected.begin() + 3, moved);
  EXPECT_EQ(OwnCodes(), expected);
  // Both releases come after the drop. The right one would normally end a drag, and must not move
  // the tile again.
  win::InjectMouseButton(win::MouseButton::kLeft, false, to);
  win::InjectMouseButton(win::MouseButton::kRight, false, to);
  afx_Pump();
  EXPECT_EQ(OwnCodes(), expected);
}

TEST_F(GdiTableTest, DraggingPastTheLeftEndOfTheRowPutsTheTileLast) {
  const std::vector<int32_t> before = OwnCodes();
  const RECT area = scene.GetHandAreaRect(kMJViewOwn);
  const int x = int(area.left) + own[2].nX + 21, y = int(area.top) + 30;
  // A drag can start only on a raised tile, so this move without a button raises record 2 first.
  // The scene is called directly, with points in the view's own coordinates.
  scene.OnHandMouseMove(0, x, y);
  ASSERT_EQ(scene.OnHandRightButtonDown(CMJGdiScene::kRightButtonHeld, x, y), CMJGdiScene::kCursorMove);
  // Leaving the row by 30 pixels ends the drag by itself: no button is released, and yet nIndex is
  // back at -1. Code 9 ends in record 13, the left end of the row.
  scene.OnHandMouseMove(CMJGdiScene::kRightButtonHeld, int(area.left) - 30, y);
  std::vector<int32_t> expected = before;
  const int32_t moved = expected[1];
  expected.erase(expected.begin() + 1);
  expected.push_back(moved);
  EXPECT_EQ(OwnCodes(), expected);
  EXPECT_EQ(scene.Drag().nIndex, -1);
}

TEST_F(GdiTableTest, ADragOfATileThatIsNotRaisedDoesNotStart) {
  // Raise tile 4, then press the right button over tile 6 without a hover
  // having reached it.
  win::InjectMouseMove(OwnTile(4));
  afx_Pump();
  scene.OnHandRightButtonDown(0, 0, 0);  // nowhere near a tile
  EXPECT_EQ(scene.Drag().nIndex, -1);
  const RECT area = scene.GetHandAreaRect(kMJViewOwn);
  // The point is on tile 6 while tile 4 is the raised one. The arrow cursor is the scene's answer
  // that no drag was begun.
  EXPECT_EQ(scene.OnHandRightButtonDown(0, int(area.left) + own[6].nX + 5, int(area.top) + 20),
            CMJGdiScene::kCursorArrow);
  EXPECT_EQ(scene.Drag().nIndex, -1);
}

TEST_F(GdiTableTest, LeftClickThrowsTheRaisedTileOnlyOnTheOwnTurnWithADrawnTile) {
  // Record 0 is filled as a drawn tile, which a throw needs besides the clock pointing at the own
  // seat. The first click has the tile but not the clock.
  own[0].nCode = 99;
  own[0].bVisible = 1;
  own[0].bStanding = 1;
  const POINT p = OwnTile(3);
  win::InjectMouseMove(p);
  afx_Pump();
  ASSERT_EQ(scene.GetRaisedTile(kMJViewOwn), 3);
  Click(p);
  EXPECT_TRUE(scene.throws.empty());  // the clock points elsewhere
  // The refused click leaves the tile raised, so the next click at the same point can throw it.
  ASSERT_EQ(scene.GetRaisedTile(kMJViewOwn), 3);
  scene.SetPointTo(CMJGdiScene::kOwnClockPosition);
  Click(p);  // the second press within the double-click time counts too
  // The throw carries the record's index and not the tile's code, which would be 13 here.
  EXPECT_EQ(scene.throws, std::vector<int>{3});
}

TEST_F(GdiTableTest, AStartedPlayerNameTurnsYellowInPlace) {
  // Every name starts out white, so any yellow found later comes from MarkStarted alone.
  painter.SetAllStarted(0);
  RECT box{};
  painter.GetSeatNameRect(kMJViewRight, box);
  EXPECT_EQ(Yellow(Shot("gdi_names_white.png"), box), 0);
  painter.MarkStarted(3);  // own chair 0: chair 3 sits to the right
  // Only the seat's box was copied to the window: no full repaint here.
  const Picture shot = Shot("gdi_name_started.png", false);
  EXPECT_GT(Yellow(shot, box), 10);
  RECT own_box{};
  painter.GetSeatNameRect(kMJViewOwn, own_box);
  // The own name stays white, so the change did not spread to a seat that was not marked.
  EXPECT_EQ(Yellow(shot, own_box), 0);
}

TEST_F(GdiTableTest, TheLabelShowsDealerAndStakeOnlyWhileAHandRuns) {
  info.SetWord(11, 2);   // the dealer
  info.SetWord(9, 50);   // silver stake
  info.SetWord(21, 1);   // amounts in silver
  const RECT area = scene.GetLabelAreaRect();
  // Dealer, stake and currency are known already, but word 14 does not yet say that a hand is
  // running, so the label stays empty.
  EXPECT_EQ(Yellow(Shot("gdi_label_idle.png"), area), 0);
  info.SetWord(14, int32_t(CMJGameInfo::kHandRunning));
  scene.UpdateSeatLabels();
  const Picture shot = Shot("gdi_label.png", false);
  // The first line is expected a third of the way down. The two boxes are 18 high and 20 apart, so
  // they do not overlap and each line must be there by itself.
  const int third = int(area.top) + int(area.bottom - area.top) / 3;
  // Two lines, 20 pixels apart, beside the clock.
  EXPECT_GT(Yellow(shot, RECT{area.left, third, area.right, third + 18}), 20);
  EXPECT_GT(Yellow(shot, RECT{area.left, third + 20, area.right, third + 38}), 20);
  EXPECT_EQ(Yellow(shot, scene.GetClockRect()), 0);
}

TEST_F(GdiTableTest, DroppingATileOntoItsOwnPlaceOnlyLowersIt) {
  const std::vector<int32_t> before = OwnCodes();
  const POINT from = OwnTile(4);
  win::InjectMouseMove(from);
  afx_Pump();
  win::InjectMouseButton(win::MouseButton::kRight, true, from);
  afx_Pump();
  // Five pixels are far less than a 42 pixel cell, so the tile is dragged but its place in the row
  // does not change.
  const POINT to{from.x + 5, from.y};
  win::InjectMouseMove(to);
  afx_Pump();
  win::InjectMouseButton(win::MouseButton::kRight, false, to);
  afx_Pump();
  EXPECT_EQ(OwnCodes(), before);
  EXPECT_EQ(scene.GetRaisedTile(kMJViewOwn), -1);
  const RECT area = scene.GetHandAreaRect(kMJViewOwn);
  // That is 378, the place record 4 had before the drag. The drop has to write it back, since nX
  // followed the pointer meanwhile.
  EXPECT_EQ(own[4].nX, 600 - 12 - 5 * 42);  // back in its place
  EXPECT_EQ(area.right - area.left, 600);
}

// The kong choice: the first other copy of the chosen face decides.
class KongChoice : public GdiTableTest {
 protected:
  // Clicks count as a kong choice only in operation state 2, with the clock on the own seat. The
  // base SetUp runs first because it builds the scene and the hand.
  void SetUp() override {
    GdiTableTest::SetUp();
    scene.SetPointTo(CMJGdiScene::kOwnClockPosition);
    scene.SetOperationState(2);
  }
  // Goes to the scene without a mouse move, so no hover has raised the tile. The click alone
  // chooses it, and another click on the same tile lowers it.
  void ClickOwn(int i) {
    const RECT area = scene.GetHandAreaRect(kMJViewOwn);
    scene.OnHandLeftButtonDown(0, int(area.left) + own[i].nX + 21, int(area.top) + 30);
  }
};

TEST_F(KongChoice, ACopyInAPongAddsToItAndAConcealedCopyMakesAConcealedKong) {
  int32_t copies[4];
  scene.GetSameFaceCodes(own[2].nCode, copies);
  int32_t other = kMJNoTile;
  // The list also holds the chosen code itself and may hold kMJNoTile for missing copies; both are
  // passed over, and the last real copy is kept.
  for (int32_t c : copies)
    if (c != own[2].nCode && c != kMJNoTile) other = c;
  ASSERT_NE(other, kMJNoTile);
  // The copy lies in a pong of the own seat.
  MJTileRecord& laid = own[16];  // past the standing row, within the hand
  // Starts from a default record, so that nothing left in record 16 but the code, the visibility
  // and the meld kind affects the choice.
  laid = MJTileRecord{};
  laid.nCode = other;
  laid.bVisible = 1;
  laid.nMeldKind = kMeldPeng;
  ClickOwn(2);
  // The step gets the code of the clicked tile, not that of the copy lying in the pong.
  EXPECT_EQ(scene.added, std::vector<int32_t>{own[2].nCode});
  EXPECT_TRUE(scene.concealed.empty());
  // Lowered again, then the copy stands concealed in the hand.
  ClickOwn(2);
  laid.nMeldKind = kMeldNone;
  ClickOwn(2);
  EXPECT_EQ(scene.concealed, std::vector<int32_t>{own[2].nCode});
}

TEST_F(GdiTableTest, TheChowWaitsForTwoTilesAndTheClaimTimeWhenAnotherMayWin) {
  scene.SetPointTo(CMJGdiScene::kOwnClockPosition);
  // In state 3 clicks gather tiles for a chow. One tile is not enough, so nothing is sent until
  // the second click.
  scene.SetOperationState(3);
  const RECT area = scene.GetHandAreaRect(kMJViewOwn);
  auto click = [&](int i) { scene.OnHandLeftButtonDown(0, int(area.left) + own[i].nX + 21, int(area.top) + 30); };
  click(2);
  EXPECT_TRUE(scene.chows.empty());
  click(3);
  ASSERT_EQ(scene.chows.size(), 1u);
  EXPECT_EQ(scene.chows[0], (std::vector<int32_t>{own[2].nCode, own[3].nCode}));

  // Another player may still win: the clock is cut to what is left.
  scene.chows.clear();
  // Lowers the tiles of the first chow; otherwise they would still count as chosen and the next
  // click would start from them.
  scene.RaiseTile(kMJViewOwn, -1);
  info.SetWord(39, 10);
  scene.Offer(kOfferChi).bOtherMayWin = 1;
  scene.Offer(kOfferChi).nChoiceSeconds = 3;
  scene.SetClockSeconds(10);  // 3 seconds spent before, none since
  click(2);
  click(3);
  EXPECT_TRUE(scene.chows.empty());
  // Word 39 and the clock both stand at 10 and 3 seconds are spent, which leaves 7. The chow is
  // complete but held back until that time has run out.
  EXPECT_EQ(scene.GetClockSeconds(), 7);
}

TEST_F(GdiTableTest, ButtonsReachTheSceneAndTheReadyMessageRestoresARunningHand) {
  CWnd* start = view->GetDlgItem(CMJGameTableView::kStartButton);
  ASSERT_NE(start, nullptr);
  EXPECT_FALSE(start->IsWindowVisible());
  // Ready with no hand running: the start button waits for the player.
  view->SendMessage(WM_GAME_READY, 0, 0);
  EXPECT_EQ(scene.restores, 0);
  ASSERT_TRUE(start->IsWindowVisible());
  RECT r{};
  start->GetWindowRect(&r);
  // This click goes through the window, so it also proves that the visible button takes the mouse.
  // The pong command below is sent straight to the view, whether or not its button is shown.
  Click(POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
  EXPECT_EQ(scene.starts, 1);
  view->SendMessage(WM_COMMAND, CMJGameTableView::kPengButton, 0);
  EXPECT_EQ(scene.pengs, 1);

  // The same message now finds a running hand, so the table is rebuilt instead of waiting for the
  // start button. A player is not offered the button that asks to see a hand.
  info.SetWord(14, int32_t(CMJGameInfo::kHandRunning));
  view->SendMessage(WM_GAME_READY, 0, 0);
  EXPECT_EQ(scene.restores, 1);
  EXPECT_FALSE(view->GetDlgItem(CMJGameTableView::kSeeHandButton)->IsWindowVisible());
}

TEST_F(GdiTableTest, AWatcherAsksToSeeTheHandOnceUntilTheLockEnds) {
  app.watching = 1;
  info.SetWord(14, int32_t(CMJGameInfo::kHandRunning));
  view->SendMessage(WM_GAME_READY, 0, 0);
  EXPECT_EQ(scene.restores, 0);  // a watcher's table is not restored here
  CWnd* ask = view->GetDlgItem(CMJGameTableView::kSeeHandButton);
  ASSERT_TRUE(ask->IsWindowVisible());
  // The watched seat still shows its own tiles: nothing to ask for.
  view->SendMessage(WM_COMMAND, CMJGameTableView::kSeeHandButton, 0);
  EXPECT_TRUE(ask->IsWindowEnabled());
  // With no own tile visible there is something to ask for. This press is accepted and locks the
  // button, where the one before had no effect.
  for (int i = 0; i < kHandRecords; ++i) own[i].bVisible = 0;
  view->SendMessage(WM_COMMAND, CMJGameTableView::kSeeHandButton, 0);
  EXPECT_FALSE(ask->IsWindowEnabled());
  int clicks = 0;
  // The logged value of the button's click, sound number times 100 plus flags. Two presses were
  // sent, and only the accepted one may have sounded.
  const long started_click = long(kSoundClick) * 100 + long(kSoundStartOnly | kSoundFromMemory | kSoundNoDefault);
  for (const Call& c : app.log.calls) clicks += c.what == "Sound" && c.value == started_click;
  EXPECT_EQ(clicks, 1);
  view->SendMessage(WM_TIMER, CMJGameTableView::kSeeHandLockTimer, 0);
  EXPECT_TRUE(ask->IsWindowEnabled());
}

TEST_F(GdiTableTest, FlowersShowInTheirSeatsArea) {
  // The scene's capacity is 0 unless a test sets it, so it is raised before a flower is added.
  scene.flower_capacity = 4;
  scene.AddFlowerTile(kMJViewTop, 20);
  scene.UpdateFlowers(kMJViewTop);
  const Picture shot = Shot("gdi_flower.png", false);
  const RECT area = scene.GetFlowerAreaRect(kMJViewTop);
  const MJTileRecord* f = scene.GetTileRecord(kAreaFlowers, kMJViewTop, 0);
  ASSERT_TRUE(f->bVisible);
  // Flowers use their seat's middle strip; 13 and 18 are half of its 26 by 36 cell.
  EXPECT_EQ(shot.At(int(area.left) + f->nX + 13, int(area.top) + f->nY + 18),
            FaceColour(CMJGdiScene::kMiddle0 + kMJViewTop, scene.GetTileImageIndex(20)));
}

TEST_F(GdiTableTest, TheViewsTimersEndTheLargeIndicatorAndTheWildTilesFlash) {
  // The indicator's wall tile, shown large by a click, goes back on timer 3.
  info.SetWord(33, 40);  // its wall place
  info.SetWord(36, 12);  // its face
  MJTileRecord* wall = scene.GetTileRecord(kAreaWall, 0, 40);
  wall->bVisible = 1;
  wall->nFace = kFaceUp;
  wall->nCode = 12;
  const RECT tile = scene.GetIndicatorTileRect();
  ASSERT_GT(tile.right, tile.left);
  scene.OnHandLeftButtonDown(0, int(tile.left) + 2, int(tile.top) + 2);
  EXPECT_TRUE(scene.IsIndicatorLarge());
  view->SendMessage(WM_TIMER, CMJGdiScene::kIndicatorTimer, 0);
  EXPECT_FALSE(scene.IsIndicatorLarge());
  // A drawn wild tile flashes until timer 4.
  own[0].nCode = 7;
  own[0].bVisible = own[0].bStanding = 1;
  scene.StartOperationTimer();
  EXPECT_EQ(own[0].bNewTile, 1);
  // The timer message is sent by hand, so the end of the flash is tested without waiting for it.
  view->SendMessage(WM_TIMER, CMJGdiScene::kFlashTimer, 0);
  EXPECT_EQ(own[0].bNewTile, 0);
}

// A claim another seat may still win waits for the claim time: the pong
// goes when the clock runs out, not at the click.
TEST_F(GdiTableTest, APongThatAnotherSeatMayBeatWaitsForTheClock) {
  scene.SetHandRunning();
  scene.Offer(kOfferPeng).bOtherMayWin = 1;
  scene.SetClockSeconds(5);
  // The qualified name passes by the counting override and runs the scene's real handler. It takes
  // one second off the clock, 5 to 4, and notes the claim as operation state 1.
  scene.CMJGdiScene::OnPengButton();
  EXPECT_EQ(scene.pong_steps, 0);
  EXPECT_EQ(scene.GetOperationState(), 1);
  EXPECT_EQ(scene.GetClockSeconds(), 4);
  scene.SetClockSeconds(0);
  // The timeout carries out the waiting claim and sets the state back to 0, so a later timeout
  // does not find the same claim again.
  scene.OnClockTimeout();
  EXPECT_EQ(scene.pong_steps, 1);
  EXPECT_EQ(scene.GetOperationState(), 0);
}

TEST_F(GdiTableTest, PassAtTheOwnTurnEndsItAsTheClockWould) {
  scene.SetHandRunning();
  // Record 0 is the tile that the clock would throw for a player who does nothing, so it has to be
  // there before the pass.
  own[0].nCode = 99;
  own[0].bVisible = own[0].bStanding = 1;
  scene.SetPointTo(CMJGdiScene::kOwnClockPosition);
  scene.SetClockSeconds(9);
  view->StartTickTimer();  // the game runs
  scene.OnPassButton();
  EXPECT_EQ(scene.GetClockSeconds(), 0);
  // The pass sets the clock from 9 to 0 at once and throws record 0, the drawn tile.
  EXPECT_EQ(scene.throws, std::vector<int>{0});
}

}  // namespace
}  // namespace mj_test
