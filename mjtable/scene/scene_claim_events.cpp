// The server's claim events on the table: pong, chow and kong claims, the
// melds they lay (the claimed tile turned toward the seat it came from) and
// flowers replaced.
#include "mjtable/mj_game_app.h"
#include "mjtable/scene/event_body.h"
#include "mjtable/scene/mj_scene.h"

namespace {
constexpr size_t kMeldWords = MJMeldFields::kMinSize / 4;
// Index of the word with the wall position to hide, so a kong meld message must hold at least 12
// words.
constexpr size_t kGangWallWord = 11;
// Kind 1 only selects a different voice line; kind 2 also sets the clock to the claim time.
constexpr int32_t kGangKindPlain = 1;
constexpr int32_t kGangKindRobbable = 2;
constexpr int kConcealedGangExtraSeconds = 3;
// Pong, kong, chow, win, flower and pass.
constexpr uint32_t kKnownClaimOptions = 0x3F;
}  // namespace

// Only announces the claim: no tile record changes until OnPengMeld. The timers stop before the
// chair is checked, so a message with a bad chair still ends them. Unlike a chow claim, the
// clock's seconds stay as they are.
void CMJScene::OnPengClaimed(std::span<const uint8_t> bytes) {
  const MJEventBody body(bytes);
  if (!body.Holds(4)) return LogLine("错误的游戏数据：碰牌消息过短");
  KillActionTimers();
  const int v = CheckedViewOfChair(body.Word(3));
  if (v < 0) return LogLine("错误的游戏数据：碰牌的座位无效");
  PlaySeatSound(v, GetSoundName(kVoicePeng));
}

void CMJScene::OnChiClaimed(std::span<const uint8_t> bytes) {
  const MJEventBody body(bytes);
  if (!body.Holds(4)) return LogLine("错误的游戏数据：吃牌消息过短");
  KillActionTimers();
  const int v = CheckedViewOfChair(body.Word(3));
  if (v < 0) return LogLine("错误的游戏数据：吃牌的座位无效");
  PlaySeatSound(v, GetSoundName(kVoiceChi));
  SetClockSeconds(GetGameInfo()->GetClaimSeconds());
}

// Plays the claim's voice for whoever claimed, then, for a player who is not watching, may offer a
// win on the kong tile. The clock is set before the watcher test, so watchers see the new time
// too.
void CMJScene::OnGangClaimed(std::span<const uint8_t> bytes) {
  constexpr size_t kOptionsWord = 4;
  const MJEventBody body(bytes);
  // Four leading words are followed by one options word per chair.
  if (!body.Holds(kOptionsWord + kMJChairCount)) return LogLine("错误的游戏数据：杠牌消息过短");
  const int v = CheckedViewOfChair(body.Word(0));
  if (v < 0) return LogLine("错误的游戏数据：杠牌的座位无效");
  const int32_t kind = body.Word(3);
  PlaySeatSound(v, GetSoundName(kind == kGangKindPlain ? kVoiceGangClaimKind1 : kVoiceGangClaim));
  if (kind == kGangKindRobbable) SetClockSeconds(GetGameInfo()->GetClaimSeconds());
  CMJGameApp* app = GetApp();
  if (!app || app->IsWatching()) return;
  const int own = ViewPosToChair(kMJViewOwn);
  // The own chair becomes an index into the options words, so it must be within the table before
  // the read below.
  if (own < 0 || own >= kMJChairCount) return;
  const uint32_t options = uint32_t(body.Word(kOptionsWord + size_t(own)));
  // Unknown bits are logged but do not void the message: 0x41 has 0x40 outside the mask, and the
  // remaining 0x01 is still considered.
  if (options & ~kKnownClaimOptions) LogLine("错误的游戏数据：杠牌消息中有未知的操作选项");
  if (!(options & kKnownClaimOptions & kOptionHu)) return;
  const int32_t chair = body.Word(1), tile = body.Word(2);
  // Tested before the offer is touched, so a bad chair or tile leaves the earlier offer and
  // buttons unchanged.
  if (CheckedViewOfChair(chair) < 0 || !IsTileCode(tile))
    return LogLine("错误的游戏数据：抢杠的座位或牌无效");
  MJOperationOffer& win = Offer(kOfferHu);
  win.nChair = chair;
  win.nTile = tile;
  win.nGangKind = kind;
  win.bEnabled = 1;
  SetOperationButton(kOfferHu, 1);
  SetOperationButton(kOfferPass, 1);
}

namespace {
// The meld's fields with both chairs on the table, or false (logged by the caller).
bool ReadMeld(CMJScene& scene, std::span<const uint8_t> bytes, MJMeldFields& meld, int& view) {
  if (!MJMeldFields::Parse(bytes, meld)) return false;
  view = scene.ChairToViewPos(meld.nMeldChair);
  return meld.nMeldChair >= 0 && meld.nMeldChair < kMJChairCount && IsViewPos(view);
}
}  // namespace

