// Doubles for the mahjong layer's tests: an application with launch fields
// and a seated table, a scene and panes that record every call in order
// (with a copy of each body), and a frame with a table view.
#pragma once

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "framework/frame_link.h"
#include "mjtable/mj_game_app.h"
#include "mjtable/scene_link.h"

namespace mj_test {

// Notifications from the code under test end up in one list of Call entries, kept by the scene
// double that the application double owns as its log. The panes and the table view hold a
// reference to that same scene and append through its Add, so one list shows the order of calls
// across all of them. Queries leave no entry; many answer from public fields read at the moment of
// the call, so a test can change a field halfway and the next query sees it.
struct Call {
  std::string what;
  std::vector<uint8_t> body;  // copied: the caller's buffer is gone after the call
  // The call's numeric argument, or 0 when it has none; some calls pack two numbers into it.
  long value = 0;
};

class RecordingScene : public CMJSceneLink {
 public:
  void OnNewHandData() override { Add("OnNewHandData"); }
  void OnHandResult(std::span<const uint8_t> b) override { Add("OnHandResult", b); }
  void OnTileThrown(std::span<const uint8_t> b) override { Add("OnTileThrown", b); }
  void OnTileDrawn(std::span<const uint8_t> b) override { Add("OnTileDrawn", b); }
  void OnSeeHandAnswer(std::span<const uint8_t> b) override { Add("OnSeeHandAnswer", b); }
  void OnTilesDealt(std::span<const uint8_t> b) override { Add("OnTilesDealt", b); }
  void OnActionTimeout(std::span<const uint8_t> b) override { Add("OnActionTimeout", b); }
  void OnPengClaimed(std::span<const uint8_t> b) override { Add("OnPengClaimed", b); }
  void OnPengMeld(std::span<const uint8_t> b) override { Add("OnPengMeld", b); }
  void OnChiClaimed(std::span<const uint8_t> b) override { Add("OnChiClaimed", b); }
  void OnChiMeld(std::span<const uint8_t> b) override { Add("OnChiMeld", b); }
  void OnGangClaimed(std::span<const uint8_t> b) override { Add("OnGangClaimed", b); }
  // Different message ids can lead to this one call, so the id is kept as the value to tell them
  // apart.
  void OnGangMeld(DWORD id, std::span<const uint8_t> b) override { Add("OnGangMeld", b, long(id)); }
  void OnFlowerReplaced(std::span<const uint8_t> b) override { Add("OnFlowerReplaced", b); }
  void OnPlayerLeftOrBack(std::span<const uint8_t> b) override { Add("OnPlayerLeftOrBack", b); }
  void RecordMove(DWORD id, std::span<const uint8_t> r) override { Add("RecordMove", r, long(id)); }
  void ResetTable() override { Add("ResetTable"); }
  void RebuildTable() override { Add("RebuildTable"); }
  void RedrawPart(int area) override { Add("RedrawPart", {}, area); }
  void UpdatePlayerTexts(int view) override { Add("UpdatePlayerTexts", {}, view); }
  // The checked at() throws for a view outside 0 to 3; a negative view turns into a huge index and
  // throws too.
  RECT GetHandAreaRect(int view) override { return hand_areas.at(size_t(view)); }
  UINT GetTableViewType() override { return kTableViewEngine; }
  void SetPlayerCount(int n) override { Add("SetPlayerCount", {}, n); }
  void SetSeatCount(int n) override { Add("SetSeatCount", {}, n); }
  void SetTableMode(int n) override { Add("SetTableMode", {}, n); }

  // Calls without a body leave an empty vector, and repeated calls are kept as separate entries.
  void Add(const char* what, std::span<const uint8_t> body = {}, long value = 0) {
    calls.push_back({what, std::vector<uint8_t>(body.begin(), body.end()), value});
  }
  // Drops bodies and values, so a test can compare a whole sequence of calls with a plain list of
  // strings.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const Call& c : calls) names.push_back(c.what);
    return names;
  }

  // Nothing here empties the list; a test that cares only about later calls clears it first.
  std::vector<Call> calls;
  std::array<RECT, 4> hand_areas{};
};

