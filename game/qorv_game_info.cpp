/*
 * Keeps the table's state as raw record bytes and answers from them. SetHandData spreads a new
 * hand over the table snapshot's layout, so a dealt hand and a fetched snapshot are read through
 * the same accessors; SetHandResult keeps the hand result apart. A body that is too short changes
 * neither record. Tile lists and result texts are worked out from these bytes on each call.
 */
#include "game/qorv_game_info.h"

#include <algorithm>
#include <cstring>

#include "messaging/ozl_log.h"
#include "mjtable/mj_game_app.h"

namespace {
// The new-hand message's parts and where the snapshot keeps them.
struct HandDataPart {
  size_t from, bytes, to;
};
// The parts lie end to end in the message, bytes 0 to 932, but go to separate places in the
// snapshot: the discards to 3636, their counts right behind at 3636 + 576 = 4212.
constexpr HandDataPart kHandDataParts[] = {
    {0, StatusBlock::kSize, 0},                                                // status block
    {196, 16, CQorvGameInfo::kHandCounts},                                     // tiles held per chair
    {212, 128, CQorvGameInfo::kOwnHand},                                       // the own hand
    {340, 576, CQorvGameInfo::kSnapshotDiscards},                              // 4 x 36 discards
    {916, 16, CQorvGameInfo::kSnapshotDiscardCounts},                          // discard counts
};
constexpr int32_t kNone = -1;
}  // namespace

CQorvGameInfo::CQorvGameInfo() {
  SetChowLockTile(kNone);
  SetArrivedTile(kNone);
  SetThrowLockFlag(0);
}

int32_t CQorvGameInfo::Field(size_t offset) const { return int32_t(LoadLe32(m_snapshot.bytes().data() + offset)); }

void CQorvGameInfo::SetField(size_t offset, int32_t value) {
  StoreLe32(m_snapshot.bytes().data() + offset, uint32_t(value));
}

bool CQorvGameInfo::SetHandData(std::span<const uint8_t> body) {
  if (body.size() < HandDataRecord::kSize) {
    OzlLog("hand data refused: %zu bytes, %zu needed", body.size(), HandDataRecord::kSize);
    return false;
  }
  uint8_t* snapshot = m_snapshot.bytes().data();
  for (const HandDataPart& part : kHandDataParts) memcpy(snapshot + part.to, body.data() + part.from, part.bytes);
  // The copied parts end below these three fields, so they are reset here; otherwise the last
  // hand's values would carry over.
  SetThrowLockFlag(0);
  SetChowLockTile(kNone);
  SetArrivedTile(kNone);
  return true;
}

bool CQorvGameInfo::SetHandResult(std::span<const uint8_t> body) {
  if (body.size() < HandResultRecord::kSize) {
    OzlLog("hand result refused: %zu bytes, %zu needed", body.size(), HandResultRecord::kSize);
    return false;
  }
  std::copy_n(body.begin(), HandResultRecord::kSize, m_result.bytes().begin());
  return true;
}

int CQorvGameInfo::CopyTileList(std::span<const uint8_t> record, size_t offset, int32_t (&list)[kTileListSize]) {
  int count = -1;
  // Every word is copied, but the count stops at the first -1: 5, 9, -1, 7 gives 2. A list without
  // a -1 counts as full.
  for (int i = 0; i < kTileListSize; ++i) {
    list[i] = int32_t(LoadLe32(record.data() + offset + 4 * size_t(i)));
    if (list[i] == kNone && count < 0) count = i;
  }
  return count < 0 ? kTileListSize : count;
}

int CQorvGameInfo::GetTileList(int32_t (&list)[kTileListSize]) {
  return CopyTileList(m_snapshot.bytes(), kOwnHand, list);
}

int CQorvGameInfo::GetChairTileList(int chair, int32_t (&list)[kTileListSize]) {
  if (chair < 0 || chair >= kMJChairCount) {
    std::fill(std::begin(list), std::end(list), kNone);
    return 0;
  }
  // Chair 2's hand starts at 848 + 2 x 128 = 1104.
  return CopyTileList(m_result.bytes(), kResultHands + kResultHandBytes * size_t(chair), list);
}

CString CQorvGameInfo::GetStateText() {
  CString text;
  text.Format(
      "<e=b,c=%d>"
      " 亲爱的朋友们，欢迎来到牌桌！\r\n"
      " 祝您和家人身体健康，万事如意！\r\n"
      " 大众游戏平台\r\n"
      " 快乐游戏，健康生活！\r\n",
      int(kBannerColour));
  return text;
}

CString CQorvGameInfo::FormatRoundHeader() {
  CString text("\r\n");
  text += CMJGameInfo::FormatRoundHeader();
  text.AppendFormat("         <c=0>骰子<>: <e=b,c=255>%d %d \r\n\r\n", Word(23), Word(24));
  return text;
}

CString CQorvGameInfo::GetHandResultText() {
  CString text;
  const int hand = GetHandNumber();
  if (IsResultFlag2()) {
    text.Format("【第%d局】流局。<>\r\n", hand);
    return text;
  }
  CMJGameApp* app = GetApp();
  CString names;
  for (int chair = 0; chair < kMJChairCount; ++chair) {
    // Word 165 is byte 660, where HandResultRecord::WinnerMark reads. More than one chair can be
    // listed; a comma goes in only once a name is there.
    if (ResultWord(kResultWinValues + size_t(chair)) <= 0) continue;
    if (names.GetLength() > 0) names += ",";
    if (app) names += app->GetPlayerNameByChair(chair);
  }
  text.Format("【第%d局】胡：<c=255>%s <>\r\n", hand, names.GetString());
  return text;
}

int CQorvGameInfo::GetPaneWidth() {
  CMJGameApp* app = GetApp();
  const int width = app ? int(app->GetScreenSize().cx) : 0;
  // Multiplied before it is divided: 1440 pixels give 20160 / 18 = 1120, while 14 / 18 alone would
  // be 0.
  return IsSmallScreen() ? width - 150 : 14 * width / 18;
}
