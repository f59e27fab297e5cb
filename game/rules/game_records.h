// The game's records as the server sends them and the client reads them:
// the status block that opens the hand data and the table snapshot, the
// hand data (new-hand message), the table snapshot (a joining player's
// whole table) and the hand result. Each is kept as its wire bytes.
#pragma once

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "game/rules/wire_record.h"
#include "mjrules/table/table_records.h"

// A claimed meld as the records carry it: four ids, the source chair, two words.
struct MeldEntry {
  int32_t ids[4];
  int32_t source;
};

// {item, count, multiplier} of one scoring item in the hand result.
struct ScoreTriple {
  int32_t item;
  int32_t count;
  int32_t multiplier;
};

// 41 words written, 196 bytes reserved.
class StatusBlock : public game_wire::WireRecord<196> {
 public:
  static constexpr int32_t kWords = 41;
  int32_t RoundCount() const { return I32(32); }
  int32_t SilverPerUnit() const { return I32(36); }
  int32_t PointsPerUnit() const { return I32(40); }
  int32_t Banker() const { return I32(44); }
  int32_t BankerRun() const { return I32(48); }
  int32_t CurrentChair() const { return I32(52); }
  uint32_t Status() const { return uint32_t(I32(56)); }
  int32_t CanWinAtOnce() const { return I32(60); }
  int32_t StartChair() const { return I32(64); }
  int32_t SecondStartChair() const { return I32(68); }
  int32_t ThrowSeconds() const { return I32(72); }
  int32_t ScoreUnit() const { return I32(84); }
  int32_t Die(int32_t i) const { return Entry(92, i, 4); }
  int32_t ChiAllowed() const { return I32(112); }
  int32_t Rule80000000() const { return I32(124); }
  int32_t BreakPosition() const { return I32(128); }
  int32_t JokerPosition() const { return I32(132); }
  int32_t JokerTile() const { return I32(136); }
  int32_t JokerTile2() const { return I32(140); }
  int32_t IndicatorTile() const { return I32(144); }
  int32_t Replacements() const { return I32(148); }
  int32_t DrawPosition() const { return I32(152); }
  int32_t ClaimSeconds() const { return I32(156); }
  int32_t LastWord() const { return I32(160); }
};

namespace game_records_detail {
// The status block at the head of a larger record.
template <size_t N>
StatusBlock StatusOf(const game_wire::WireRecord<N>& record) {
  StatusBlock block;
  std::copy_n(record.bytes().begin(), StatusBlock::kSize, block.bytes().begin());
  return block;
}
}  // namespace game_records_detail

class HandDataRecord : public game_wire::WireRecord<948> {
 public:
  StatusBlock Status() const { return game_records_detail::StatusOf(*this); }
  int32_t HandCount(int32_t chair) const { return Entry(196, chair, kMJChairs); }
  int32_t HandTile(int32_t i) const { return Entry(212, i, 32, -1); }
  int32_t Discard(int32_t chair, int32_t i) const {
    return chair >= 0 && chair < kMJChairs ? Entry(340 + 144 * size_t(chair), i, 36, -1) : -1;
  }
  int32_t DiscardCount(int32_t chair) const { return Entry(916, chair, kMJChairs); }
};

class TableSnapshotRecord : public game_wire::WireRecord<5072> {
 public:
  // Meld kinds in the order of the library's lists.
  enum Kind { kPengs, kChis, kMnGangs, kAnGangs, kPnGangs };
  StatusBlock Status() const { return game_records_detail::StatusOf(*this); }
  MeldEntry Meld(int32_t kind, int32_t chair, int32_t i) const;
  int32_t MeldCount(int32_t kind, int32_t chair) const;
  int32_t Discard(int32_t chair, int32_t i) const;
  int32_t DiscardCount(int32_t chair) const;
  int32_t HandCount(int32_t chair) const { return Entry(4852, chair, kMJChairs); }
  int32_t HandTile(int32_t i) const { return Entry(4868, i, 32, -1); }
  int32_t LastChowedTile() const { return I32(5012); }
  int32_t PiaoLock() const { return I32(5016); }
  int32_t LastDrawnTile() const { return I32(5020); }
  int32_t PointTotal(int32_t chair) const { return Entry(5024, chair, kMJChairs); }
  int32_t SilverTotal(int32_t chair) const { return Entry(5040, chair, kMJChairs); }
};

class HandResultRecord : public game_wire::WireRecord<3224> {
 public:
  static constexpr int32_t kRoundDrawn = 2;
  static constexpr int32_t kWonOnDiscard = 0x1000000;
  static constexpr int32_t kSelfDrawn = 0x2000000;
  static constexpr int32_t kRobbedGang = 0x4000000;