// Writes into the scene's list instead of one of its own, so the scene must outlive it.
class RecordingPanes : public CMJPanesLink {
 public:
  explicit RecordingPanes(RecordingScene& log) : log_(log) {}
  void ShowRoundHeader() override { log_.Add("ShowRoundHeader"); }
  void ShowHandResultText(std::span<const uint8_t> b) override { log_.Add("ShowHandResultText", b); }
  void ShowPlayerStarted(std::span<const uint8_t> b) override { log_.Add("ShowPlayerStarted", b); }
  void ShowSeeHandAnswer(std::span<const uint8_t> b) override { log_.Add("ShowSeeHandAnswer", b); }
  void UpdateResults(std::span<const uint8_t> b) override { log_.Add("UpdateResults", b); }
  void ShowPlayerCard(uint32_t user) override { log_.Add("ShowPlayerCard", {}, long(user)); }
  void StartTickTimer() override { log_.Add("StartTickTimer"); }
  void StopTickTimer() override { log_.Add("StopTickTimer"); }
  void RestartTickTimer() override { log_.Add("RestartTickTimer"); }
  void EnterTable() override { log_.Add("EnterTable"); }
  void RepaintTable() override { log_.Add("RepaintTable"); }

 private:
  RecordingScene& log_;
};

class FakeTableView : public CGameTableViewLink {
 public:
  explicit FakeTableView(RecordingScene& log) : log_(log) {}
  void OnGameOver() override { log_.Add("OnGameOver"); }
  // Read afresh on each call, so a test can change the running timer's id through tick_id.
  UINT_PTR GetTickTimerId() override { return tick_id; }
  UINT_PTR tick_id = 10000;  // the clock's timer of a running game

 private:
  RecordingScene& log_;
};

class FakeFrame : public CGameFrameLink {
 public:
  explicit FakeFrame(RecordingScene& log) : view_(log) {}
  // A made-up handle that only has to be non-null; no window stands behind it.
  HWND GetSafeHwnd() override { return reinterpret_cast<HWND>(0x1234); }
  CGameChatPane* GetChatView() override { return nullptr; }
  CGamePlayerPane* GetPlayerView() override { return nullptr; }
  CGameTableViewLink* GetTableView() override { return &view_; }
  // The same object as GetTableView gives, with its concrete type, so that a test can reach
  // tick_id.
  FakeTableView& View() { return view_; }
  void SetTableOpen(BOOL) override {}

 private:
  FakeTableView view_;
};

class FakeMJApp : public CMJGameApp {
 public:
  // Seats a player in each of the four chairs with an id and name derived from the chair: chair 2
  // gets user 1002, named "p2". GetMyUserId uses the same sum, so the own id matches the own
  // chair's record, also after a test moves chair within 0 to 3.
  FakeMJApp() : CMJGameApp("Qorv", 21394, 1, 0) {
    for (int c = 0; c < 4; ++c) {
      PlayerRecord& r = state.Player(c);
      r.SetUserId(1000 + uint32_t(c));
      r.SetName(("p" + std::to_string(c)).c_str());
      r.SetChair(c);
    }
  }

  uint32_t GetGameId() override { return 36; }
  uint32_t GetMyUserId() override { return 1000 + uint32_t(chair); }
  uint32_t GetRoomId() override { return room; }
  uint32_t GetTableNo() override { return table; }
  int32_t GetMyChair() override { return chair; }
  int IsWatching() override { return 0; }
  HWND GetHallWnd() override { return nullptr; }
  int GetVersionMajor() override { return 1; }
  int GetVersionMinor() override { return 0; }
  int IsQuickCatch() override { return 0; }
  void SetRejoined(int) override {}
  // A view of the member itself, not a copy: what the caller writes through it shows in
  // start_record.
  std::span<uint8_t> GetStartRecord() override { return start_record; }
  TableState& GetTableState() override { return state; }
  // The parameter is a reference to an array, so sizeof gives the full kMachineIdBytes and not a
  // pointer's size.
  void GetPlatformUniqueID(char (&id)[kMachineIdBytes]) override { memcpy(id, machine, sizeof id); }
  void CloseConnection() override { log.Add("CloseConnection"); }
  void ShowWaitText(const char*) override {}
  int CountdownMessageBox(const CString& text, const char* ok, const char* cancel, int seconds,
                          int style) override {
    // Packs both numbers into one value: 10 seconds with style 1 gives 10001. They can be split
    // again only while style stays within 0 to 999.
    log.Add("Countdown", {}, seconds * 1000 + style);
    box_texts.push_back(text.str() + "|" + ok + "|" + cancel);
    return 2;  // the cancel button
  }
  // has_frame governs the panes as well, so clearing it takes away both at once.
  CGameFrameLink* GetMainFrame() override { return has_frame ? &frame : nullptr; }

