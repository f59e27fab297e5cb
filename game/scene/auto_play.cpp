// Automatic play of the own seat: the order in which offered actions are
// taken and the tile thrown, chosen from what the table shows.
#include <algorithm>
#include <string>

#include "game/scene/ai_choice.h"
#include "game/scene/qorv_table_scene.h"
#include "mjtable/mj_game_app.h"
#include "platform/core/profile.h"

namespace {

// Plays the own seat when automatic play is on. AutoPlayStep counts its calls up to a delay, then
// answers the offered buttons in a fixed order and, with nothing left to answer, gives up a flower
// or a tile. The tile comes from ChooseAiTile, which turns the table's records into plain arrays
// by tile index and has each candidate scored with m_aiWeights. LoadAiWeights fills those weights;
// the scoring itself touches no scene state.
constexpr const char* kAiSection = "AI";
constexpr int kClockAtOwnSeat = 2 * kMJViewOwn;
constexpr int kTilesOfAKind = 4;

// Pairs an ini key with a pointer to the member it sets, so one loop can fill the whole struct.
struct WeightKey {
  const char* key;
  int32_t qorv_ai::AiWeights::*field;
};
// In the order the ini is read.
constexpr WeightKey kWeightKeys[] = {
    {"weight_shape", &qorv_ai::AiWeights::nWeightShape},
    {"weight_Shun", &qorv_ai::AiWeights::nWeightShun},
    {"weight_Jiang", &qorv_ai::AiWeights::nWeightJiang},
    {"weight_PnPn", &qorv_ai::AiWeights::nWeightPnPn},
    {"weight_Gang", &qorv_ai::AiWeights::nWeightGang},
    {"weight_258Jiang", &qorv_ai::AiWeights::nWeight258Jiang},
    {"weight_258", &qorv_ai::AiWeights::nWeight258},
    {"weight_Feng", &qorv_ai::AiWeights::nWeightFeng},
    {"weight_7dui", &qorv_ai::AiWeights::nWeight7dui},
    {"weight_use", &qorv_ai::AiWeights::nWeightUse},
};

// IsLive and IsLaid split the visible records into two groups that never overlap; the counting in
// ChooseAiTile depends on that.
bool IsLive(const MJTileRecord& r) { return r.bVisible && r.bStanding; }
bool IsLaid(const MJTileRecord& r) { return r.bVisible && !r.bStanding; }

}  // namespace

void CQorvTableScene::LoadAiWeights() {
  const std::string ini = GetGameIniPath();
  qorv_ai::AiWeights weights;
  for (const WeightKey& k : kWeightKeys) {
    // The field's built-in value is passed as the fallback, so a missing key leaves it unchanged.
    // With no ini path the defaults stand as a whole.
    int32_t& field = weights.*(k.field);
    // Unsigned in the file, signed in use.
    if (!ini.empty()) field = int32_t(GetPrivateProfileInt(kAiSection, k.key, field, ini.c_str()));
  }
  m_aiWeights = weights;
}

// Searches from the highest record down, so the last live, unlocked tile wins; kMJNoTile when
// there is none.
int32_t CQorvTableScene::LastFreeOwnTile() {
  const int n = std::min(GetHandSize(), kHandRecords);
  for (int i = n - 1; i >= 0; --i) {
    const MJTileRecord& r = *GetTileRecord(kAreaHandStanding, kMJViewOwn, i);
    if (IsLive(r) && !r.bLocked) return r.nCode;
  }
  return kMJNoTile;
}

// Finishes a kong after OnGangButton. The meld kind of the record holding another copy of the tile
// picks the form: loose copies make a concealed kong, a laid-out triplet an added one. False ends
// the caller's step without a throw; true lets it go on, also when no free tile was found.
bool CQorvTableScene::LayOwnKong() {
  const int32_t tile = LastFreeOwnTile();
  if (tile == kMJNoTile) return true;
  MJTileList others;
  ClearTileList(others);
  GetOtherCopies(tile, others);
  const int at = FindHandRecord(kMJViewOwn, others[0]);
  if (at == -1) return false;
  const MJTileRecord* r = GetTileRecord(kAreaHandStanding, kMJViewOwn, at);
  if (!r) return false;
  if (r->nMeldKind == kMeldNone) ExecuteConcealedGang(tile);
  else if (r->nMeldKind == kMeldPeng) ExecuteAddedGang(tile);
  return true;
}