  int32_t RoundFlags() const { return I32(0); }
  int32_t ChairCount() const { return I32(8); }
  int32_t Banker() const { return I32(16); }
  int32_t BankerStays() const { return I32(52); }
  // The silver stake of this hand and of the next one.
  int32_t Stake() const { return I32(156); }
  int32_t NextStake() const { return I32(544); }
  int32_t HandScore(int32_t chair) const { return Entry(56, chair, 8); }
  int32_t Points(int32_t chair) const { return Entry(288, chair, 8); }
  int32_t Silver(int32_t chair) const { return Entry(320, chair, 8); }
  int32_t MnGangCount(int32_t chair) const { return Entry(580, chair, kMJChairs); }
  int32_t AnGangCount(int32_t chair) const { return Entry(596, chair, kMJChairs); }
  int32_t PnGangCount(int32_t chair) const { return Entry(612, chair, kMJChairs); }
  int32_t HuValue(int32_t chair) const { return Entry(644, chair, kMJChairs); }
  int32_t WinnerMark(int32_t chair) const { return Entry(660, chair, kMJChairs); }
  int32_t Discarder() const { return I32(676); }
  int32_t FirstWinner() const { return I32(680); }
  int32_t WinningTile() const { return I32(684); }
  int32_t BankerRun() const { return I32(688); }
  int32_t NextBanker() const { return I32(692); }
  int32_t ContractUser() const { return I32(696); }
  int32_t WinnerCount() const { return I32(700); }
  // 1 when the chair was waiting on a tile as a drawn hand ended.
  int32_t ReadyFlag(int32_t chair) const { return Entry(704, chair, kMJChairs); }
  int32_t HandCount(int32_t chair) const { return Entry(832, chair, kMJChairs); }
  int32_t HandTile(int32_t chair, int32_t i) const {
    return chair >= 0 && chair < kMJChairs ? Entry(848 + 128 * size_t(chair), i, 32, -1) : -1;
  }
  // Item `item` of the chair's block of the score breakdown.
  ScoreTriple Triple(int32_t chair, int32_t item) const;
  // -1 when the hand was drawn.
  int32_t BreakdownEnd() const { return I32(2196); }
  // The winner's melds of a kind (0 pengs, 1 chis, 2 exposed, 3 concealed,
  // 4 added kongs) and hand.
  MeldEntry WinnerMeld(int32_t kind, int32_t i) const;
  int32_t WinnerMeldCount(int32_t kind) const;
  int32_t WinnerHandTile(int32_t i) const { return Entry(3060, i, 32, -1); }
  int32_t WinnerTile() const { return I32(3188); }
};

// The exit request (400006): the requester's head and a reason of at most
// 63 bytes in a NUL-padded 64-byte field.
class ExitRequestRecord : public game_wire::WireRecord<80> {
 public:
  static constexpr size_t kReasonAt = 16;
  static constexpr size_t kReasonField = 64;
  static constexpr size_t kReasonMax = kReasonField - 1;

  uint32_t RequesterId() const { return uint32_t(I32(0)); }
  int32_t RoomId() const { return I32(4); }
  int32_t TableNo() const { return I32(8); }
  int32_t Chair() const { return I32(12); }
  void SetHead(uint32_t user, int32_t room, int32_t table, int32_t chair) {
    SetI32(0, int32_t(user));
    SetI32(4, room);
    SetI32(8, table);
    SetI32(12, chair);
  }
  // The text up to its NUL; a reason that lacks one is cut at 63 bytes.
  std::string Reason() const {
    const auto* at = bytes().data() + kReasonAt;
    size_t n = 0;
    while (n < kReasonMax && at[n] != 0) ++n;
    return std::string(reinterpret_cast<const char*>(at), n);
  }
  // At most 63 bytes, the rest of the field zero.
  void SetReason(std::string_view text) {
    auto* at = bytes().data() + kReasonAt;
    std::fill_n(at, kReasonField, uint8_t(0));
    std::copy_n(text.begin(), std::min(text.size(), kReasonMax), at);
  }
  // A message body: false (record untouched) when shorter than the record;
  // bytes past it are not read.
  bool ReadBody(std::span<const uint8_t> body) {
    if (body.size() < kSize) return false;
    std::copy_n(body.begin(), kSize, bytes().begin());
    return true;
  }
};

// The answer to an exit request (400007).
class ExitAnswerRecord : public game_wire::WireRecord<40> {
 public:
  uint32_t AnswererId() const { return uint32_t(I32(0)); }
  int32_t Chair() const { return I32(12); }
  uint32_t RequesterId() const { return uint32_t(I32(16)); }
  int32_t Agrees() const { return I32(20) != 0; }
  void SetHead(uint32_t user, int32_t room, int32_t table, int32_t chair) {
    SetI32(0, int32_t(user));
    SetI32(4, room);
    SetI32(8, table);
    SetI32(12, chair);
  }
  void SetAnswer(uint32_t requester, int32_t agree) {
    SetI32(16, int32_t(requester));
    SetI32(20, agree ? 1 : 0);
  }
  bool ReadBody(std::span<const uint8_t> body) {
    if (body.size() < kSize) return false;
    std::copy_n(body.begin(), kSize, bytes().begin());
    return true;
  }
};
