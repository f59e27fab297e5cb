// The hand's move history: the successful moves the game connection
// reports, numbered from 1 in each hand. Nothing in the table reads it.
#include <algorithm>

#include "mjtable/game_requests.h"
#include "mjtable/scene/scene_base.h"

namespace {
// The ids of the laid kongs: on a discard, concealed, added to a pong.
constexpr DWORD kMoveGangLaid = 229195, kMoveConcealedGang = 229197, kMoveAddedGang = 229199;
constexpr DWORD kKeptMoves[] = {mj_request::kMoveThrown,    mj_request::kHu, mj_request::kMovePengLaid,
                                mj_request::kMoveChiLaid,   kMoveGangLaid,   kMoveConcealedGang,
                                kMoveAddedGang};
}  // namespace

void CMJSceneBase::RecordMove(DWORD move_id, std::span<const uint8_t> record) {
  if (std::find(std::begin(kKeptMoves), std::end(kKeptMoves), move_id) == std::end(kKeptMoves)) {
    OnOtherMove(move_id, record);
    return;
  }
  MJMoveRecord move;
  move.nSequence = ++m_nMoveCounter;
  move.nMoveId = move_id;
  std::copy_n(record.begin(), std::min(record.size(), move.record.size()), move.record.begin());
  m_moves.push_back(move);
}

void CMJSceneBase::ClearMoveHistory() {
  m_moves.clear();
  m_nMoveCounter = 0;
}
