/*
 * Turns a request body into a GameRequest, or into nothing. LeastBytes comes first: it picks out
 * the known codes and fixes the size that lets Reader load fields without checks of its own.
 * Draws, throws, flowers and wins are finished inside the switch; the other codes share one layout
 * read after it. Only the form is tested here, not whether the rules allow the move.
 */
#include "peers/gameserver/table/game_requests.h"

#include "platform/core/le_bytes.h"

namespace gameserver {

namespace {

constexpr int32_t kChairs = 4;

// The least body each request needs; a longer one is read as far as its
// layout goes.
size_t LeastBytes(uint32_t code) {
  // A least size may go past the last field read: a pass needs 40 bytes, though reading stops at
  // 24. The default 0 marks a code that is not parsed, such as kIdleCheck.
  switch (code) {
    case game_code::kPass: return 40;
    case game_code::kPengClaim:
    case game_code::kGangClaim:
    case game_code::kChiClaim:
    case game_code::kPeng:
    case game_code::kChi:
    case game_code::kGangOnDiscard:
    case game_code::kConcealedGang:
    case game_code::kAddedGang: return 64;
    case game_code::kFlower: return 44;
    case game_code::kHu: return 48;
    case game_code::kDraw: return 96;
    case game_code::kThrow: return kThrowFixedBytes;
    default: return 0;
  }
}

// Loads without a bounds check, so each offset must lie under the code's least size or, for thrown
// tiles, under the size worked out from their count.
class Reader {
 public:
  explicit Reader(std::span<const uint8_t> body) : body_(body) {}
  int32_t I32(size_t at) const { return int32_t(LoadLe32(body_.data() + at)); }
  uint32_t U32(size_t at) const { return LoadLe32(body_.data() + at); }

 private:
  std::span<const uint8_t> body_;
};

bool IsChair(int32_t c) { return c >= 0 && c < kChairs; }
bool IsTile(int32_t id) { return id >= 0 && id < kTileIds; }
bool IsTileOrNone(int32_t id) { return id == -1 || IsTile(id); }

}  // namespace

std::optional<GameRequest> ParseGameRequest(uint32_t code, std::span<const uint8_t> body) {
  const size_t least = LeastBytes(code);
  if (least == 0 || body.size() < least) return std::nullopt;
  const Reader r(body);
  GameRequest q;
  q.code = code;
  q.head = RequestHead{r.U32(0), r.I32(4), r.I32(8), r.I32(12)};
  if (!IsChair(q.head.chair)) return std::nullopt;
  switch (code) {
    case game_code::kDraw:
      q.senderTable = r.I32(20);
      q.senderChair = r.I32(24);
      q.senderUserId = r.U32(28);
      return IsChair(q.senderChair) ? std::optional(q) : std::nullopt;
    case game_code::kThrow: {
      q.onBehalf = r.I32(16) != 0;
      q.senderTable = r.I32(20);
      q.senderChair = r.I32(24);
      q.senderUserId = r.U32(28);
      const int32_t n = r.I32(100);
      // The range of n is tested before it enters the size, since a negative n cast to size_t
      // would be huge. Three tiles need 104 + 12 = 116 bytes. Zero passes, so tiles may be empty.
      if (!IsChair(q.senderChair) || n < 0 || n > kMaxThrowTiles ||
          body.size() < kThrowFixedBytes + 4 * size_t(n))
        return std::nullopt;
      for (int32_t i = 0; i < n; ++i) {
        const int32_t id = r.I32(kThrowFixedBytes + 4 * size_t(i));
        if (!IsTile(id)) return std::nullopt;
        q.tiles.push_back(id);
      }
      return q;
    }
    case game_code::kFlower:
      q.tile = r.I32(16);
      return IsTile(q.tile) ? std::optional(q) : std::nullopt;
    case game_code::kHu:
      q.source = r.I32(16);
      q.tile = r.I32(20);
      q.kind = r.I32(24);
      q.robbedKind = r.I32(28);
      if (!IsChair(q.source) || !IsTile(q.tile)) return std::nullopt;
      if (q.kind != 1 && q.kind != 2 && q.kind != 4) return std::nullopt;
      if (q.kind == 4 && q.robbedKind != 1 && q.robbedKind != 2) return std::nullopt;
      return q;
    default:
      break;
  }
  // Pass, claims and kongs: source chair, tile, up to three own tiles.
  q.source = r.I32(16);
  q.tile = r.I32(20);
  if (!IsChair(q.source) || !IsTile(q.tile)) return std::nullopt;
  if (code == game_code::kPass) return q;
  for (size_t i = 0; i < 3; ++i) q.own[i] = r.I32(24 + 4 * i);
  const size_t own_tiles = (code == game_code::kPengClaim || code == game_code::kChiClaim || code == game_code::kPeng ||
                            code == game_code::kChi)
                               ? 2
                               : 3;
  for (size_t i = 0; i < 3; ++i) {
    // A pong may leave its third slot at -1, while a kong needs a tile in all three: {5, 6, -1}
    // passes for kPeng but not for kAddedGang.
    if (i < own_tiles ? !IsTile(q.own[i]) : !IsTileOrNone(q.own[i])) return std::nullopt;
  }
  if (code == game_code::kGangClaim) {
    q.kind = r.I32(36);
    if (q.kind != 1 && q.kind != 2) return std::nullopt;
  }
  return q;
}

}  // namespace gameserver
