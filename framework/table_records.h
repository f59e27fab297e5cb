// The hall's descriptions of the room, the table and the people at it. Each
// record is kept as its wire bytes, so that fields the client does not read
// travel on unchanged; named fields are read and written little-endian.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "platform/core/cstring.h"
#include "platform/core/le_bytes.h"

namespace table_records_detail {

// A zero-terminated text in a fixed field; an unterminated field ends at its width.
CString ReadText(const uint8_t* p, size_t width);
// Stores text cut to width - 1 bytes on a character boundary, zero-filled.
void WriteText(uint8_t* p, size_t width, const char* text);

template <size_t N>
class FixedRecord {
 public:
  static constexpr size_t kSize = N;
  std::array<uint8_t, N>& bytes() { return bytes_; }
  const std::array<uint8_t, N>& bytes() const { return bytes_; }
  void Clear() { bytes_.fill(0); }

 protected:
  uint32_t U32(size_t offset) const { return LoadLe32(bytes_.data() + offset); }
  int32_t I32(size_t offset) const { return static_cast<int32_t>(U32(offset)); }
  void SetU32(size_t offset, uint32_t v) { StoreLe32(bytes_.data() + offset, v); }
  CString Text(size_t offset, size_t width) const { return ReadText(bytes_.data() + offset, width); }
  void SetText(size_t offset, size_t width, const char* text) { WriteText(bytes_.data() + offset, width, text); }

 private:
  std::array<uint8_t, N> bytes_{};
};

}  // namespace table_records_detail

class RoomRecord : public table_records_detail::FixedRecord<444> {
 public:
  static constexpr uint32_t kFreeExitRefused = 0x4000;
  static constexpr uint32_t kSilverBeforeLevel = 0x4;

  uint32_t NoticeKey() const { return U32(12); }
  uint32_t Flags() const { return U32(16); }
  CString AreaName() const { return Text(20, 64); }
  CString AdvertHost() const { return Text(84, 64); }
  CString NoticeHost() const { return Text(148, 64); }
  CString RoomName() const { return Text(212, 68); }
  uint32_t NoticeInterval() const { return U32(280); }
  uint32_t SettingA() const { return U32(292); }
  uint32_t SettingB() const { return U32(296); }
  uint32_t SettingC() const { return U32(304); }
  uint32_t SettingD() const { return U32(308); }
  uint32_t SettingE() const { return U32(312); }
  uint32_t SettingF() const { return U32(316); }
};

class TableRecord : public table_records_detail::FixedRecord<176> {
 public:
  uint32_t PlayerCount() const { return U32(8); }
  uint32_t WatcherCount() const { return U32(12); }
};

class PlayerRecord : public table_records_detail::FixedRecord<320> {
 public:
  static constexpr uint32_t kHighlightChat = 0x1000;
  static constexpr size_t kLevelTitleWidth = 16;

  uint32_t UserId() const { return U32(0); }
  uint32_t Flags() const { return U32(4); }
  CString Name() const { return Text(20, 32); }
  CString Nickname() const { return Text(52, 20); }
  uint32_t PortraitId() const { return U32(72); }
  int32_t Silver() const { return I32(80); }
  // The value after the silver: updated by the player-data notification and
  // carried into the enter-game record, never shown.
  uint32_t SilverExtra() const { return U32(84); }
  CString LevelTitle() const { return Text(88, kLevelTitleWidth); }
  int32_t Score() const { return I32(104); }
  uint32_t Experience() const { return U32(108); }
  uint32_t Disconnects() const { return U32(112); }
  uint32_t NetSpeed() const { return U32(116); }
  uint32_t Wins() const { return U32(120); }
  uint32_t Losses() const { return U32(124); }
  uint32_t Draws() const { return U32(128); }
  int32_t Chair() const { return I32(144); }
  uint32_t Watching() const { return U32(148); }
  uint32_t FriendMark() const { return U32(160); }
  uint32_t UnwelcomeMark() const { return U32(164); }
  uint32_t AcquaintanceMark() const { return U32(168); }
  CString WatchingText() const { return Text(192, 128); }

  void SetUserId(uint32_t v) { SetU32(0, v); }
  void SetFlags(uint32_t v) { SetU32(4, v); }
  void SetName(const char* v) { SetText(20, 32, v); }
  void SetNickname(const char* v) { SetText(52, 20, v); }
  void SetSilver(int32_t v) { SetU32(80, static_cast<uint32_t>(v)); }
  void SetSilverExtra(uint32_t v) { SetU32(84, v); }
  // Titles longer than the field are cut on a character boundary.
  void SetLevelTitle(const char* v) { SetText(88, kLevelTitleWidth, v); }
  void SetScore(int32_t v) { SetU32(104, static_cast<uint32_t>(v)); }
  void SetChair(int32_t v) { SetU32(144, static_cast<uint32_t>(v)); }
  void SetWatching(uint32_t v) { SetU32(148, v); }
  void SetUnwelcomeMark(uint32_t v) { SetU32(164, v); }
  // A watcher's record carries the watched player's name here.
  void SetWatchingText(const char* v) { SetText(192, 128, v); }
};

static_assert(sizeof(RoomRecord) == 444 && sizeof(TableRecord) == 176 && sizeof(PlayerRecord) == 320);
