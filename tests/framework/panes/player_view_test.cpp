// The player list: rows for the players and then the watchers, in the
// column order the room asks for; the own row drawn bold; values kept up to
// date by user, whatever row a user is in; the person menu's entries; and a
// click, a double click and the menu's commands reaching the chat, the hall
// and the server.
#include "framework/panes/game_player_view.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "framework/game_app.h"
#include "framework/panes/game_chat_view.h"
#include "framework/panes/pane_fixture.h"
#include "framework/uikit/bitmap_btn_dlg.h"
#include "platform/afx/dialog_manager.h"
#include "platform/gdi/screen.h"
#include "platform/afx/common_controls.h"
#include "platform/core/gbk.h"
#include "platform/core/le_bytes.h"
#include "platform/media/sound_fixture.h"
#include "platform/media/sound_resources.h"
#include "platform/win/input.h"

namespace {

using afx_test::Pump;

struct MenuEntry {
  UINT id;
  std::wstring text;
  bool grayed;
};

class CTestPlayerView : public CGamePlayerView {
 public:
  CTestPlayerView() : CGamePlayerView(144) {}
  std::vector<MenuEntry> shown;
  UINT default_item = 0;
  int menus = 0;

 protected:
  void TrackPersonMenu(COwnerDrawMenu& popup, CPoint) override {
    ++menus;
    shown.clear();
    for (UINT i = 0; i < popup.GetMenuItemCount(); ++i) {
      const MenuItemData* item = popup.ItemData(int(i));
      if (!item || (item->flags & MF_SEPARATOR)) continue;
      UINT state = popup.GetMenuState(i, MF_BYPOSITION);
      shown.push_back({popup.GetMenuItemID(int(i)), item->text, (state & MF_GRAYED) != 0});
    }
    default_item = popup.GetDefaultItem();
  }
};

class CTestChat : public CGameChatView {
 public:
  CTestChat() : CGameChatView(147) {}
};

// The frame as the panes see it: its window and its chat pane.
class FakeFrame : public CGameFrameLink {
 public:
  HWND GetSafeHwnd() override { return window; }
  CGameChatPane* GetChatView() override { return chat; }
  CGamePlayerPane* GetPlayerView() override { return nullptr; }
  CGameTableViewLink* GetTableView() override { return nullptr; }
  void SetTableOpen(BOOL) override {}
  HWND window = nullptr;
  CGameChatPane* chat = nullptr;
};

// Stands where the hall's window stands.
class CHallWindow : public CWnd {
 public:
  LRESULT OnShowUser(WPARAM frame, LPARAM user) {
    shown.emplace_back(reinterpret_cast<HWND>(frame), uint32_t(user));
    return 0;
  }
  std::vector<std::pair<HWND, uint32_t>> shown;
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CHallWindow, CWnd)
  ON_MESSAGE(WM_HALL_SHOW_USER, OnShowUser)
END_MESSAGE_MAP()

class PlayerPane : public fw_test::PaneScreen {
 protected:
  void SetUp() override {
    PaneScreen::SetUp();
    ASSERT_TRUE(hall.CreateEx(0, nullptr, "hall", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
    app.hall = hall.m_hWnd;
    frame.window = host.m_hWnd;
    app.frame = &frame;
    PlayerRecord& east = app.state.Player(0);
    east.SetLevelTitle("新手");
    east.SetScore(-5);
    east.SetSilver(1200);
  }
  void TearDown() override {
    hall.DestroyWindow();
    PaneScreen::TearDown();
  }
  void MakeViews() {
    chat = MakePane(new CTestChat, CRect(0, 300, 400, 460));
    frame.chat = chat;
    view = MakePane(new CTestPlayerView, CRect(0, 0, 600, 280));
  }
  // The score's column of a too narrow pane holds the ellipsis alone: no
  // first digit fits beside it in any row's face; the silver stays whole.
  void ExpectTheScoreAsTheEllipsisAloneAndTheSilverWhole() {
    const std::vector<std::string> titles = Titles();
    const int silver = int(std::find(titles.begin(), titles.end(), "银子") - titles.begin());
    const int score = int(std::find(titles.begin(), titles.end(), "积分") - titles.begin());
    ASSERT_LT(silver, score);
    CRect client;
    view->List().GetClientRect(&client);
    int right = 0;
    for (int c = 0; c <= score; ++c) right += view->List().GetColumnWidth(c);
    EXPECT_LE(right, client.right);
    const int room = view->List().GetColumnWidth(score) - 4;  // less the text's inset
    for (int row = 0; row < view->List().GetItemCount(); ++row) {
      const CString figure = view->List().GetItemText(row, score);
      EXPECT_LT(room, TextWidth(row, figure.Left(1)) + TextWidth(row, "...")) << row << ": a first digit would show";
      EXPECT_GE(room, TextWidth(row, "...")) << row << ": the ellipsis is cut";
      EXPECT_GE(view->List().GetColumnWidth(silver) - 4, TextWidth(row, view->List().GetItemText(row, silver)))
          << row << ": the silver is cut";
    }
  }
  // The room `text` takes in the face `row` is drawn in.
  int TextWidth(int row, const CString& text) {
    HDC dc = ::GetDC(view->List().m_hWnd);
    HGDIOBJ old = ::SelectObject(dc, view->RowFont(row));
    SIZE extent{};
    ::GetTextExtentPoint32(dc, text.GetString(), text.GetLength(), &extent);
    ::SelectObject(dc, old);
    ::ReleaseDC(view->List().m_hWnd, dc);
    return int(extent.cx);
  }
  // Row texts as "column:text" for the named columns.
  std::string Row(int row) {
    std::string out;
    CHeaderCtrl* header = view->List().GetHeaderCtrl();
    for (int c = 0; c < header->GetItemCount(); ++c) {
      if (c) out += "|";
      out += view->List().GetItemText(row, c).str();
    }
    return out;
  }
  std::vector<std::string> Titles() {
    std::vector<std::string> out;
    CHeaderCtrl* header = view->List().GetHeaderCtrl();
    for (int c = 0; c < header->GetItemCount(); ++c) {
      char text[32] = {};
      HDITEM item;
      item.mask = HDI_TEXT;
      item.pszText = text;
      item.cchTextMax = sizeof text;
      header->GetItem(c, &item);
      out.emplace_back(text);
    }
    return out;
  }
  std::string ChatInput() {
    CString text;
    chat->InputBox().GetWindowText(text);
    return text.str();
  }
  POINT RowPoint(int row) {
    CRect r;
    view->List().GetItemRect(row, &r, LVIR_BOUNDS);
    POINT p{r.left + 20, (r.top + r.bottom) / 2};
    view->List().ClientToScreen(&p);
    return p;
  }
  void RightClick(POINT at) {
    win::InjectMouseMove(at);
    win::InjectMouseButton(win::MouseButton::kRight, true, at);
    win::InjectMouseButton(win::MouseButton::kRight, false, at);
    Pump();
  }

  CHallWindow hall;
  FakeFrame frame;
  CTestChat* chat = nullptr;
  CTestPlayerView* view = nullptr;
};

TEST_F(PlayerPane, ReadyListsPlayersThenWatchersAndSkipsEmptySlots) {
  MakeViews();
  view->SendMessage(WM_GAME_READY);
  std::vector<std::string> titles{"用户名", "昵称", "级别", "积分", "银子", "旁观对象"};
  EXPECT_EQ(Titles(), titles);
  ASSERT_EQ(view->List().GetItemCount(), 4);
  EXPECT_EQ(Row(0), "east||新手|-5|1200|");
  EXPECT_EQ(Row(1), "南风|小南||0|0|");
  EXPECT_EQ(Row(2), "self|||0|0|");
  EXPECT_EQ(Row(3), "看客|||0|0|南风");
  const uint32_t ids[] = {501, 502, app.user, 601};
  for (int row = 0; row < 4; ++row) EXPECT_EQ(view->List().GetItemData(row), ids[row]);
  EXPECT_EQ(HIMAGELIST(view->List().SendMessage(LVM_GETIMAGELIST, LVSIL_SMALL)), app.big_portraits.m_hImageList);

  app.state.Room().bytes()[16] = 0x4;  // silver before level; a second ready rebuilds everything
  app.small_screen = 1;
  view->SendMessage(WM_GAME_READY);
  std::vector<std::string> silver_first{"用户名", "昵称", "银子", "级别", "积分", "旁观对象"};
  EXPECT_EQ(Titles(), silver_first);
  EXPECT_EQ(view->List().GetItemCount(), 4);
  EXPECT_EQ(Row(0), "east||1200|新手|-5|");
  EXPECT_EQ(HIMAGELIST(view->List().SendMessage(LVM_GETIMAGELIST, LVSIL_SMALL)), app.small_portraits.m_hImageList);
}

TEST_F(PlayerPane, TheOwnRowIsBoldInEveryColumnAndNoOtherRow) {
  // Two rows with the same texts: only the own one may carry more ink.
  for (int chair : {0, 2}) {
    PlayerRecord& r = app.state.Player(chair);
    r.SetName("WWWW");
    r.SetNickname("MM");
    r.SetLevelTitle("HHHH");
    r.SetScore(8888);
    r.SetSilver(8888);
  }
  app.state.Player(1).Clear();
  app.state.Watcher(0).Clear();
  MakeViews();
  view->SendMessage(WM_GAME_READY);
  view->List().UpdateWindow();
  SavePng("player_list.png");
  auto surface = win::TopLevelSurface(host.m_hWnd);
  auto ink = [&](int row, int column) {
    CRect r;
    view->List().GetItemRect(row, &r, LVIR_BOUNDS);
    int left = 0;
    for (int c = 0; c < column; ++c) left += view->List().GetColumnWidth(c);
    CRect cell(r.left + left, r.top, r.left + left + view->List().GetColumnWidth(column), r.bottom);
    view->List().ClientToScreen(&cell);
    int n = 0;
    for (int y = cell.top; y < cell.bottom; ++y) {
      for (int x = cell.left; x < cell.right; ++x) n += (surface->Row(y)[x] & 0xFF) < 128;
    }
    return n;
  };
  ASSERT_EQ(view->List().GetItemData(1), app.user);
  for (int column = 0; column < 5; ++column) {
    EXPECT_GT(ink(1, column), ink(0, column) + 5) << column;
  }
}

// However narrow the column of panes (800x600 leaves it 145 pixels), a
// figure is never cut to its first digits: the nicknames give way first,
// then the titles of the figures, then the names, which keep at least the
// room of their own title, so that a name of a few characters still reads;
// then the level goes whole, and where even that leaves no room, the score
// shows as the ellipsis alone. The score stays whole wherever the column
// has the room (1024x768 leaves it 224 pixels).
TEST_F(PlayerPane, FiguresStayWholeInViewOrShowTheEllipsisAloneAndNamesKeepTheirTitlesRoom) {
  for (int chair = 0; chair < 3; ++chair) {
    PlayerRecord& r = app.state.Player(chair);
    r.SetName("a-long-player-name");
    r.SetNickname("nick");
    r.SetLevelTitle("临时工");
    r.SetSilver(1504400);
    r.SetScore(1500);
  }
  app.state.Room().bytes()[16] = 0x4;  // silver before level, as the hall's rooms have it
  app.small_screen = 1;                 // the small portraits of 800x600
  for (const int pane_width : {600, 240, 222, 145}) {
    SCOPED_TRACE(pane_width);
    chat = MakePane(new CTestChat, CRect(0, 300, 400, 460));
    frame.chat = chat;
    view = MakePane(new CTestPlayerView, CRect(0, 0, pane_width, 280));
    view->SendMessage(WM_GAME_READY);
    CRect client;
    view->List().GetClientRect(&client);
    HDC dc = ::GetDC(view->List().m_hWnd);
    auto width_of = [&](const CString& text) {
      HGDIOBJ old = ::SelectObject(dc, view->RowFont(0));
      SIZE extent{};
      ::GetTextExtentPoint32(dc, text.GetString(), text.GetLength(), &extent);
      ::SelectObject(dc, old);
      return int(extent.cx);
    };
    const std::vector<std::string> titles = Titles();
    int right = 0;
    for (int c = 0; c < int(titles.size()); ++c) {
      const int width = view->List().GetColumnWidth(c);
      right += width;
      if (titles[size_t(c)] == "用户名") {
        EXPECT_GT(width, width_of("用户名")) << "the names keep the room of their title";
      }
      const std::string& title = titles[size_t(c)];
      const int text = width_of(view->List().GetItemText(0, c));
      if (title == "银子" || (title == "积分" && pane_width >= 220)) {
        EXPECT_GT(width, text) << title << " is cut";
      } else if (title == "积分") {
        EXPECT_TRUE(width > text || width <= width_of("...") + 4) << "a score cut to its first digits: " << width;
      } else if (title == "级别") {
        EXPECT_TRUE(width == 0 || width > text) << "a cut level: " << width;
      } else {
        continue;
      }
      EXPECT_LE(right, client.right) << title << " ends past the list's visible width";
    }
    ::ReleaseDC(view->List().m_hWnd, dc);
    if (pane_width == 600) {
      EXPECT_GT(view->List().GetColumnWidth(0), width_of("a-long-player-name")) << "a wide pane leaves the names whole";
    }
    view->DestroyWindow();
    chat->DestroyWindow();
  }
}

// The list of 800x600 with no watcher: the names, silver and scores the
// table gives its players stand whole in the pane's 145 pixels; the level
// goes to make their room.
TEST_F(PlayerPane, At800x600TheScoresStandWholeAndTheLevelGivesWay) {
  const struct {
    const char* name;
    int32_t silver, score;
    const char* level;
  } players[] = {{"self", 12800, 1450, "贫农"}, {"玩家2", 9600, 408, "长工"}, {"玩家3", 15300, -230, "中农"},
                 {"玩家4", 8200, 7512, "佃户"}};
  for (int chair = 0; chair < 4; ++chair) {
    PlayerRecord& r = app.state.Player(chair);
    if (r.UserId() == 0) r.SetUserId(uint32_t(700 + chair));
    r.SetName(players[chair].name);
    r.SetNickname("");
    r.SetLevelTitle(players[chair].level);
    r.SetSilver(players[chair].silver);
    r.SetScore(players[chair].score);
  }
  for (int slot = 0; slot < TableState::kWatcherSlots; ++slot) app.state.Watcher(slot).Clear();
  app.state.Room().bytes()[16] = 0x4;
  app.small_screen = 1;  // the program's small portraits stand in front of the names
  constexpr int kPortrait = CGameApp::kSmallPortraitSize;
  ASSERT_TRUE(app.small_portraits.Create(kPortrait, kPortrait, CGameApp::kPortraitListFlags, 4, 4));
  chat = MakePane(new CTestChat, CRect(0, 300, 400, 460));
  frame.chat = chat;
  view = MakePane(new CTestPlayerView, CRect(0, 0, 145, 122));
  view->SendMessage(WM_GAME_READY);
  ASSERT_EQ(view->List().GetItemCount(), 4);
  CRect client;
  view->List().GetClientRect(&client);
  const std::vector<std::string> titles = Titles();
  int right = 0;
  for (int c = 0; c < int(titles.size()); ++c) {
    const int width = view->List().GetColumnWidth(c);
    right += width;
    const std::string& title = titles[size_t(c)];
    if (title == "级别") {
      EXPECT_EQ(width, 0) << "the level keeps room the score needs";
    }
    if (title != "用户名" && title != "银子" && title != "积分") continue;
    EXPECT_LE(right, client.right) << title << " ends past the list's visible width";
    for (int row = 0; row < 4; ++row) {
      const CString text = view->List().GetItemText(row, c);
      CRect bounds, label;
      view->List().GetItemRect(row, &bounds, LVIR_BOUNDS);
      view->List().GetItemRect(row, &label, LVIR_LABEL);
      const int room = width - 4 - (c == 0 ? label.left - bounds.left : 0);  // the text's inset; the portrait
      EXPECT_LE(TextWidth(row, text), room) << title << " " << text.str() << " is cut";
    }
  }
}

// Figures of many digits in the 800x600 pane: no room is left for the
// score even with the level gone, so its column holds the ellipsis alone
// (no digit fits beside it in any row's face), never a shorter number, and
// the silver stays whole; the room the level leaves beyond the need, which
// short names cannot take, does not widen the score to show first digits.
TEST_F(PlayerPane, AScoreWithNoRoomShowsTheEllipsisAloneNeverItsFirstDigits) {
  app.state.Room().bytes()[16] = 0x4;
  const struct {
    const char* name;
    int32_t silver;
  } cases[] = {{"a-long-player-name", 150440000}, {"ab", 1504400}};
  for (const auto& one : cases) {
    SCOPED_TRACE(one.name);
    for (int chair = 0; chair < 3; ++chair) {
      PlayerRecord& r = app.state.Player(chair);
      r.SetName(one.name);
      r.SetLevelTitle("临时工");
      r.SetSilver(one.silver);
      r.SetScore(-2147483647);
    }
    MakeViews();
    view->MoveWindow(0, 0, 145, 280);
    view->SendMessage(WM_GAME_READY);
    ExpectTheScoreAsTheEllipsisAloneAndTheSilverWhole();
    view->DestroyWindow();
    chat->DestroyWindow();
  }
}

TEST_F(PlayerPane, RemovingAUserDropsTheRowAndAlwaysZeroesTheRecord) {
  MakeViews();
  view->SendMessage(WM_GAME_READY);
  view->RemoveUser(app.state.Watcher(0));
  EXPECT_EQ(view->List().GetItemCount(), 3);
  EXPECT_EQ(view->List().FindItemByData(601), -1);
  EXPECT_EQ(app.state.Watcher(0).UserId(), 0u);
  PlayerRecord stranger;
  stranger.SetUserId(777);
  stranger.SetName("路人");
  view->RemoveUser(stranger);
  EXPECT_EQ(view->List().GetItemCount(), 3);
  EXPECT_EQ(stranger.UserId(), 0u);
  EXPECT_TRUE(stranger.Name().IsEmpty());
  view->AddWatcher(app.state.Watcher(1));  // an empty slot adds nothing
  EXPECT_EQ(view->List().GetItemCount(), 3);
}

TEST_F(PlayerPane, NewValuesLandInTheUsersOwnRowsWhenAChairIsEmpty) {
  app.state.Player(0).Clear();  // rows now start at chair 1
  MakeViews();
  view->SendMessage(WM_GAME_READY);
  ASSERT_EQ(view->List().GetItemData(0), 502u);
  // The sink has stored the values; entry 0 names chair 2's user, entry 1 chair 1's.
  app.state.Player(1).SetSilver(333);
  app.state.Player(2).SetSilver(444);
  std::vector<uint8_t> body(20 + 2 * 52 + 52, 0);
  StoreLe32(body.data(), 3);  // one entry more than the body holds
  StoreLe32(body.data() + 20, app.user);
  StoreLe32(body.data() + 72, 502);
  body.resize(20 + 2 * 52);
  view->UpdateUserData(body);
  EXPECT_EQ(Row(0), "南风|小南||0|333|");
  EXPECT_EQ(Row(1), "self|||0|444|");
}

TEST_F(PlayerPane, AHandResultGivesEachChairItsLevelScoreAndSilver) {
  MakeViews();
  view->SendMessage(WM_GAME_READY);
  std::vector<uint8_t> result(416 + 16 * 3, 0);
  auto word = [&](size_t w, uint32_t v) { StoreLe32(result.data() + 4 * w, v); };
  word(2, 3);
  for (uint32_t i = 0; i < 3; ++i) {
    word(72 + i, 100 * (i + 1));
    word(40 + i, 5);
    word(80 + i, 1000);
    word(48 + i, uint32_t(-10));
    word(96 + i, 7 + i);
  }
  memcpy(result.data() + 416 + 16, "高手", 4);
  view->UpdateResults(result);
  EXPECT_EQ(Row(0), "east|||105|990|");
  EXPECT_EQ(Row(1), "南风|小南|高手|205|990|");
  EXPECT_EQ(app.state.Player(2).SilverExtra(), 9u);

  word(2, 8);  // more chairs than the record holds: only whole ones count
  word(72, 1);
  view->UpdateResults(result);
  EXPECT_EQ(Row(0), "east|||6|990|");
  view->UpdateResults(std::span<const uint8_t>(result.data(), 8));  // too short for a count
  EXPECT_EQ(Row(0), "east|||6|990|");
}

TEST_F(PlayerPane, ThePersonMenuNamesTheUserAndOffersACallToOtherPlayersOnly) {
  MakeViews();
  view->SendMessage(WM_GAME_READY);
  view->List().SetItemText(1, 2, "中级");
  RightClick(RowPoint(1));
  ASSERT_EQ(view->menus, 1);
  EXPECT_EQ(view->GetContextRow(), 1);
  EXPECT_EQ(view->GetContextUser(), 502u);
  std::vector<UINT> order;
  for (const MenuEntry& e : view->shown) order.push_back(e.id);
  EXPECT_EQ(order, (std::vector<UINT>{1900, 1901, 1902, 1903, 1904, 1906, 1905}));
  EXPECT_EQ(view->shown[0].text, L"南风[小南]");
  EXPECT_EQ(view->shown[2].text, L"级别：中级");
  EXPECT_EQ(view->shown[3].text, L"积分：0分");
  EXPECT_EQ(view->shown[4].text, L"银子：0两");
  EXPECT_FALSE(view->shown[6].grayed);
  EXPECT_EQ(view->default_item, 1901u);

  for (int row : {2, 3}) {  // the own row, a watcher's row
    RightClick(RowPoint(row));
    EXPECT_TRUE(view->shown.back().grayed) << row;
  }
  app.state.Room().bytes()[16] = 0x4;
  RightClick(RowPoint(0));
  order.clear();
  for (const MenuEntry& e : view->shown) order.push_back(e.id);
  EXPECT_EQ(order, (std::vector<UINT>{1900, 1901, 1904, 1902, 1903, 1906, 1905}));
  EXPECT_EQ(view->shown[2].text, L"银子：1200两");

  int before = view->menus;
  RightClick(RowPoint(6));  // below the last row: no menu
  EXPECT_EQ(view->menus, before);
  view->List().ClearSelection();
  view->List().SetItemState(3, LVIS_SELECTED, LVIS_SELECTED);
  view->SendMessage(WM_CONTEXTMENU, WPARAM(view->List().m_hWnd), MAKELPARAM(0xFFFF, 0xFFFF));  // the keyboard's
  EXPECT_EQ(view->GetContextUser(), 601u);
}

TEST_F(PlayerPane, ClicksAndCommandsReachTheChatTheHallAndTheServer) {
  MakeViews();
  view->SendMessage(WM_GAME_READY);
  afx_test::ClickAt(RowPoint(1));
  Pump();
  EXPECT_EQ(ChatInput(), "南风,");
  afx_test::ClickAt(RowPoint(0), true);
  Pump();
  ASSERT_EQ(hall.shown.size(), 1u);
  EXPECT_EQ(hall.shown[0], std::make_pair(host.m_hWnd, uint32_t(501)));

  RightClick(RowPoint(1));
  view->SendMessage(WM_COMMAND, CGamePlayerView::kCmdAddress);
  EXPECT_EQ(ChatInput(), "南风[小南],");
  view->SendMessage(WM_COMMAND, CGamePlayerView::kCmdDetail);
  Pump();
  ASSERT_EQ(hall.shown.size(), 2u);
  EXPECT_EQ(hall.shown[1].second, 502u);
  view->SendMessage(WM_COMMAND, CGamePlayerView::kCmdCall);
  EXPECT_EQ(channel.calls, std::vector<uint32_t>{502});
  CString text;
  chat->ChatText().GetWindowText(text);
  EXPECT_NE(text.str().find(" self呼叫 南风[小南]"), std::string::npos);

  view->RemoveUser(app.state.Player(1));  // gone: the menu's commands do nothing more
  view->SendMessage(WM_COMMAND, CGamePlayerView::kCmdAddress);
  view->SendMessage(WM_COMMAND, CGamePlayerView::kCmdDetail);
  Pump();
  EXPECT_EQ(ChatInput(), "南风[小南],");
  EXPECT_EQ(hall.shown.size(), 2u);
}

// The popup's sounds never end by themselves here: a popup that waited for
// one would stop its own message loop, and the watchdog's rescue shows it.
class SoundsThatNeverEnd {
 public:
  SoundsThatNeverEnd() {
    media::SetAudioBackend(backend);
    media::SetResourceFinder([this](HMODULE, LPCSTR name, LPCSTR) -> std::optional<std::span<const uint8_t>> {
      auto found = waves_.find(reinterpret_cast<uintptr_t>(name));
      if (found == waves_.end()) return std::nullopt;
      return std::span<const uint8_t>(found->second);
    });
    watchdog_ = std::thread([this] {
      std::unique_lock<std::mutex> lock(mutex_);
      if (!done_cv_.wait_for(lock, std::chrono::seconds(20), [this] { return done_; })) {
        rescued = true;
        backend->FinishAll();
      }
    });
  }
  ~SoundsThatNeverEnd() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      done_ = true;
    }
    done_cv_.notify_all();
    watchdog_.join();
    PlaySound(nullptr, nullptr, SND_PURGE);
    media::SetResourceFinder(nullptr);
    media::SetAudioBackend(nullptr);
  }
  // The clip the sound resource `id` holds.
  std::vector<uint8_t> Started(size_t i) const {
    auto starts = backend->Starts();
    return i < starts.size() ? starts[i].bytes : std::vector<uint8_t>{};
  }

