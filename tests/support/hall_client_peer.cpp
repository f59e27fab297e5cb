// A stand-in client for the hall tests: started by the hall with a launch
// record, it speaks the client's side of the hall messages through the
// platform's windows, as the real client does (see hall_client_peer.h).
#include <cstdio>
#include <string>

#include "messaging/hall_messages.h"
#include "messaging/hall_records.h"
#include "messaging/launch_record.h"
#include "platform/win/cross_process.h"
#include "platform/win/win.h"
#include "support/hall_client_peer.h"

namespace {

using namespace hall_link;

constexpr UINT_PTR kHallAliveTimer = 1;
constexpr int32_t kDefaultPort = 21394;

// The window procedure is a plain function, so what it needs is kept in globals. main() fills the
// launch record and the hall's window before the frame exists.
LaunchRecord g_launch;
HWND g_hall = nullptr;
// Stays kLeft for an ordinary close; the timer changes it when the hall's window has vanished.
int g_exit_code = hall_client_peer::kLeft;

// Reports who sat where, taken from the launch record. The call waits for the hall's answer, which
// keeps the local record alive while it is read, and gives up after 5000 ms so that a hanging hall
// cannot block the close.
void SendStatus(HWND frame) {
  HallStatusRecord status;
  status.SetWindow(uint32_t(reinterpret_cast<uintptr_t>(frame)));
  status.SetUserId(uint32_t(g_launch.userId));
  status.SetTableNo(g_launch.tableNo);
  status.SetChair(g_launch.chair);
  status.SetWatching(uint32_t(g_launch.watching));
  status.SetGameId(g_launch.gameId);
  COPYDATASTRUCT copy{status.Kind(), DWORD(HallStatusRecord::kSize), const_cast<uint8_t*>(status.bytes().data())};
  SendMessageTimeout(g_hall, WM_COPYDATA, WPARAM(frame), LPARAM(&copy), SMTO_NORMAL, 5000, nullptr);
}

// Accepts the table, with 1, only if it agrees with the launch record; each mismatch answers 0.
LRESULT TableInformation(HWND frame, std::span<const uint8_t> payload) {
  std::string error;
  auto view = ParseTableInfo(payload, &error);
  if (!view) {
    std::fprintf(stderr, "hall client: %s\n", error.c_str());
    return 0;
  }
  // Records lie back to back, so record 2 starts at 2 * kPlayerRecordSize. Returns the first one
  // with the launched user's id.
  const auto own_at = [&](std::span<const uint8_t> records, uint32_t count) -> std::optional<PlayerFields> {
    for (uint32_t i = 0; i < count; ++i) {
      auto p = PlayerFields::Parse(records.subspan(i * kPlayerRecordSize));
      if (p && p->userId == uint32_t(g_launch.userId)) return p;
    }
    return std::nullopt;
  };
  // Players must be listed in chair order: record 2 has to carry chair 2, or the whole table is
  // refused.
  for (uint32_t i = 0; i < view->playerCount; ++i)
    if (PlayerFields::Parse(view->Player(i))->chair != int32_t(i)) return 0;
  auto own = own_at(view->players, view->playerCount);
  // Someone who only watches is not among the players, so the watchers are searched next.
  if (!own) own = own_at(view->watchers, view->watcherCount);
  if (!own || own->chair != g_launch.chair || own->watching != uint32_t(g_launch.watching)) return 0;
  // Posted because the hall is still waiting for this message's answer; the player count goes
  // along for it to check.
  PostMessage(g_hall, WM_HALL_RELAY, WPARAM(frame), LPARAM(view->playerCount));
  return 1;
}

// The return value is the hall's answer to its WM_COPYDATA: a user id or 1 on success, 0 for an
// unknown kind or a record that does not parse or match.
LRESULT HallMessage(HWND frame, const COPYDATASTRUCT& copy) {
  const auto* bytes = static_cast<const uint8_t*>(copy.lpData);
  const std::span<const uint8_t> received(bytes, copy.cbData);
  if (!IsEncipheredKind(uint32_t(copy.dwData))) return 0;
  // This must outlive the parsing below, since the table is read through spans over these bytes.
  const std::vector<uint8_t> plain = DecipherHallPayload(received);
  switch (copy.dwData) {
    case kHallTableInfo:
      return TableInformation(frame, plain);
    case kHallWatcherJoined: {
      auto watcher = PlayerFields::Parse(plain);
      if (!watcher) return 0;
      PostMessage(g_hall, WM_HALL_SHOW_USER, WPARAM(frame), LPARAM(watcher->userId));
      return LRESULT(watcher->userId);
    }
    case kHallPlayerDetail: {
      auto detail = PlayerFields::Parse(plain);
      return detail ? LRESULT(detail->userId) : 0;
    }
    case kHallPlayerLeft: {
      auto left = PlayerLeftRecord::Parse(plain);
      if (!left || left->tableNo != g_launch.tableNo || left->hallWindow != uint32_t(g_launch.hallWindow)) return 0;
      // Posting lets the 1 reach the hall first; the close then sends the status back in a turn of
      // its own.
      PostMessage(frame, WM_CLOSE, 0, 0);  // the game is over
      return 1;
    }
  }
  return 0;
}

LRESULT CALLBACK FrameProc(HWND frame, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_COPYDATA:
      return HallMessage(frame, *reinterpret_cast<const COPYDATASTRUCT*>(lparam));
    case WM_TIMER:
      // With the hall gone there is nobody to take a status, so the loop is ended directly,
      // skipping WM_CLOSE.
      if (wparam == kHallAliveTimer && !IsWindow(g_hall)) {
        g_exit_code = hall_client_peer::kHallGone;
        PostQuitMessage(0);
      }
      return 0;
    case WM_CLOSE:
      // The status carries the frame's handle, so it goes out while that window still exists.
      // Destroying it then leads to WM_DESTROY, which ends the loop.
      SendStatus(frame);
      DestroyWindow(frame);
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
  }
  return DefWindowProc(frame, message, wparam, lparam);
}

}  // namespace