void CQorvTableScene::AutoPlayStep() {
  CMJGameApp* app = GetApp();
  if (app && app->IsWatching()) return;
  const bool pass_on = IsOperationButtonOn(kOfferPass) != 0;
  if (ZQ_GetPointTo() != kClockAtOwnSeat && !pass_on) return;
  // Ticks count only while the clock points at the own seat or a pass is offered. With a delay of
  // 3, two calls just count and the third acts, starting again from 0.
  SetAutoPlayTicks(GetAutoPlayTicks() + 1);
  if (GetAutoPlayTicks() < GetAutoPlayDelay()) return;
  SetAutoPlayTicks(0);

  if (IsOperationButtonOn(kOfferHu)) return OnHuButton();
  const bool kong_on = IsOperationButtonOn(kOfferGang) != 0;
  // A kong offered together with pass needs the button alone; without pass it needs a drawn tile
  // and LayOwnKong to pick the tiles.
  if (kong_on && pass_on) return OnGangButton();
  if (IsOperationButtonOn(kOfferPeng)) return OnPengButton();
  if (kong_on && HasDrawnTile(kMJViewOwn)) {
    OnGangButton();
    if (!LayOwnKong()) return;
  }
  if (pass_on) return OnPassButton();
  // Asked again here because the kong above may have changed the hand.
  if (!HasDrawnTile(kMJViewOwn)) return;

  int choice = -1;
  const int last = std::min(CountHandRecords(kMJViewOwn), kHandRecords - 1);
  for (int i = 0; i <= last; ++i) {
    const MJTileRecord& r = *GetTileRecord(kAreaHandStanding, kMJViewOwn, i);
    if (IsLive(r) && IsFlowerTile(r.nCode)) {
      choice = i;
      break;
    }
  }
  if (choice < 0) choice = ChooseAiTile();
  if (choice < 0 || choice >= kHandRecords) return;
  // The search above puts a flower before any scored tile, and a flower is laid out, not thrown.
  if (IsFlowerTile(GetTileRecord(kAreaHandStanding, kMJViewOwn, choice)->nCode)) ExecuteFlower(choice);
  else ExecuteThrow(choice);
}

int CQorvTableScene::ChooseAiTile() {
  qorv_ai::HandList hand;
  hand.fill(qorv_ai::kNoCandidate);
  const int size = std::min({GetHandSize(), qorv_ai::kHandEntries, kHandRecords});
  for (int i = 0; i < size; ++i) {
    const MJTileRecord& r = *GetTileRecord(kAreaHandStanding, kMJViewOwn, i);
    if (IsLive(r) && !r.bLocked) hand[size_t(i)] = r.nCode;
  }

  // Every copy the table shows, the own concealed tiles included.
  qorv_ai::IndexCounts seen{};
  auto count = [&seen](int32_t code) {
    const int32_t index = qorv_ai::TileIndexOf(code);
    if (index != 0) ++seen[size_t(index)];
  };
  // The own live tiles are left to the next loop; this one takes only laid hand records, so no own
  // tile is counted twice.
  const int capacity = std::min(GetHandCapacity(), kHandRecords);
  for (int chair = 0; chair < kSeatViews; ++chair) {
    const int v = ChairToViewPos(chair);
    if (!IsViewPos(v)) continue;
    for (int k = 0; k < kDiscardRecords; ++k) {
      const MJTileRecord& r = *GetTileRecord(kAreaDiscards, v, k);
      if (r.bVisible && r.nFace == kFaceUp) count(r.nCode);
    }
    for (int k = 0; k < capacity; ++k) {
      const MJTileRecord& r = *GetTileRecord(kAreaHandStanding, v, k);
      if (IsLaid(r)) count(r.nCode);
    }
  }
  qorv_ai::SuitCounts meld_suits{};
  for (int k = 0; k < capacity; ++k) {
    const MJTileRecord& r = *GetTileRecord(kAreaHandStanding, kMJViewOwn, k);
    if (IsLive(r)) count(r.nCode);
    const int32_t index = qorv_ai::TileIndexOf(r.nCode);
    // The tens digit of the index is the suit: index 25 adds to suit 2.
    if (IsLaid(r) && index != 0) ++meld_suits[size_t(index / 10)];
  }
  qorv_ai::IndexCounts unseen{};
  // With two copies in the own hand and one among the discards, seen is 3 and unseen 1, so the
  // scorer still treats that pair as live.
  for (int k = 0; k < qorv_ai::kIndexCount; ++k) unseen[size_t(k)] = kTilesOfAKind - seen[size_t(k)];

  std::array<int32_t, qorv_ai::kHandEntries> score{};
  for (int i = 0; i < qorv_ai::kCandidates; ++i)
    if (hand[size_t(i)] != qorv_ai::kNoCandidate)
      score[size_t(i)] = ScoreAiCandidate(hand.data(), unseen.data(), meld_suits.data(), i);
  return qorv_ai::BestCandidate(hand, score);
}

// The pointers carry no length: hand must hold kHandEntries values, unseen kIndexCount and
// meldSuits kSuitCount. Null pointers or an index that is no candidate score like a wild tile.
int CQorvTableScene::ScoreAiCandidate(const int* hand, const int* unseen, const int* meldSuits, int i) {
  if (!hand || !unseen || !meldSuits || i < 0 || i >= qorv_ai::kCandidates) return qorv_ai::kWildScore;
  const std::span<const int32_t, qorv_ai::kHandEntries> h(hand, qorv_ai::kHandEntries);
  return qorv_ai::ScoreCandidate(m_aiWeights, h, std::span<const int32_t, qorv_ai::kIndexCount>(unseen, qorv_ai::kIndexCount),
                                 std::span<const int32_t, qorv_ai::kSuitCount>(meldSuits, qorv_ai::kSuitCount), i,
                                 IsJokerTile(h[size_t(i)]) != 0);
}
