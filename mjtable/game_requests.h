// The table's game requests: ids, record sizes, field offsets, reply codes,
// and the zero-filled record the builders write fields into.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>

#include "platform/core/le_bytes.h"
#include "platform/win/messages.h"

namespace mj_request {
// Request ids.
inline constexpr DWORD kSeeHandAsk = 221050;
inline constexpr DWORD kSeeHandReply = 221052;
inline constexpr DWORD kPass = 229005;
inline constexpr DWORD kPengClaim = 229010;
inline constexpr DWORD kGangClaim = 229015;
inline constexpr DWORD kChiClaim = 229020;
inline constexpr DWORD kPeng = 229025;
inline constexpr DWORD kChi = 229030;
inline constexpr DWORD kGangOnDiscard = 229045;
inline constexpr DWORD kConcealedGang = 229047;
inline constexpr DWORD kAddedGang = 229049;
inline constexpr DWORD kFlower = 229060;
inline constexpr DWORD kHu = 229080;
inline constexpr DWORD kDrawTile = 229000;
inline constexpr DWORD kThrowTile = 221080;
inline constexpr DWORD kIdleCheck = 229405;
inline constexpr DWORD kReturn = 229500;
inline constexpr DWORD kStateNotice = 229505;
// Ids up to this one are the platform's: their failures are the caller's.
inline constexpr DWORD kLastPlatformRequest = 220000;

// Move ids the history files successful moves under.
inline constexpr DWORD kMoveThrown = 221170;
inline constexpr DWORD kMoveDrawn = 229160;
inline constexpr DWORD kMovePengLaid = 229185;
inline constexpr DWORD kMoveChiLaid = 229190;
inline constexpr DWORD kMoveFlower = 229210;

// Reply codes.
inline constexpr DWORD kReplyOk = 10;
inline constexpr DWORD kReplyHeld = 210050;
inline constexpr DWORD kReplyDrawRefused = 229101;
inline constexpr DWORD kReplyDiscardRefused = 229450;
inline constexpr DWORD kReplyNotThrough = 10100;

// Record sizes.
inline constexpr size_t kHeadBytes = 16;
inline constexpr size_t kSmallBytes = 32;
inline constexpr size_t kSeeHandReplyBytes = 40;
inline constexpr size_t kPassBytes = 40;
inline constexpr size_t kMeldBytes = 64;
inline constexpr size_t kFlowerBytes = 44;
inline constexpr size_t kHuBytes = 48;
inline constexpr size_t kDrawBytes = 96;
inline constexpr size_t kThrowHeadBytes = 104;
inline constexpr int kThrowMaxTiles = 64;
inline constexpr size_t kThrowMaxBytes = kThrowHeadBytes + 4 * kThrowMaxTiles;
// Answers.
inline constexpr size_t kTileAnswerBytes = 32;
inline constexpr size_t kGangClaimAnswerBytes = 48;

// Field offsets.
inline constexpr size_t kField16 = 16;
inline constexpr size_t kField20 = 20;
inline constexpr size_t kField24 = 24;
inline constexpr size_t kField28 = 28;
inline constexpr size_t kField32 = 32;
inline constexpr size_t kField36 = 36;
// The sender named after the head (draw and throw): table, chair, user.
inline constexpr size_t kSenderTable = 20;
inline constexpr size_t kSenderChair = 24;
inline constexpr size_t kSenderUser = 28;
inline constexpr size_t kThrowOnBehalf = 16;
inline constexpr size_t kThrowMachineId = 32;
inline constexpr size_t kThrowOwnMark = 80;
inline constexpr size_t kThrowCount = 100;
inline constexpr size_t kThrowTiles = 104;
// The tile-answer's fields.
inline constexpr size_t kAnswerTile = 4;
inline constexpr size_t kAnswerWallIndex = 8;
inline constexpr size_t kAnswerOptions = 12;

// Kinds.
inline constexpr int32_t kGangOnDiscardKind = 1;
inline constexpr int32_t kGangAddedKind = 2;
inline constexpr int32_t kHuOnDiscard = 1;
inline constexpr int32_t kHuSelfDrawn = 2;
inline constexpr int32_t kHuRobbedGang = 4;
}  // namespace mj_request

using MJTileAnswer = std::array<uint8_t, mj_request::kTileAnswerBytes>;
using MJGangClaimAnswer = std::array<uint8_t, mj_request::kGangClaimAnswerBytes>;
using MJMeldRecord = std::array<uint8_t, mj_request::kMeldBytes>;

// A request record: zero-filled, `size` bytes sent, room for the largest
// (a throw of 64 tiles). Fields outside the record are not written.
class MJRequestRecord {
 public:
  explicit MJRequestRecord(size_t size) : m_size(size < m_bytes.size() ? size : m_bytes.size()) {}

  void Set(size_t offset, int32_t value) {
    if (offset + 4 <= m_size) StoreLe32(m_bytes.data() + offset, uint32_t(value));
  }
  int32_t Get(size_t offset) const {
    return offset + 4 <= m_size ? int32_t(LoadLe32(m_bytes.data() + offset)) : 0;
  }
  void SetHead(uint32_t user, uint32_t room, uint32_t table, int32_t chair) {
    Set(0, int32_t(user));
    Set(4, int32_t(room));
    Set(8, int32_t(table));
    Set(12, chair);
  }
  std::span<uint8_t> Writable() { return {m_bytes.data(), m_size}; }
  std::span<const uint8_t> Bytes() const { return {m_bytes.data(), m_size}; }
  // The first 64 bytes, for a caller that lays the meld itself.
  void CopyTo(MJMeldRecord& out) const {
    std::copy_n(m_bytes.begin(), out.size(), out.begin());
  }

 private:
  std::array<uint8_t, mj_request::kThrowMaxBytes> m_bytes{};
  size_t m_size;
};