  // Without a scene the log still records what the panes and the application itself report.
  CMJSceneLink* GetGameScene() override { return with_scene ? &log : nullptr; }
  CMJPanesLink* GetPanes() override { return has_frame ? &panes : nullptr; }
  CMJGameInfo* GetGameInfo() override { return info; }
  CMJSeatPainter* GetPlayerTable() override { return painter; }
  CMJConnection* GetConnection() override { return connection; }
  CGameChannel* GetChannel() override { return channel; }
  BOOL IsRejectingSeeHand() override { return rejecting_see_hand; }
  int IsSilent() override { return silent; }
  // Id 305 with flags 1 is recorded as 30501; flags of 100 or more would run into the id's digits.
  void PlaySoundResourceId(UINT id, DWORD flags) override { log.Add("Sound", {}, long(id) * 100 + long(flags)); }
  SIZE GetScreenSize() override { return screen; }
  int IsSmallScreen() const override { return screen.cx <= kSmallScreenWidth; }
  CString GetExeDir() override { return CString("C:\\game\\"); }
  // Assignment replaces whatever the caller's lists held before.
  void ListSoundFolders(std::vector<std::string>& l0, std::vector<std::string>& l1) override {
    l0 = sound_sets0;
    l1 = sound_sets1;
  }
  void NotifyHall() override { log.Add("NotifyHall"); }
  // The list of calls gets only the name; the text goes to box_texts.
  void ShowMessageBox(const char* text) override {
    log.Add("MessageBox");
    box_texts.push_back(text);
  }
  void DestroyMainWindow() override { log.Add("DestroyMainWindow"); }
  void PostCloseToMainWindow() override { log.Add("PostClose"); }
  void BringMainWindowToFront() override { log.Add("ToFront"); }
  // Records the wait without sleeping, so tests don't spend the time.
  void PauseMs(DWORD ms) override { log.Add("Pause", {}, long(ms)); }
  CGameNotifySink* GetNotifySink() override { return sink; }

  // The framework's start-up: no platform to start, the command line and
  // the message boxes are the test's.
  void StartPlatform() override {}
  CString GetCommandLineText() override { return CString(command_line); }
  // Answers No at once and leaves its text in box_texts, with no entry in the log.
  int StartupMessageBox(const char* text, UINT) override {
    box_texts.push_back(text);
    return IDNO;
  }

  std::string command_line;
  int32_t chair = 2;
  uint32_t room = 7, table = 12;
  TableState state;
  std::array<uint8_t, 196> start_record{};
  // The text is 31 characters and a terminating zero, so kMachineIdBytes must be at least 32 for
  // this to compile.
  char machine[kMachineIdBytes] = "0123456789abcdef0123456789abcde";
  // Declared before panes and frame, which keep references to it: members are built in this order
  // and destroyed in reverse, so the log outlasts both.
  RecordingScene log;
  RecordingPanes panes{log};
  FakeFrame frame{log};
  bool has_frame = true;
  bool with_scene = true;
  BOOL rejecting_see_hand = FALSE;
  int silent = 0;
  SIZE screen{1024, 768};
  std::vector<std::string> sound_sets0, sound_sets1;
  std::vector<std::string> box_texts;
  CMJGameInfo* info = nullptr;
  CMJSeatPainter* painter = nullptr;
  CMJConnection* connection = nullptr;
  CGameChannel* channel = nullptr;
  CGameNotifySink* sink = nullptr;
};

// Reads four bytes, lowest first, from byte offset at, which is not a word number: word 21 starts
// at 84. Bytes 24 01 00 00 in hex give 292, and four FF bytes give -1. Each byte is widened to
// unsigned before its shift, since a high byte shifted by 24 would not fit a signed int. The
// caller must make sure that at + 4 lies within the span, as nothing checks it.
inline int32_t Le32(std::span<const uint8_t> b, size_t at) {
  return int32_t(uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 |
                 uint32_t(b[at + 3]) << 24);
}

}  // namespace mj_test
