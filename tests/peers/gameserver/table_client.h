// One player of the stand-in server's table over the wire: enters a chair,
// sends the game's requests with the layouts the client's builders use,
// and reads answers and notifications (notifications that pass an answer
// are kept for later).
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <vector>

#include "mjtable/game_requests.h"
#include "peers/gameserver/server/protocol.h"
#include "platform/core/le_bytes.h"
#include "raw_client.h"

namespace gameserver_test {

inline constexpr int32_t kTestRoom = 3;
inline constexpr int32_t kTestTable = 0;
// More messages than any hand sends one seat.
inline constexpr int kMaxMessages = 2000;

inline int32_t Word(const std::vector<uint8_t>& b, size_t offset) {
  return offset + 4 <= b.size() ? int32_t(LoadLe32(b.data() + offset)) : INT32_MIN;
}

// A body of `bytes` zero bytes with the given words from offset 0 on.
inline std::vector<uint8_t> Words(size_t bytes, std::initializer_list<int32_t> words) {
  std::vector<uint8_t> b(bytes, 0);
  size_t at = 0;
  for (int32_t w : words) {
    StoreLe32(b.data() + at, uint32_t(w));
    at += 4;
  }
  return b;
}

// The enter-game record (200110) of a player or watcher at the test table.
inline constexpr size_t kEnterBytes = 208;
inline std::vector<uint8_t> EnterRecord(uint32_t user, int32_t chair, bool watching) {
  std::vector<uint8_t> b(kEnterBytes, 0);
  StoreLe32(b.data(), user);
  StoreLe32(b.data() + 12, uint32_t(kTestRoom));
  StoreLe32(b.data() + 16, uint32_t(kTestTable));
  StoreLe32(b.data() + 20, uint32_t(chair));
  StoreLe32(b.data() + 56, watching ? 1 : 0);
  return b;
}

class TableClient {
 public:
  TableClient(int port, int32_t chair, uint32_t userId) : client_(port), chair_(chair), user_(userId) {}
  RawClient& raw() { return client_; }
  int32_t chair() const { return chair_; }
  uint32_t user() const { return user_; }

  std::vector<uint8_t> Head(size_t bytes) const {
    std::vector<uint8_t> b(bytes, 0);
    StoreLe32(b.data(), user_);
    StoreLe32(b.data() + 4, uint32_t(kTestRoom));
    StoreLe32(b.data() + 8, uint32_t(kTestTable));
    StoreLe32(b.data() + 12, uint32_t(chair_));
    return b;
  }

  // Greets, enters its chair as a player and starts; the table seats it.
  void Enter() {
    client_.Hello(21, kGreeting);
    Ask(gameserver::code::kEnterGame, EnterRecord(user_, chair_, false));
    Start();
  }
  void Start() { client_.Request(gameserver::code::kStart, Head(32), false); }

  std::optional<Reply> Ask(uint32_t code, const std::vector<uint8_t>& body) {
    client_.Request(code, body, true);
    for (int i = 0; i < kMaxMessages; ++i) {
      auto m = client_.Read();
      if (!m) return m;
      if (m->type == 2) return m;
      later_.push_back(*m);  // a notification that passed the answer
    }
    return std::nullopt;
  }

  // A message that is due: the wait is long, it only ends a run that went wrong.
  std::optional<Reply> Next(int timeout_ms = 15000) {
    if (!later_.empty()) {
      Reply r = later_.front();
      later_.erase(later_.begin());
      return r;
    }
    return client_.Read(timeout_ms);
  }
  // The next notification of `code`, skipping others; nothing when none
  // comes.
  std::optional<Reply> NextOf(uint32_t code) {
    for (int i = 0; i < kMaxMessages; ++i) {
      auto m = Next();
      if (!m || m->code == code) return m;
    }
    return std::nullopt;
  }
  // True when no message is waiting.
  bool Quiet(int timeout_ms = 200) {
    if (!later_.empty()) return false;
    auto m = client_.Read(timeout_ms);
    if (!m) return true;
    later_.insert(later_.begin(), *m);
    return false;
  }

  std::optional<Reply> Draw() {
    auto b = Head(mj_request::kDrawBytes);
    StoreLe32(b.data() + mj_request::kSenderTable, uint32_t(kTestTable));
    StoreLe32(b.data() + mj_request::kSenderChair, uint32_t(chair_));
    StoreLe32(b.data() + mj_request::kSenderUser, user_);
    return Ask(mj_request::kDrawTile, b);
  }

  std::optional<Reply> Throw(int32_t tile) {
    auto b = Head(mj_request::kThrowHeadBytes + 4);
    StoreLe32(b.data() + mj_request::kSenderTable, uint32_t(kTestTable));
    StoreLe32(b.data() + mj_request::kSenderChair, uint32_t(chair_));
    StoreLe32(b.data() + mj_request::kSenderUser, user_);
    StoreLe32(b.data() + mj_request::kThrowOwnMark, 1);
    StoreLe32(b.data() + mj_request::kThrowCount, 1);
    StoreLe32(b.data() + mj_request::kThrowTiles, uint32_t(tile));
    return Ask(mj_request::kThrowTile, b);
  }

  std::optional<Reply> Pass(int32_t source, int32_t tile) {
    auto b = Head(mj_request::kPassBytes);
    StoreLe32(b.data() + 16, uint32_t(source));
    StoreLe32(b.data() + 20, uint32_t(tile));
    return Ask(mj_request::kPass, b);
  }

  // A claim or meld record: source, tile, own tiles (-1 after the last),
  // and the kind at 36 when not 0.
  std::vector<uint8_t> Meld(int32_t source, int32_t tile, std::initializer_list<int32_t> own, int32_t kind = 0) const {
    auto b = Head(mj_request::kMeldBytes);
    StoreLe32(b.data() + 16, uint32_t(source));
    StoreLe32(b.data() + 20, uint32_t(tile));
    size_t at = 24;
    for (int32_t id : own) {
      StoreLe32(b.data() + at, uint32_t(id));
      at += 4;
    }
    if (at < 36) StoreLe32(b.data() + at, uint32_t(-1));
    if (kind) StoreLe32(b.data() + 36, uint32_t(kind));
    return b;
  }
  // A request that awaits no answer.
  void Send(uint32_t code, const std::vector<uint8_t>& body) { client_.Request(code, body, false); }

  std::optional<Reply> Hu(int32_t source, int32_t tile, int32_t kind, int32_t robbedKind = 0) {
    auto b = Head(mj_request::kHuBytes);
    StoreLe32(b.data() + 16, uint32_t(source));
    StoreLe32(b.data() + 20, uint32_t(tile));
    StoreLe32(b.data() + 24, uint32_t(kind));
    StoreLe32(b.data() + 28, uint32_t(robbedKind));
    return Ask(mj_request::kHu, b);
  }

 private:
  RawClient client_;
  int32_t chair_;
  uint32_t user_;
  std::vector<Reply> later_;
};

}  // namespace gameserver_test
