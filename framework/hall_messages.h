// What the client and the hall say to each other across processes: the
// window messages, the WM_COPYDATA kinds, the hall-message key with which
// the hall enciphers its payloads, and the records both sides write. Every
// payload from the hall is untrusted: it is deciphered into a buffer of its
// own length and read only through the records' checked accessors.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "framework/table_records.h"
#include "platform/core/le_bytes.h"
#include "platform/core/wintypes.h"
#include "platform/win/messages.h"

constexpr UINT WM_HALL_GAME_WINDOW = 0x9105;
constexpr UINT WM_HALL_SHOW_USER = 0x9108;

namespace hall_kind {
inline constexpr ULONG_PTR kTableInfo = 1;
inline constexpr ULONG_PTR kStatus = 2;
inline constexpr ULONG_PTR kWatcherJoined = 4;
inline constexpr ULONG_PTR kStatusLostInGame = 5;
inline constexpr ULONG_PTR kPlayerLeft = 6;
inline constexpr ULONG_PTR kPlayerDetail = 7;
}  // namespace hall_kind

inline constexpr BYTE kHallMessageKey[16] = {0x5e, 0x0b, 0x93, 0xd1, 0xc7, 0xa4, 0xf2, 0x6e,
                                             0x8d, 0x1b, 0x3c, 0x5a, 0x7f, 0x9e, 0x20, 0x46};
inline constexpr int kHallMessageKeyBits = 128;

// A hall payload deciphered into a buffer of the payload's length (a
// trailing part shorter than a cipher block is left zero).
std::vector<uint8_t> DecipherHallPayload(std::span<const uint8_t> payload);
// The hall's side: a payload enciphered under the hall-message key.
std::vector<uint8_t> EncipherHallPayload(std::span<const uint8_t> plain);

// The client's status towards the hall: 47 little-endian words.
class HallStatusRecord : public table_records_detail::FixedRecord<188> {
 public:
  uint32_t Window() const { return U32(0); }
  uint32_t UserId() const { return U32(4); }
  int32_t TableNo() const { return I32(8); }
  int32_t Chair() const { return I32(12); }
  int32_t NewerMajor() const { return I32(16); }
  uint32_t Watching() const { return U32(20); }
  uint32_t LostWhilePlaying() const { return U32(24); }
  uint32_t GameId() const { return U32(28); }
  int32_t NewerMinor() const { return I32(32); }

  void SetWindow(uint32_t v) { SetU32(0, uint32_t(v)); }
  void SetUserId(uint32_t v) { SetU32(4, uint32_t(v)); }
  void SetTableNo(int32_t v) { SetU32(8, uint32_t(v)); }
  void SetChair(int32_t v) { SetU32(12, uint32_t(v)); }
  void SetNewerMajor(int32_t v) { SetU32(16, uint32_t(v)); }
  void SetWatching(uint32_t v) { SetU32(20, uint32_t(v)); }
  void SetLostWhilePlaying(uint32_t v) { SetU32(24, uint32_t(v)); }
  void SetGameId(uint32_t v) { SetU32(28, uint32_t(v)); }
  void SetNewerMinor(int32_t v) { SetU32(32, uint32_t(v)); }
};

// Kind 6: hall window, user id, table number, chair.
struct HallPlayerLeft {
  static constexpr size_t kSize = 16;
  uint32_t nHallWnd = 0;
  uint32_t nUserId = 0;
  int32_t nTableNo = 0;
  int32_t nChair = 0;
  // Nothing when the payload is shorter than the record.
  static std::optional<HallPlayerLeft> Read(std::span<const uint8_t> payload);
  std::vector<uint8_t> Bytes() const;
};
