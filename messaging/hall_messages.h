// The messages between the game hall and the client, both directions.
//
// Hall to client: WM_COPYDATA to the client's frame window, dwData the
// kind, the payload enciphered under the hall-message key (AES-128, the
// buffer cipher of rijndael.h: whole blocks, zero padded):
//   1 table information   room, table, player and watcher records (hall_records.h)
//   4 watcher joined      one player record
//   6 player left         PlayerLeftRecord
//   7 player detail       one player record
// Client to hall, on the window the launch record names:
//   WM_HALL_GAME_WINDOW   wParam the frame window, lParam the table number
//   WM_COPYDATA 2, or 5 after a connection lost during a game: HallStatusRecord, in clear
//   WM_HALL_RELAY         wParam the frame window, lParam a value the server sent for the hall
//   WM_HALL_SHOW_USER     wParam the frame window, lParam a user to show in the hall
//
// Every payload is untrusted at the receiving end: the parsers bound every
// read and refuse a short record with the reason.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/core/le_bytes.h"

namespace hall_link {

constexpr uint32_t WM_HALL_GAME_WINDOW = 0x9105;
constexpr uint32_t WM_HALL_RELAY = 0x9107;
constexpr uint32_t WM_HALL_SHOW_USER = 0x9108;

// dwData of the WM_COPYDATA messages.
enum HallCopyKind : uint32_t {
  kHallTableInfo = 1,
  kHallStatus = 2,
  kHallWatcherJoined = 4,
  kHallStatusLostInGame = 5,
  kHallPlayerLeft = 6,
  kHallPlayerDetail = 7,
};

// Whether the hall enciphers a payload of this kind.
constexpr bool IsEncipheredKind(uint32_t kind) {
  return kind == kHallTableInfo || kind == kHallWatcherJoined || kind == kHallPlayerLeft ||
         kind == kHallPlayerDetail;
}

constexpr int kHallKeyBits = 128;
inline constexpr std::array<uint8_t, 16> kHallMessageKey = {0x5e, 0x0b, 0x93, 0xd1, 0xc7, 0xa4, 0xf2, 0x6e,
                                                            0x8d, 0x1b, 0x3c, 0x5a, 0x7f, 0x9e, 0x20, 0x46};

// The hall's side: the payload in whole cipher blocks, one block longer
// than the payload's whole blocks (the padding is zeros).
std::vector<uint8_t> EncipherHallPayload(std::span<const uint8_t> plain);
// The client's side: a buffer of the received length with every whole
// block deciphered. A trailing partial block cannot have come from the
// hall's cipher; it is zeroed rather than handed on as it came.
std::vector<uint8_t> DecipherHallPayload(std::span<const uint8_t> cipher);

// The client's status for the hall, 188 bytes (47 little-endian words).
class HallStatusRecord {
 public:
  static constexpr size_t kSize = 188;

  uint32_t Window() const { return U32(0); }  // 0 when the client ends before it has a frame
  uint32_t UserId() const { return U32(4); }
  int32_t TableNo() const { return I32(8); }
  int32_t Chair() const { return I32(12); }
  int32_t NewerMajor() const { return I32(16); }  // 0, or the server's major when it is newer
  uint32_t Watching() const { return U32(20); }
  uint32_t LostWhilePlaying() const { return U32(24); }
  int32_t GameId() const { return I32(28); }
  int32_t NewerMinor() const { return I32(32); }

  void SetWindow(uint32_t v) { SetU32(0, v); }
  void SetUserId(uint32_t v) { SetU32(4, v); }
  void SetTableNo(int32_t v) { SetU32(8, uint32_t(v)); }
  void SetChair(int32_t v) { SetU32(12, uint32_t(v)); }
  void SetNewerMajor(int32_t v) { SetU32(16, uint32_t(v)); }
  void SetWatching(uint32_t v) { SetU32(20, v); }
  void SetLostWhilePlaying(uint32_t v) { SetU32(24, v); }
  void SetGameId(int32_t v) { SetU32(28, uint32_t(v)); }
  void SetNewerMinor(int32_t v) { SetU32(32, uint32_t(v)); }

  // The kind the record travels under.
  uint32_t Kind() const { return LostWhilePlaying() ? kHallStatusLostInGame : kHallStatus; }

  const std::array<uint8_t, kSize>& bytes() const { return bytes_; }
  // The first kSize bytes; nullopt for a shorter payload. The words behind
  // the named ones are carried as they came.
  static std::optional<HallStatusRecord> Parse(std::span<const uint8_t> payload, std::string* error = nullptr);

 private:
  uint32_t U32(size_t at) const { return LoadLe32(bytes_.data() + at); }
  int32_t I32(size_t at) const { return static_cast<int32_t>(U32(at)); }
  void SetU32(size_t at, uint32_t v) { StoreLe32(bytes_.data() + at, v); }

  std::array<uint8_t, kSize> bytes_{};
};

// Kind 6: who left which table, 16 bytes (after deciphering, padding follows).
struct PlayerLeftRecord {
  static constexpr size_t kSize = 16;

  uint32_t hallWindow = 0;
  uint32_t userId = 0;
  int32_t tableNo = 0;
  int32_t chair = 0;

  bool operator==(const PlayerLeftRecord&) const = default;
  std::vector<uint8_t> Bytes() const;
  static std::optional<PlayerLeftRecord> Parse(std::span<const uint8_t> payload, std::string* error = nullptr);
};

// The text of a refusal, for parsers that want one: "<what> of N bytes,
// at least M needed".
std::string ShortRecordError(const char* what, size_t have, size_t need);

}  // namespace hall_link
