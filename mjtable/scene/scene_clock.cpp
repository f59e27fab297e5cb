// The turn clock: whose turn it is and the seconds left, counted down by
// the table view's one-second tick; at zero the time-out action runs once,
// then the tick counts idle seconds for the table's idle check.
#include <algorithm>
#include <cstdlib>

#include "mjtable/mj_connection.h"
#include "mjtable/mj_game_app.h"
#include "mjtable/scene/scene_base.h"
#include "mjtable/scene_link.h"

namespace {
constexpr int kPositions = 8;
}  // namespace

void CMJSceneBase::ResetClock() { m_clock = MJClockState{}; }

RECT CMJSceneBase::GetClockRect() {
  const RECT label = GetSeatLabelRect();
  RECT r;
  r.left = label.left + 10;
  r.top = label.top + (label.bottom - label.top - kClockSize) / 2;
  r.right = r.left + kClockSize;
  r.bottom = r.top + kClockSize;
  return r;
}

int CMJSceneBase::ZQ_GetPointTo() {
  if (m_clock.nPointTo % 2 == 1) LogLine("Error:ZQ_GetPointTo():nPointTo%2==1");
  return m_clock.nPointTo;
}

void CMJSceneBase::SetPointTo(int position) {
  m_clock.nPointTo = position;
  m_clock.nHandPos = position;
}

void CMJSceneBase::StartTurnClock() {
  CMJGameInfo* info = GetGameInfo();
  const int view = CheckedViewOfChair(info->GetCurrentChair());
  const int seconds = info->IsOwnTurnOpen() ? info->GetThrowSeconds() : info->GetClaimSeconds();
  if (view >= 0) SetPointTo(2 * view);
  else LogLine("错误的游戏数据：当前座位无效");
  m_clock.bVisible = 1;
  m_clock.bCounting = 1;
  // Through the one setter: a turn started here is a new time, as any other.
  SetClockSeconds(std::max(seconds, 0));
  m_clock.bShowDigits = 1;
  if (CMJGameApp* app = GetApp())
    if (CMJPanesLink* panes = app->GetPanes()) panes->StartTickTimer();
  DrawClock();
}

void CMJSceneBase::ClockHandPath(int from, int to, int32_t (&path)[kClockPathSize]) {
  for (int32_t& p : path) p = -1;
  const int d = std::abs(to - from);
  auto wrap = [](int p) { return p < 0 ? p + kPositions : p; };
  if (d == 4) {
    for (int k = 0; k < 4; ++k) path[k] = wrap(from - 1 - k);
  } else if (d == 6) {
    path[0] = 7;
    path[1] = to;
  } else if (d == 2) {
    path[0] = to > from ? from + 1 : from - 1;
    path[1] = to;
  }
}

void CMJSceneBase::ZQ_MoveClockHand(int from, int to) {
  // Without frames to pace it the hand goes the whole way at once.
  m_clock.nPointTo = to;
  if (from == to) return;
  int32_t path[kClockPathSize];
  ClockHandPath(from, to, path);
  for (int32_t p : path)
    if (p >= 0) m_clock.nHandPos = p;
  DrawClock();
}

void CMJSceneBase::ZQ_Moveing(int32_t* path) {
  if (!path) {
    LogLine("一个错误的数据ZQ_Moveing");
    return;
  }
  for (int k = 0; k < kClockPathSize; ++k) {
    if (path[k] < 0 || path[k] > kPositions) continue;
    m_clock.nHandPos = path[k] == kPositions ? 0 : path[k];
    path[k] = -1;
    DrawClock();
    return;
  }
}

void CMJSceneBase::OnClockTick() {
  constexpr UINT kCountdownSound = 29000;
  constexpr DWORD kAsync = 1;
  if (m_clock.nSeconds > 0) {
    m_nIdleTicks = 0;
    DecrementClock();
    DrawClock();
    if (m_clock.bCounting && m_clock.nSeconds < 6) PlayAppSound(kCountdownSound + UINT(m_clock.nSeconds), kAsync);
    if (m_clock.nSeconds == 0) OnClockRanOut();
    return;
  }
  if (m_clock.nSeconds != 0) return;
  // The idle check: after 30 quiet seconds the dealer's client asks the
  // server, ten seconds later the next chair's, and so on round the table.
  ++m_nIdleTicks;
  if (m_nIdleTicks < kIdleCheckStart || m_nIdleTicks % kIdleCheckEvery != 0) return;
  CMJGameApp* app = GetApp();
  const int players = GetPlayerCount() > 0 ? GetPlayerCount() : kMJChairCount;
  const int step = (m_nIdleTicks - kIdleCheckStart) / kIdleCheckEvery;
  const int asker = ((GetGameInfo()->GetDealerChair() + step) % players + players) % players;
  if (app && asker == app->GetMyChair())
    if (CMJConnection* connection = app->GetConnection()) connection->SendIdleCheck();
}
