// The test client's main frame: the framework's frame with the table,
// advert, player list and chat panes laid out in a right-hand column. When
// the table is entered it saves a picture of itself to $MJ_E2E_SHOT and
// says so on standard output.
// The advert pane's page layout comes before the socket layer's names.
#include "framework/panes/advert_view.h"
#include "support/framework_test_client.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "framework/game_app.h"
#include "framework/game_frame.h"
#include "framework/panes/game_chat_view.h"
#include "framework/panes/game_player_view.h"
#include "framework/panes/game_table_view.h"
#include "platform/display/display.h"

namespace {


// Posted by the frame to itself, so that the picture is taken in a later turn of the message loop.
constexpr UINT WM_TAKE_SHOT = WM_APP + 40;
constexpr int kColumnWidth = 260;
constexpr int kAdvertHeight = 160;
constexpr int kPlayersHeight = 200;
constexpr UINT kTableTemplate = 140;
constexpr UINT kPlayersTemplate = 144;
constexpr UINT kChatTemplate = 147;

// Creation makes the panes, each WM_SIZE lays them out, and WM_GAME_READY passes the news to them
// and then asks for the picture.
class ClientFrame : public CGameFrameWnd {
 public:
  CGameTableViewLink* GetTableView() override { return table_; }
  CGameChatPane* GetChatView() override { return chat_; }
  CGamePlayerPane* GetPlayerView() override { return players_; }

 protected:
  BOOL OnCreateClient(LPCREATESTRUCT, CCreateContext*) override {
    // All four panes are tried before the result is checked; a single null makes the creation of
    // the frame fail.
    table_ = Make(new CGameTableView(kTableTemplate), 101);
    advert_ = Make(new CAdvertView, 102);
    players_ = Make(new CGamePlayerView(kPlayersTemplate), 103);
    chat_ = Make(new CGameChatView(kChatTemplate), 104);
    return table_ && advert_ && players_ && chat_;
  }
  LRESULT WindowProc(UINT message, WPARAM wp, LPARAM lp) override {
    switch (message) {
      case WM_SIZE: {
        // The framework handles the new size first, then the panes are fitted to the resulting
        // client area.
        LRESULT r = CGameFrameWnd::WindowProc(message, wp, lp);
        Layout();
        return r;
      }
      case WM_GAME_READY: {
        // These are sent, not posted, so the three panes have finished their own handling before
        // the picture is requested.
        chat_->SendMessage(WM_GAME_READY, 0, 0);
        players_->SendMessage(WM_GAME_READY, 0, 0);
        table_->SendMessage(WM_GAME_READY, 0, 0);
        CString url = GetGameApp()->GetAdvertUrl();
        // The posted message is handled after `url` is gone, so the address travels in a heap copy
        // with room for its ending zero. A successful post hands the copy to the advert pane; if
        // the post fails, it is freed here.
        char* copy = new char[size_t(url.GetLength()) + 1];
        memcpy(copy, url.GetString(), size_t(url.GetLength()) + 1);
        if (!advert_->PostMessage(WM_GAME_READY, reinterpret_cast<WPARAM>(copy), 0)) delete[] copy;
        PostMessage(WM_TAKE_SHOT, 0, 0);
        return 0;
      }
      case WM_TAKE_SHOT: TakeShot(); return 0;
      default: return CGameFrameWnd::WindowProc(message, wp, lp);
    }
  }

 private:
  // Creates a pane as a visible child and returns null on failure. The 10 by 10 size is a
  // placeholder until Layout() runs.
  template <class Pane>
  Pane* Make(Pane* pane, UINT id) {
    if (!pane->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), this, id)) return nullptr;
    pane->OnInitialUpdate();
    return pane;
  }
  void Layout() {
    // A size message can come before the panes exist. `chat_` is the last one assigned, so it is
    // the one tested.
    if (!chat_) return;
    CRect client;
    GetClientRect(&client);
    // In a client area of 1024 by 700 the table gets 764 by 700, and the chat starts at height 360
    // with 340 left for it.
    int left = client.Width() - kColumnWidth;
    table_->MoveWindow(0, 0, left, client.Height());
    advert_->MoveWindow(left, 0, kColumnWidth, kAdvertHeight);
    players_->MoveWindow(left, kAdvertHeight, kColumnWidth, kPlayersHeight);
    chat_->MoveWindow(left, kAdvertHeight + kPlayersHeight, kColumnWidth,
                      client.Height() - kAdvertHeight - kPlayersHeight);
  }
  void TakeShot() {
    // Everything posted before (the advert's page) is handled first.
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
    ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    const char* path = std::getenv("MJ_E2E_SHOT");
    // Without the variable `path` is null, nothing is written and the line below reports "not
    // saved".
    bool saved = path && display::SavePng(m_hWnd, path);
    CRect client;
    GetClientRect(&client);
    std::printf("client: entered the table, picture %s %dx%d\n", saved ? "saved" : "not saved", client.Width(),
                client.Height());
    // Output to a pipe is buffered, so without the flush a waiting reader might not see the line
    // until the program ends.
    std::fflush(stdout);
  }

  CGameTableView* table_ = nullptr;
  CAdvertView* advert_ = nullptr;
  CGamePlayerView* players_ = nullptr;
  CGameChatView* chat_ = nullptr;
};

}  // namespace

// The frame has no window yet; the caller creates it with LoadFrame, which leads to
// OnCreateClient.
CGameFrameWnd* MakeClientFrame() { return new ClientFrame; }
