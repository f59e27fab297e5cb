// Server notifications of any length and content through the notification
// sink: the first byte picks the code, the rest is the body.
#include <cstddef>
#include <cstdint>
#include <span>

#include "framework/notify_sink.h"
#include "messaging/ozl_log.h"

namespace {

// One object plays all four interfaces, and the getters hand out this same object, so what the
// sink looks up through the frame comes back here. The span handlers read the last byte, so a span
// that reaches past its storage is touched where it goes wrong, and the size test keeps back() off
// an empty one.
struct Panes : CGameChatPane, CGamePlayerPane, CGameTableViewLink, CGameFrameLink {
  void ShowChat(std::span<const uint8_t> r) override { sum += r.size() ? r.back() : 0; }
  void ShowCall(std::span<const uint8_t> r) override { sum += r.size() ? r.back() : 0; }
  void ShowWatcherLeave(const PlayerRecord& r) override { sum += r.UserId(); }
  void UpdateUserData(std::span<const uint8_t> b) override { sum += b.size() ? b.back() : 0; }
  void RemoveUser(PlayerRecord& r) override { r.Clear(); }
  void OnGameOver() override {}
  HWND GetSafeHwnd() override { return nullptr; }
  CGameChatPane* GetChatView() override { return this; }
  CGamePlayerPane* GetPlayerView() override { return this; }
  CGameTableViewLink* GetTableView() override { return this; }
  void SetTableOpen(BOOL) override {}
  size_t sum = 0;
};

class App : public CGameAppServices {
 public:
  App() {
    // Seats 0 to 3 get user ids 1 to 4 and the first watcher gets 5, so the id 1 from GetMyUserId
    // is the player in chair 0, as GetMyChair says.
    for (int i = 0; i < 4; ++i) state.Player(i).SetUserId(uint32_t(i + 1));
    state.Watcher(0).SetUserId(5);
  }
  uint32_t GetGameId() override { return 1; }
  uint32_t GetMyUserId() override { return 1; }
  uint32_t GetRoomId() override { return 1; }
  uint32_t GetTableNo() override { return 1; }
  int32_t GetMyChair() override { return 0; }
  int IsWatching() override { return 0; }
  HWND GetHallWnd() override { return nullptr; }
  int GetVersionMajor() override { return 2; }
  int GetVersionMinor() override { return 1; }
  int IsQuickCatch() override { return 0; }
  void SetRejoined(int) override {}
  std::span<uint8_t> GetStartRecord() override { return start; }
  TableState& GetTableState() override { return state; }
  void GetPlatformUniqueID(char (&id)[kMachineIdBytes]) override { id[0] = 0; }
  void PlaySoundEffect(UINT, DWORD) override {}
  void CloseConnection() override {}
  void ShowWaitText(const char*) override {}
  int CountdownMessageBox(const CString&, const char*, const char*, int, int) override { return 0; }
  CGameFrameLink* GetMainFrame() override { return &panes; }

  Panes panes;
  TableState state;
  uint8_t start[196] = {};
};

// The selector byte is taken modulo these ten entries: 0 and 10 both pick 211030, and 9 picks the
// code 0.
const DWORD kCodes[] = {211030, 211000, 201210, 201200, 211025, 211020, 211110, 211130, 211132, 0};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = (OzlLogInit(nullptr, OZL_LOG_CRLF), true);
  (void)quiet;
  // Without a first byte there is no code to pick, and size - 1 below would wrap.
  if (size == 0) return 0;
  // App and sink are built anew for each input, so users changed by one notification cannot affect
  // the next and a failing input repeats by itself.
  App app;
  CGameNotifySink sink;
  sink.SetApp(&app);
  sink.Dispatch(kCodes[data[0] % std::size(kCodes)], std::span<const uint8_t>(data + 1, size - 1));
  return 0;
}