// Here v is the seat laying the meld and s the seat whose thrown tile it takes. Both are validated
// before any record changes, though the timers have stopped by then. The meld goes into the
// records first, so that UpdateHand works from the finished hand.
void CMJScene::OnPengMeld(std::span<const uint8_t> bytes) {
  KillActionTimers();
  MJMeldFields meld;
  int v = -1;
  const int s = CheckedViewOfChair(MJEventBody(bytes).Word(4));
  if (!ReadMeld(*this, bytes, meld, v) || s < 0) return LogLine("错误的游戏数据：碰牌亮牌消息无效");
  AddPengMeld(v, meld);
  UpdateHand(v);
  // The claimed tile now lies in the meld, so its thrown mark must go. The lookup cannot give
  // null, as s is a checked view and index 0 exists for each view.
  GetTileRecord(kAreaThrownMark, s, 0)->bVisible = 0;
  UpdateThrownMark(s);
  TakeTurn(v, 0);
  ResetOperationButtons();
}

// Follows the same order as OnPengMeld; only the way the group is laid differs.
void CMJScene::OnChiMeld(std::span<const uint8_t> bytes) {
  KillActionTimers();
  MJMeldFields meld;
  int v = -1;
  const int s = CheckedViewOfChair(MJEventBody(bytes).Word(4));
  if (!ReadMeld(*this, bytes, meld, v) || s < 0) return LogLine("错误的游戏数据：吃牌亮牌消息无效");
  AddChiMeld(v, meld);
  UpdateHand(v);
  GetTileRecord(kAreaThrownMark, s, 0)->bVisible = 0;
  UpdateThrownMark(s);
  TakeTurn(v, 0);
  ResetOperationButtons();
}

// The three kinds of kong share the validation and the closing steps, while the message id decides
// how the records and clock change. An id outside the three lays no meld but still turns the clock
// hand, hides the wall position and resets the buttons.
void CMJScene::OnGangMeld(DWORD message_id, std::span<const uint8_t> bytes) {
  const MJEventBody body(bytes);
  MJMeldFields meld;
  int v = -1;
  if (!body.Holds(kGangWallWord + 1) || !ReadMeld(*this, bytes, meld, v))
    return LogLine("错误的游戏数据：杠牌亮牌消息无效");
  switch (message_id) {
    case kMsgGangOnDiscard: {
      // The source chair matters only in this case, where a thrown mark has to be hidden, so the
      // other two kinds are not refused for a bad one.
      const int s = CheckedViewOfChair(meld.nSourceChair);
      if (s < 0) return LogLine("错误的游戏数据：被杠的座位无效");
      AddGangMeld(v, meld);
      UpdateHand(v);
      GetTileRecord(kAreaThrownMark, s, 0)->bVisible = 0;
      UpdateThrownMark(s);
      SetClockCounting(0);
      SetClockSeconds(GetGameInfo()->GetThrowSeconds());
      break;
    }
    case kMsgAddedGang:
      AddTileToMeld(v, meld);
      UpdateHand(v);
      SetClockSeconds(GetGameInfo()->GetThrowSeconds());
      break;
    case kMsgConcealedGang:
      PlaySeatSound(v, GetSoundName(kVoiceGangMeld));
      AddConcealedGang(v, meld);
      UpdateHand(v);
      // Adds to the time left instead of starting afresh: 7 seconds become 10.
      SetClockSeconds(GetClockSeconds() + kConcealedGangExtraSeconds);
      break;
    default:
      break;
  }
  // The clock has eight hand positions, two per view, so view 3 is position 6.
  ZQ_MoveClockHand(ZQ_GetPointTo(), 2 * v);
  HideWallPosition(body.Word(kGangWallWord));
  UpdateWall();
  ResetOperationButtons();
}

void CMJScene::OnFlowerReplaced(std::span<const uint8_t> bytes) {
  const MJEventBody body(bytes);
  if (!body.Holds(7)) return LogLine("错误的游戏数据：补花消息过短");
  KillActionTimers();
  const int v = CheckedViewOfChair(body.Word(3));
  const int32_t flower = body.Word(4), replacement = body.Word(5);
  // The replacement may be kMJNoTile, meaning none was drawn, but the flower itself must be a real
  // tile code.
  if (v < 0 || !IsTileCode(flower) || (replacement != kMJNoTile && !IsTileCode(replacement)))
    return LogLine("错误的游戏数据：补花的座位或牌无效");
  PlaySeatSound(v, GetSoundName(kVoiceFlower));
  // A hand whose tiles are not known has no codes to exchange, so only the flower area, turn and
  // wall change for it.
  if (KnowsHand(v)) {
    TakeTileFromHand(v, flower);
    InsertDrawnTile(v);
    if (replacement != kMJNoTile) {
      // Record 0 takes the replacement and loses whatever code it held, so the flower's removal
      // and InsertDrawnTile have to come first.
      MJTileRecord& slot = *GetTileRecord(kAreaHandStanding, v, 0);
      slot.nCode = replacement;
      slot.bStanding = 1;
      slot.bVisible = 1;
    }
    UpdateHand(v);
  }
  AddFlowerTile(v, flower);
  UpdateFlowers(v);
  TakeTurn(v, 0);
  // Without a replacement no wall tile was used, so this path returns before the wall and button
  // steps. It allows the claim time and turns the hand from this seat to the one before it.
  if (replacement == kMJNoTile) {
    SetClockSeconds(GetGameInfo()->GetClaimSeconds());
    ZQ_MoveClockHand(2 * v, 2 * ChairBefore(v));
    return;
  }
  HideWallPosition(body.Word(6));
  UpdateWall();
  ResetOperationButtons();
}
