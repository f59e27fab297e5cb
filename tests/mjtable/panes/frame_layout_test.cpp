// The main window's layout: the table pane on the left at the game info's
// pane width, the right column's operation pane, advert pane and player
// list at their computed heights and the chat taking the rest, at three
// screen sizes, where the list shows every name, silver and level of the
// stand-in table whole; the skinned frame stays topmost; the ready message
// reaches every pane; the hall's player detail is handed on whole or not at
// all.
#include <gtest/gtest.h>

#include "framework/panes/advert_view.h"
#include "framework/skin_library.h"
#include "messaging/hall_messages.h"
#include "peers/stand_in_roster.h"
#include "platform/core/gbk.h"
#include "tests/mjtable/panes/frame_fixture.h"

namespace mj_test {
namespace {

// The room the skinned splitter keeps between two rows.
constexpr int CSkinSplitterGap() { return 5; }

struct LayoutCase {
  SIZE screen;
  int table_mode;
  int table_width;  // 14/18 of the screen, 10 less on a small screen
  int row_height;   // 72 on a small screen with the column table, else 36
  int advert_height;  // a sixth of the screen height
  int list_height;    // 32 per player and 72, or 16 per player and 56 when small
  const char* shot;
};

const LayoutCase kLayouts[] = {
    {{1024, 768}, 1, 796, 36, 128, 200, "frame_1024x768.png"},
    {{1280, 1024}, 1, 995, 36, 170, 200, "frame_1280x1024.png"},
    {{800, 600}, 2, 612, 72, 100, 120, "frame_800x600.png"},
};

class FrameLayout : public FrameScreen, public ::testing::WithParamInterface<LayoutCase> {};

bool Dark(Rgb c) { return c.r + c.g + c.b < 3 * 24; }
bool White(Rgb c) { return c.r > 240 && c.g > 240 && c.b > 240; }

TEST_P(FrameLayout, PanesTakeTheSizesTheGameInfoComputes) {
  const LayoutCase& c = GetParam();
  info.SetTableMode(c.table_mode);
  Open(c.screen);
  CWnd* table = frame->GetTablePane();
  ASSERT_NE(table, nullptr);
  auto* operate = frame->GetOperateView();
  auto* advert = frame->GetAdvertView();
  auto* players = frame->GetMJPlayerView();
  auto* chat = frame->GetMJChatView();
  ASSERT_TRUE(operate && advert && players && chat);

  // The splitters' own sizes.
  int now = 0, min = 0;
  frame->OuterSplitter().GetColumnInfo(0, now, min);
  EXPECT_EQ(now, c.table_width);
  const int heights[] = {c.row_height, c.advert_height, c.list_height};
  for (int row = 0; row < 3; ++row) {
    frame->RightColumn().GetRowInfo(row, now, min);
    EXPECT_EQ(now, heights[row]) << "row " << row;
  }

  // The panes: each one's border lies a pixel outside its place.
  const RECT t = PaneRect(table), o = PaneRect(operate), a = PaneRect(advert), p = PaneRect(players),
             h = PaneRect(chat);
  EXPECT_EQ(t.right - t.left, c.table_width + 2);
  EXPECT_EQ(o.bottom - o.top, c.row_height + 2);
  EXPECT_EQ(a.bottom - a.top, c.advert_height + 2);
  EXPECT_EQ(p.bottom - p.top, c.list_height + 2);
  // One column on the right, the rows stacked with the bars between them.
  for (const RECT* r : {&a, &p, &h}) {
    EXPECT_EQ(r->left, o.left);
    EXPECT_EQ(r->right, o.right);
  }
  EXPECT_LT(o.bottom, a.top + 2 + CSkinSplitterGap());
  EXPECT_GT(o.left, t.right - 2);
  // The chat takes the rest, down to the frame's bottom edge.
  CRect client;
  frame->GetClientRect(&client);
  EXPECT_GE(h.bottom, client.bottom - 2);
  EXPECT_GT(h.bottom - h.top, 0);
  EXPECT_EQ(t.bottom, h.bottom);

  // The table entered: the engine draws the table, the right column its panes.
  frame->SendMessage(WM_GAME_READY);
  ASSERT_TRUE(PumpMessagesUntil([&] { return scene.IsScreenReady() && scene.frames_drawn > 2; }, 5000));
  Shot shot;
  ASSERT_TRUE(shot.Load(Save(c.shot)));
  const RECT inner_table{t.left + 40, t.top + 40, t.right - 40, t.bottom - 40};
  EXPECT_LT(shot.Share(inner_table, Dark), 0.5) << "the table is drawn";
  const RECT chat_text{h.left + 4, h.top + 4, h.right - 30, h.top + (h.bottom - h.top) / 2};
  EXPECT_GT(shot.Share(chat_text, White), 0.5) << "the chat text stands on white";
}

// The table ./run shows, the own player and one watcher with it: on every
// screen each row's name, silver and level reads whole in the list's visible
// width, the own row in its bold face. The titles of silver and level may
// shorten.
TEST_P(FrameLayout, TheListShowsEveryNameSilverAndLevelWhole) {
  const LayoutCase& c = GetParam();
  info.SetTableMode(c.table_mode);
  app.chair = 0;
  TableState& table = app.state;
  for (int chair = 0; chair < standin::kRosterChairs; ++chair) {
    const standin::RosterSeat& seat = standin::kRoster[size_t(chair)];
    PlayerRecord& p = table.Player(chair);
    p.SetName(seat.name);
    p.SetSilver(seat.silver);
    p.SetScore(seat.score);
    p.SetLevelTitle(standin::LevelTitle(standin::LevelOf(seat.score)).c_str());
  }
  PlayerRecord& watcher = table.Watcher(0);
  watcher.SetUserId(2001);
  watcher.SetName("watcher");
  watcher.SetChair(0);
  watcher.SetWatching(1);
  watcher.SetSilver(standin::kWatcherSilver);
  watcher.SetScore(standin::kWatcherScore);
  watcher.SetLevelTitle(standin::LevelTitle(standin::LevelOf(standin::kWatcherScore)).c_str());
  Open(c.screen);
  frame->SendMessage(WM_GAME_READY);
  CMJGamePlayerView* players = frame->GetMJPlayerView();
  ASSERT_NE(players, nullptr);
  CSortListCtrl& list = players->List();
  ASSERT_EQ(list.GetItemCount(), 5);
  EXPECT_LE(list.GetItemCount(), list.GetCountPerPage()) << "the table and its watcher need no scrolling";

  // The list writes a cell's text 2 pixels in from each side of its cell.
  constexpr int kTextInsets = 4;
  CRect client;
  list.GetClientRect(&client);
  HDC dc = ::GetDC(list.m_hWnd);
  auto width_of = [&](const CString& text, HGDIOBJ font) {
    HGDIOBJ old = ::SelectObject(dc, font);
    SIZE size{};
    ::GetTextExtentPoint32(dc, text.GetString(), text.GetLength(), &size);
    ::SelectObject(dc, old);
    return int(size.cx);
  };
  for (const char* title : {CGamePlayerView::kColName, CGamePlayerView::kColSilver, CGamePlayerView::kColLevel}) {
    const int column = list.FindColumn(title);
    ASSERT_GE(column, 0) << title;
    int left = 0;
    for (int c = 0; c < column; ++c) left += list.GetColumnWidth(c);
    for (int row = 0; row < list.GetItemCount(); ++row) {
      CRect label;
      list.GetItemRect(row, &label, LVIR_LABEL);
      const int start = column == 0 ? label.left : left, end = left + list.GetColumnWidth(column);
      const CString text = list.GetItemText(row, column);
      EXPECT_LE(width_of(text, players->RowFont(row)) + kTextInsets, end - start)
          << GbkToUtf8(text.str()) << " is cut in column " << column;
      EXPECT_LE(end, client.right) << GbkToUtf8(text.str()) << " runs past the list's visible width";
    }
  }
  ::ReleaseDC(list.m_hWnd, dc);
}

INSTANTIATE_TEST_SUITE_P(Screens, FrameLayout, ::testing::ValuesIn(kLayouts));

class FrameWindow : public FrameScreen {};

TEST_F(FrameWindow, StaysOnTopWithItsDialogBar) {
  OpenTest();
  EXPECT_NE(GetWindowLong(frame->m_hWnd, GWL_EXSTYLE) & LONG(WS_EX_TOPMOST), 0);
  ASSERT_NE(frame->GetDialogBar()->GetSafeHwnd(), nullptr);
  EXPECT_NE(::GetDlgItem(frame->GetDialogBar()->m_hWnd, 1046), nullptr);
}

// Under a skin the dialog bar across the top is drawn in the skin's bar
// colours, its one button lying flat on it: no grey strip, no square.
TEST_F(FrameWindow, TheDialogBarWearsTheSkinAndItsButtonLiesFlatOnIt) {
  CSkinLibrary& library = CSkinLibrary::Instance();
  library.LoadSkin((std::string(MJ_ASSET_DIR) + "/skins/skin1/skin.ini").c_str(), 1);
  OpenTest();
  const CSkinLibrary::BarColours skin = library.GetBarColours();
  CWnd* bar = frame->GetDialogBar();
  const RECT b = PaneRect(bar);
  CRect button;
  ::GetWindowRect(::GetDlgItem(bar->m_hWnd, 1046), &button);
  frame->ScreenToClient(&button);
  Shot shot;
  ASSERT_TRUE(shot.Load(Save("dialog_bar.png")));
  library.UnloadSkin();
  ASSERT_GT(b.bottom - b.top, 2);
  ASSERT_GT(button.Width(), 0);
  const auto rgb = [](COLORREF c) { return Rgb{GetRValue(c), GetGValue(c), GetBValue(c)}; };
  const auto same = [](Rgb a, Rgb c) { return a.r == c.r && a.g == c.g && a.b == c.b; };
  // Each row of the bar is one colour from end to end, the button's part too.
  for (int y = b.top; y < b.bottom; ++y) {
    const Rgb want = y == b.top ? rgb(skin.light) : y == b.bottom - 1 ? rgb(skin.border) : rgb(skin.ground);
    int off = 0;
    for (int x = b.left; x < b.right; ++x) off += !same(shot.At(x, y), want);
    EXPECT_EQ(off, 0) << "row " << y << " of the bar at " << b.left << "," << b.top << "-" << b.right << ","
                      << b.bottom << "; the button at " << button.left << "," << button.top;
  }
  EXPECT_FALSE(same(rgb(skin.ground), Rgb{212, 208, 200}));
}

TEST_F(FrameWindow, ReadyReachesEveryPane) {
  OpenTest();
  frame->SendMessage(WM_GAME_READY);
  EXPECT_FALSE(Chat()->lines.empty());
  EXPECT_GT(Players()->List().GetItemCount(), 0);
  EXPECT_TRUE(TableView()->IsStarted());
  EXPECT_EQ(app.notice_downloads, 1);
}

TEST_F(FrameWindow, ThePlayerDetailIsHandedOnWholeOrNotAtAll) {
  OpenTest();
  PlayerRecord record;
  record.SetUserId(4242);
  record.SetName("东风");
  // From the hall, enciphered, as the framework's frame takes it.
  frame->OnHallMessage(hall_link::kHallPlayerDetail, hall_link::EncipherHallPayload(record.bytes()));
  ASSERT_EQ(app.details.size(), 1u);
  EXPECT_EQ(app.details[0], 4242u);

  // A record cut short, or none, is dropped.
  std::vector<uint8_t> shorter(record.bytes().begin(), record.bytes().begin() + 200);
  frame->OnHallMessage(hall_link::kHallPlayerDetail, hall_link::EncipherHallPayload(shorter));
  frame->SendMessage(WM_SHOW_PLAYER_DETAIL, 0, LPARAM(PlayerRecord::kSize));
  frame->SendMessage(WM_SHOW_PLAYER_DETAIL, reinterpret_cast<WPARAM>(record.bytes().data()), -1);
  frame->SendMessage(WM_SHOW_PLAYER_DETAIL, reinterpret_cast<WPARAM>(record.bytes().data()),
                     LPARAM(PlayerRecord::kSize - 1));
  EXPECT_EQ(app.details.size(), 1u);
}

}  // namespace
}  // namespace mj_test
