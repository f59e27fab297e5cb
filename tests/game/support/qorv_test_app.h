// The game's application with the launch fields of a seated player, the
// table's players named, its boxes answered by the test and its exit
// votes recorded instead of shown; its ini file lives in a test folder.
#pragma once

#include <array>
#include <span>
#include <string>
#include <vector>

#include "game/app/qorv_app.h"
#include "platform/core/le_bytes.h"
#include "support/temp_folder.h"

namespace qorv_test {

// Keeps the exit requests and the votes' answers instead of sending them.
class KeepingConnection : public CQorvConnection {
 public:
  BOOL SendExitRequest(std::string_view reason) override {
    requests.emplace_back(reason);
    return TRUE;
  }
  BOOL SendExitAnswer(uint32_t requester, int agree) override {
    answers.push_back({requester, agree});
    return TRUE;
  }
  struct Answer {
    uint32_t requester;
    int agree;
  };
  std::vector<Answer> answers;
  std::vector<std::string> requests;
};

class QorvTestApp : public CQorvApp {
 public:
  QorvTestApp() {
    for (int c = 0; c < 4; ++c) {
      PlayerRecord& r = GetTableState().Player(c);
      r.SetUserId(1000 + uint32_t(c));
      r.SetName(("p" + std::to_string(c)).c_str());
      r.SetChair(c);
    }
  }

  uint32_t GetMyUserId() override { return 1000 + uint32_t(chair); }
  uint32_t GetRoomId() override { return 7; }
  uint32_t GetTableNo() override { return 3; }
  int32_t GetMyChair() override { return chair; }
  int IsWatching() override { return 0; }
  CString GetExeDir() override { return CString((folder.path() + "/").c_str()); }
  void CloseConnection() override { ++closes; }
  void ShowWaitText(const char*) override {}
  void PostCloseToMainWindow() override { ++posted_closes; }
  void BringMainWindowToFront() override {}
  int CountdownMessageBox(const CString& text, const char*, const char*, int seconds, int style) override {
    boxes.push_back({text.str(), seconds, style});
    return box_answer;
  }
  HWND ShowExitVote(CWnd*, uint32_t requester, std::span<const char, 64> reason) override {
    votes.push_back({requester, std::string(reason.data(), reason.size())});
    return nullptr;
  }
  CQorvConnection* GetQorvConnection() override { return &keeping; }
  CMJSceneLink* GetGameScene() override { return scene ? scene : CQorvApp::GetGameScene(); }

  // The own chair's exit requests, where the game keeps them.
  void SetExitRequests(int count) {
    if (chair < 0 || chair > 3) return;
    StoreLe32(Info().SnapshotStorage().data() + CQorvGameInfo::kExitCounts + 4 * size_t(chair), uint32_t(count));
  }

  struct Box {
    std::string text;
    int seconds;
    int style;
  };
  struct Vote {
    uint32_t requester;
    std::string reason;  // all 64 bytes
  };
  TempFolder folder;
  int32_t chair = 2;
  int box_answer = IDOK;
  int closes = 0;
  int posted_closes = 0;
  std::vector<Box> boxes;
  std::vector<Vote> votes;
  KeepingConnection keeping;
  // Another scene the application hands out; its own when null.
  CMJSceneLink* scene = nullptr;
};

}  // namespace qorv_test
