// The stand-in game hall: a window other processes reach by handle (over
// platform/core/window_link.h, as the client's windows are reached), the
// start of the client with a launch record naming that window, and both
// directions of the hall messages (messaging/hall_messages.h).
//
// On its own the hall answers what a hall must for a client to play: when
// the client announces its game window it sends the table information, and
// when the client asks it to show a user it sends that user's detail.
// Once it meets the other halls of its table (hall_peers.h), a watcher one
// of them tells it of is in the table information it sends, or is sent as
// "watcher joined" once the client has its table. Everything else is sent
// on request. Every message that arrives, and the answer to every message
// sent, is logged and kept as an event that tests wait for.
//
// Thread-safe: messages arrive on the link's threads, the client's end on
// a reaper thread, requests come from any thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "messaging/hall_messages.h"
#include "messaging/launch_record.h"
#include "peers/hall/session/hall_table.h"
#include "platform/core/window_link.h"

namespace hall {

// Window messages of the platform that the hall sends or receives by number.
constexpr uint32_t kCloseMessage = 0x0010;     // WM_CLOSE
constexpr uint32_t kCopyDataMessage = 0x004A;  // WM_COPYDATA

struct HallSetup {
  hall_link::LaunchRecord launch;  // the hall window is filled in by Open
  HallTable table;
  std::string clientProgram;  // empty: the client is started by someone else
  bool sendTableOnGameWindow = true;
  bool answerShowUser = true;
  uint32_t sendTimeoutMs = 5000;  // what the client's side also allows
};

struct HallEvent {
  enum class Kind {
    kGameWindow,    // WM_HALL_GAME_WINDOW: wparam the client's window, lparam its table
    kStatus,        // WM_COPYDATA 2 or 5: copyKind, status
    kRelay,         // WM_HALL_RELAY: wparam, lparam
    kShowUser,      // WM_HALL_SHOW_USER: wparam, lparam the user
    kOtherMessage,  // anything else: message, wparam, lparam, copyKind and payload for WM_COPYDATA
    kDelivered,     // a message the hall sent: copyKind (0 for a plain message), answer
    kNotDelivered,  // a message the hall could not deliver: copyKind
    kClientStarted,  // wparam the process id
    kClientExited,   // exitCode
    kTableNews,      // news of the table from another hall: wparam its window, lparam the user
  };
  Kind kind = Kind::kOtherMessage;
  uint32_t message = 0;
  uint64_t wparam = 0;
  uint64_t lparam = 0;
  uint32_t copyKind = 0;
  std::vector<uint8_t> payload;
  std::optional<hall_link::HallStatusRecord> status;
  uint64_t answer = 0;
  int exitCode = 0;
};

class GameHall {
 public:
  using Logger = std::function<void(const std::string&)>;

  GameHall(HallSetup setup, Logger log);
  ~GameHall();
  GameHall(const GameHall&) = delete;
  GameHall& operator=(const GameHall&) = delete;

  // Makes the hall's window; false (with the reason) when no handle is free.
  bool Open(std::string* error = nullptr);
  // The window goes away, as when the hall ends: a client notices within
  // its hall-alive check and ends.
  void CloseWindow();
  uint32_t Window() const;
  // The launch record naming this hall's window.
  hall_link::LaunchRecord Launch() const;
  // Starts the client program with the launch record as its command line;
  // false (with the reason) when it cannot be started.
  bool LaunchClient(std::string* error = nullptr);
  int ClientPid() const;
  // The window the client announced; 0 until it did.
  uint32_t ClientWindow() const;

  // Hall to client; each answers the client's result, nullopt when there is
  // no client window or it did not answer in time.
  std::optional<uint64_t> SendTableInfo();
  std::optional<uint64_t> SendWatcherJoined(const hall_link::PlayerFields& watcher);  // also seats it
  // The chair defaults to the user's at the table (-1 when not seated), the
  // table to the client's.
  std::optional<uint64_t> SendPlayerLeft(uint32_t user, std::optional<int32_t> chair = {},
                                         std::optional<int32_t> table = {});
  std::optional<uint64_t> SendPlayerDetail(uint32_t user);  // nullopt too for a user not at the table
  // Any kind with any payload, enciphered or as it stands (for refusals).
  std::optional<uint64_t> SendCopyData(uint32_t kind, std::span<const uint8_t> payload, bool encipher);

  // Tells the other halls of the table who this hall's user is, and hears
  // theirs; the number of halls told.
  int MeetTable();
  // Tells them that he left.
  int LeaveTable();
  bool PostToClient(uint32_t message, uint64_t wparam, uint64_t lparam);

  // The oldest event of this kind not taken yet, waiting at most
  // `timeout_ms` for one; nullopt on time-out.
  std::optional<HallEvent> WaitForEvent(HallEvent::Kind kind, uint32_t timeout_ms);

  struct Core;

 private:
  // Shared with the link's threads and the reaper of the client, which may
  // outlast this object.
  std::shared_ptr<Core> core_;
  std::mutex endpoint_mutex_;
  std::unique_ptr<plat::window_link::Endpoint> endpoint_;
};

// One line for a status record, as the hall logs it.
std::string DescribeStatus(const hall_link::HallStatusRecord& status, uint32_t kind);

}  // namespace hall
