// A headless main window for one pane: the program's dialog templates, an
// application double with a room, a table and people at it, and a channel
// double that keeps what the panes send.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "framework/game_channel.h"
#include "framework/panes/pane_app.h"
#include "framework/panes/pane_messages.h"
#include "framework/support/pane_app_double.h"
#include "platform/afx/afx_fixture.h"
#include "platform/display/display.h"
#include "platform/gdi/paint.h"
#include "support/shot_path.h"
#include "support/source_tree.h"

namespace fw_test {

// Keeps chat lines and calls instead of sending them.
class KeepingChannel : public CGameChannel {
 public:
  KeepingChannel() : CGameChannel(kGameChannelKey, kGameChannelKeyBits, kGameChannelCipher, 0) {}
  BOOL SendChat(const char* text) override {
    chats.emplace_back(text);
    return TRUE;
  }
  BOOL SendCall(uint32_t user) override {
    calls.push_back(user);
    return TRUE;
  }
  std::vector<std::string> chats;
  std::vector<uint32_t> calls;
};

inline void SetRecordText(uint8_t* at, size_t width, const char* text) {
  table_records_detail::WriteText(at, width, text);
}

class PaneScreen : public afx_test::Screen {
 protected:
  static constexpr size_t kAreaNameAt = 20;
  static constexpr size_t kRoomNameAt = 212;

  void SetUp() override {
    Screen::SetUp();
    std::filesystem::path res = ResourceFolder();
    ASSERT_TRUE(afx::LoadResourceFolder(res.string()));
    ASSERT_TRUE(host.CreateEx(0, nullptr, "frame", WS_POPUP | WS_VISIBLE, 0, 0, 640, 480, nullptr, nullptr));
    app.channel = &channel;
    TableState& t = app.state;
    SetRecordText(t.Room().bytes().data() + kAreaNameAt, 64, "东区");
    SetRecordText(t.Room().bytes().data() + kRoomNameAt, 68, "新手房");
    app.Seat(1, 502, "南风").SetNickname("小南");
    Watcher(0, 601, "看客", 1);
  }
  void TearDown() override {
    host.DestroyWindow();
    Screen::TearDown();
  }
  PlayerRecord& Watcher(int slot, uint32_t id, const char* name, int32_t chair) {
    PlayerRecord& r = app.state.Watcher(slot);
    r.SetUserId(id);
    r.SetName(name);
    r.SetChair(chair);
    r.SetWatching(1);
    return r;
  }
  // Makes the pane in the host at `rect` and runs its initial update.
  template <class Pane>
  Pane* MakePane(Pane* pane, const RECT& rect) {
    EXPECT_TRUE(pane->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, rect, &host, AFX_IDW_PANE_FIRST));
    pane->OnInitialUpdate();
    afx_test::Pump();
    return pane;
  }
  void SavePng(const char* name) { display::SavePng(host.m_hWnd, ShotPath(shots, name)); }

  PaneTestApp app;
  KeepingChannel channel;
  CWnd host;
  TempFolder shots;
};

}  // namespace fw_test