int main(int argc, char** argv) {
  std::string line;  // the command line as the client sees it
  for (int i = 1; i < argc; ++i) line += (i > 1 ? " " : "") + std::string(argv[i]);
  std::string error;
  auto launch = ParseLaunchRecord(line, kDefaultPort, &error);
  if (!launch) {
    std::fprintf(stderr, "hall client: %s\n", error.c_str());
    return hall_client_peer::kBadRecord;
  }
  g_launch = *launch;
  // The record holds the handle as 32 bits; going through uint32_t widens it with zeros, so
  // 0x80000001 does not spread its top bit.
  g_hall = reinterpret_cast<HWND>(uintptr_t(uint32_t(g_launch.hallWindow)));
  // Has to come before the first use of the hall's window, which belongs to another process.
  if (!win::StartCrossProcessWindows()) return hall_client_peer::kHallUnreachable;
  WNDCLASS cls;
  cls.lpfnWndProc = FrameProc;
  cls.lpszClassName = "MjHallClient";
  RegisterClass(&cls);
  HWND frame = CreateWindowEx(0, "MjHallClient", g_launch.title.c_str(), WS_OVERLAPPEDWINDOW, 0, 0, 100, 100,
                              nullptr, nullptr, nullptr, nullptr);
  if (!frame) return hall_client_peer::kHallUnreachable;
  SetTimer(frame, kHallAliveTimer, hall_client_peer::kHallAliveCheckMs, nullptr);
  // Tells the hall which window to talk to. A zero result means failure or no answer within 5000
  // ms, and the program leaves without entering its loop.
  if (!SendMessageTimeout(g_hall, WM_HALL_GAME_WINDOW, WPARAM(frame), LPARAM(g_launch.tableNo), SMTO_NORMAL, 5000,
                          nullptr)) {
    return hall_client_peer::kHallUnreachable;
  }
  MSG msg;
  while (GetMessage(&msg, nullptr, 0, 0) > 0) DispatchMessage(&msg);
  return g_exit_code;
}