  std::shared_ptr<media::RecordingBackend> backend = std::make_shared<media::RecordingBackend>(false);
  std::atomic<bool> rescued{false};
  const std::vector<uint8_t>& Wave(UINT id) const { return waves_.at(id); }

 private:
  std::map<uintptr_t, std::vector<uint8_t>> waves_ = {{CGamePlayerView::kSeeHandSound, Tone(280, 500)},
                                                       {CBitmapBtnDlg::kAnswerSound, Tone(280, 700)}};
  std::mutex mutex_;
  std::condition_variable done_cv_;
  bool done_ = false;
  std::thread watchdog_;
};

// Runs the thread's messages until `done` holds, at most `ms`.
template <class Done>
bool PumpUntil(Done done, DWORD ms = 5000) {
  const DWORD end = GetTickCount() + ms;
  while (!done()) {
    if (int32_t(GetTickCount() - end) > 0) return false;
    MSG msg;
    if (::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessage(&msg);
    else ::Sleep(1);
  }
  return true;
}

TEST_F(PlayerPane, ASeeHandRequestRisesAtTheMainWindowsBottomRightWhileItsSoundsPlay) {
  MakeViews();
  SoundsThatNeverEnd sounds;
  RECT screen_work{};
  ::SystemParametersInfo(SPI_GETWORKAREA, 0, &screen_work, 0);
  gdi::SetWorkArea(RECT{0, 0, 1024, 740});
  view->ShowSeeHandRequest(601);
  ASSERT_FALSE(sounds.rescued) << "the request waited for its sound";
  EXPECT_TRUE(app.sounds.empty()) << "not the game's effects, which Silence quiets";
  ASSERT_EQ(sounds.Started(0), sounds.Wave(CGamePlayerView::kSeeHandSound));
  auto* popup = dynamic_cast<CBitmapBtnDlg*>(CWnd::FromHandlePermanent(::FindWindow(kDialogClass, nullptr)));
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(popup->GetRequester(), 601u);
  CString name;
  popup->GetDlgItemText(CBitmapBtnDlg::kNameId, name);
  EXPECT_EQ(name, "看客");  // the popup asks the application through the pane
  // The popup rises on its timer while the request's sound still plays.
  ASSERT_TRUE(PumpUntil([&] { return popup->Current().Height() >= 160 / 2; }));
  EXPECT_EQ(sounds.backend->Playing().size(), 1u);
  CRect at = popup->Current();
  EXPECT_EQ(at.left, 640 - 160 - 10);  // the main window's right edge, less the popup and a margin
  EXPECT_EQ(at.Width(), 160);
  EXPECT_EQ(at.bottom, 480 - 10);  // above the main window's bottom, not the work area's
  EXPECT_EQ(::GetForegroundWindow(), host.m_hWnd) << "the window in front stays in front";

  // The answer's sound starts once the first has ended, and the popup sinks
  // and goes while it plays.
  sounds.backend->FinishAll();
  const HWND popup_window = popup->m_hWnd;
  popup->SendMessage(WM_COMMAND, MAKEWPARAM(CBitmapBtnDlg::kAgreeId, STN_CLICKED),
                     reinterpret_cast<LPARAM>(::GetDlgItem(popup_window, CBitmapBtnDlg::kAgreeId)));
  ASSERT_FALSE(sounds.rescued) << "the answer waited for its sound";
  EXPECT_EQ(sounds.Started(1), sounds.Wave(CBitmapBtnDlg::kAnswerSound));
  EXPECT_TRUE(PumpUntil([&] { return !::IsWindow(popup_window); }));
  EXPECT_EQ(sounds.backend->Playing().size(), 1u);
  gdi::SetWorkArea(screen_work);
}

}  // namespace

namespace {

// However many asks come, one popup stands: a watcher's flood adds nothing
// to his popup or his place in the line, other askers wait their turn in
// the order they asked, no more of them than a table has watchers, and
// one who left asks nothing. Each popup that goes brings up the next, and
// what still stands or waits goes with the pane.
TEST_F(PlayerPane, SeeHandAsksStandOneAtATimeInABoundedLine) {
  MakeViews();
  // Each popup starts its sound; one that still plays would keep the next
  // from being heard, so each ask comes in silence.
  SoundsThatNeverEnd sounds;
  auto ask = [&](uint32_t watcher) {
    sounds.backend->FinishAll();
    view->ShowSeeHandRequest(watcher);
  };
  auto popups = [] {
    std::vector<HWND> up;
    for (HWND w = ::GetTopWindow(nullptr); w; w = ::GetWindow(w, GW_HWNDNEXT))
      if (dynamic_cast<CBitmapBtnDlg*>(CWnd::FromHandlePermanent(w))) up.push_back(w);
    return up;
  };
  for (int n = 0; n < 100; ++n) ask(601);
  ask(602);
  ask(601);
  // A hostile server names askers nobody knows, more than a table holds.
  for (uint32_t stranger = 10000; stranger < 10000 + 3 * CGamePlayerView::kMaxWaitingAsks; ++stranger) ask(stranger);
  ask(602);
  EXPECT_EQ(sounds.backend->Starts().size(), 1u) << "one popup, one sound";
  ASSERT_EQ(popups().size(), 1u);
  EXPECT_EQ(view->SeeHandAsker(), 601u);
  const std::deque<uint32_t>& waiting = view->WaitingSeeHandAsks();
  ASSERT_EQ(waiting.size(), CGamePlayerView::kMaxWaitingAsks);
  EXPECT_EQ(waiting.front(), 602u);
  EXPECT_EQ(std::count(waiting.begin(), waiting.end(), 602u), 1);
  EXPECT_EQ(std::count(waiting.begin(), waiting.end(), 601u), 0);

  // The first popup goes unanswered: 602's comes up. A stranger who left
  // is passed over.
  view->RemoveUser(app.state.Watcher(1));  // an empty slot: changes nothing
  PlayerRecord gone;
  gone.SetUserId(10000);
  gone.SetName("路人");
  view->RemoveUser(gone);
  ::DestroyWindow(popups().front());
  ASSERT_TRUE(PumpUntil([&] { return view->SeeHandAsker() == 602u; }));
  EXPECT_EQ(popups().size(), 1u);
  EXPECT_EQ(sounds.backend->Starts().size(), 2u);
  ::DestroyWindow(popups().front());
  ASSERT_TRUE(PumpUntil([&] { return view->SeeHandAsker() == 10001u; }));

  view->DestroyWindow();
  view = nullptr;
  EXPECT_TRUE(popups().empty()) << "a popup outlived its pane";
}

}  // namespace
