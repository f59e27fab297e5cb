// The game's own steps on the server's hand events: the dice sound and the
// closed result dialog at a new hand, the winner's voice and the result
// dialog at a hand result, the throw-lock flag of every throw, the chat
// lines of players leaving, coming back or following the dealer; and the
// game's engine events and timers.
#include <algorithm>
#include <cstdio>

#include "engine/core/entity.h"
#include "engine/core/input_state.h"
#include "engine/sound/sound_player.h"
#include "framework/frame_link.h"
#include "game/dialogs/result_dlg.h"
#include "game/qorv_game_info.h"
#include "game/scene/qorv_table_scene.h"
#include "mjtable/scene/event_body.h"
#include "mjtable/seat_painter.h"

namespace {
// Turns the server's hand events, the engine's own events and the table timers into changes on the
// table, sounds, chat lines and the result dialog. Handlers for messages the base scene also knows
// call CMJScene and add the game's part; message lengths and chairs are checked before they are
// used. The result dialog is created at the first hand result, kept for later ones and closed by
// the next new hand. Its m_bClosed flag, not its window, tells whether a result is still open.
constexpr size_t kThrowLockWord = 16;
// Word positions count from zero, so a handler asks Holds for the position plus one before
// reading.
constexpr size_t kLeftChairWord = 3;
constexpr size_t kLeftKindWord = 4;
constexpr int32_t kKindCameBack = 1;
constexpr int32_t kKindLeft = 2;
constexpr int32_t kKindFollowedDealer = 6;
constexpr COLORREF kSystemColour = 255;
// A COLORREF keeps red in its low byte: this is red 0x7D, green 0x96, blue 0x4B. The chat tag
// takes the same value in decimal.
constexpr COLORREF kNameColour = 0x4B967D;
constexpr DWORD kSoundAsyncNoStop = 0x11;
constexpr int kCountdownFrom = 5;
// "%d.wav" of the clock's seconds fits nine characters.
constexpr size_t kCountdownNameSize = 10;
constexpr int kFirstGameEvent = 210060;
}  // namespace

// An id without an entity is passed over, so callers need not check first.
void CQorvTableScene::ShowEntityById(uint32_t id, int show) {
  if (Entity* e = Entities().GetEntity(id)) {
    if (show)
      e->Show();
    else
      e->Hide();
    e->Commit();
  }
}

void CQorvTableScene::HideClock() {
  SetClockVisible(0);
  DrawClock();
}

void CQorvTableScene::OnNewHandData() {
  if (pResultDlg) {
    if (pResultDlg->m_hWnd) pResultDlg->ShowWindow(SW_HIDE);
    // Set even when there is no window, so that ShowResultDialogAgain cannot bring back the last
    // hand's result.
    pResultDlg->m_bClosed = 1;
  }
  for (uint32_t icon : nReadyIcon) ShowEntityById(icon, 0);
  ShowStartControl(0);
  // The reset comes before the flowers and hands are filled in from the game info, so they are
  // laid on a cleared table.
  ResetTable();
  RebuildFlowersFromInfo();
  RefillHandsFromInfo(1);
  SetDealtRecords();
  ShowEntityById(LabelPlaneEntity(), 0);
  HideClock();
  RedrawPart(kAreaWall);
  SetHandRunning();
  PlaySoundFile("dice.wav");
  RollDiceAnimation();
}

void CQorvTableScene::OnHandResult(std::span<const uint8_t> body) {
  // The dialog indexes its lists by these chairs: a record that names a
  // chair off the table is not shown at all.
  if (body.size() < HandResultRecord::kSize) return LogLine("错误的游戏数据：结算记录过短");
  // Only the first kSize bytes are taken; a longer body is accepted. The record is a copy, so the
  // dialog does not depend on the message buffer.
  HandResultRecord result;
  std::copy_n(body.begin(), HandResultRecord::kSize, result.bytes().begin());
  const int32_t winner = result.FirstWinner(), discarder = result.Discarder();
  // -1 passes as "no chair", while kMJChairCount itself is already refused. The check stands
  // before the base call, so a bad record changes nothing on the table.
  if (winner < -1 || winner >= kMJChairCount || discarder < -1 || discarder >= kMJChairCount)
    return LogLine("错误的游戏数据：结算记录的座位无效");
  CMJScene::OnHandResult(body);
  if (winner != -1) PlaySeatSound(ChairToViewPos(winner), "hu0");
  if (IsAutoPlayOn()) SetAutoPlay();
  HideClock();
  if (!pResultDlg) CreateResultDialog();
  // The record must be in the dialog before ShowResult is called on it.
  pResultDlg->Result() = result;
  if (!pResultDlg->m_hWnd) return LogLine("结算窗口未能创建");
  pResultDlg->ShowResult();
  pResultDlg->ShowWindow(SW_SHOW);
}

// Defined where result_dlg.h is included, because delete needs the complete type to run the
// destructor.
void CQorvTableScene::ResultDlgDeleter::operator()(CResultDlg* dlg) const { delete dlg; }

void CQorvTableScene::CreateResultDialog() {
  pResultDlg.reset(new CResultDlg());
  CMJGameApp* app = GetApp();
  pResultDlg->SetApp(app);
  // The callback holds a bare pointer to this scene, which owns the dialog. App, callback and
  // owner view are all set before Create, since the dialog gets its first messages during that
  // call.
  pResultDlg->SetOnConfirm([this] { RestartTable(); });
  CGameFrameLink* frame = app ? app->GetMainFrame() : nullptr;
  pResultDlg->m_pOwnerView = frame ? dynamic_cast<CWnd*>(frame->GetTableView()) : nullptr;
  // Owned by the main window, so that a click on the table never hides it
  // behind the window it reports on.
  HWND main = frame ? frame->GetSafeHwnd() : nullptr;
  CWnd* owner = main && ::IsWindow(main) ? CWnd::FromHandle(main) : nullptr;
  pResultDlg->Create(CResultDlg::kTemplateId, owner);
}

// A dialog that is hidden or covered still counts as open until m_bClosed is set.
bool CQorvTableScene::IsResultDialogOpen() const { return pResultDlg && pResultDlg->m_bClosed == 0; }

void CQorvTableScene::ShowResultDialogAgain() {
  if (IsResultDialogOpen() && pResultDlg->m_hWnd) pResultDlg->ShowWindow(SW_SHOW);
}

void CQorvTableScene::OnTileThrown(std::span<const uint8_t> bytes) {
  CMJScene::OnTileThrown(bytes);
  const MJEventBody body(bytes);
  // A throw without this word is still a throw: the base has handled it, and the flag keeps its
  // earlier value. ApplyDrawnTileLock reads the flag when the own seat next gets a tile.
  if (!body.Holds(kThrowLockWord + 1)) return;
  if (auto* info = dynamic_cast<CQorvGameInfo*>(GetGameInfo())) info->SetThrowLockFlag(body.Word(kThrowLockWord));
}

void CQorvTableScene::OnPlayerLeftOrBack(std::span<const uint8_t> bytes) {
  const MJEventBody body(bytes);
  if (!body.Holds(kLeftKindWord + 1)) return LogLine("错误的游戏数据：玩家离开消息过短");
  const int32_t chair = body.Word(kLeftChairWord), kind = body.Word(kLeftKindWord);
  CMJGameApp* app = GetApp();
  if (!app) return;
  char line[256];
  // Handled before the chair check because this line names no player, so its chair word is not
  // looked at.
  if (kind == kKindFollowedDealer) {
    PlayAppSound(kSoundCalled, kSoundAsyncNoStop);
    std::snprintf(line, sizeof line, "<c=%d>闲家跟庄成功!\r\n", int(kSystemColour));
    AppendChat(line);
    return;
  }
  if (kind != kKindCameBack && kind != kKindLeft) return;
  // The clamp keeps an odd player count from widening the range: at 0 or below every chair is
  // refused, and no count lets a chair past kMJChairCount.
  if (chair < 0 || chair >= std::clamp(GetPlayerCount(), 0, kMJChairCount))
    return LogLine("错误的游戏数据：玩家离开消息的座位无效");
  const CString name = app->GetPlayerNameByChair(chair);
  if (kind == kKindCameBack) {
    // snprintf holds the line to 255 bytes and the closing zero, however long the name is.
    std::snprintf(line, sizeof line, "<c=%d>[系统]<c=%d>%s重新回到了游戏!\r\n", int(kSystemColour),
                  int(kNameColour), name.GetString());
    ResetIdleTicks();
  } else {
    std::snprintf(line, sizeof line, "<c=%d>[系统]<c=%d>%s离开了游戏!\r\n", int(kSystemColour), int(kNameColour),
                  name.GetString());
  }
  AppendChat(line);
}

int CQorvTableScene::OnGameEvent(EngineEvent event) {
  if (event.id >= uint32_t(kFirstGameEvent)) return OnDefaultGameEvent(event.id, event.param, event.target);
  return CMJScene::OnGameEvent(event);
}

// Answers 1 for every event, including ids it does not know.
int CQorvTableScene::OnDefaultGameEvent(uint32_t eventId, void* param, uint32_t) {
  switch (eventId) {
    case kEventQuitAtOnce: {
      GetTileRecord(kAreaHandStanding, kMJViewOwn, 0)->nCode = kMJNoTile;
      UpdateHand(kMJViewOwn);
      CMJGameApp* app = GetApp();
      CGameFrameLink* frame = app ? app->GetMainFrame() : nullptr;
      // Posted rather than sent, so this handler returns before the message is taken from the
      // queue.
      if (frame && frame->GetSafeHwnd()) ::PostMessage(frame->GetSafeHwnd(), WM_QUIT, 0, 0);
      break;
    }
    case kEventSettleConfirm:
      ConfirmSettlement();
      break;
    case kEventSettleDrag: {
      Entity* panel = Entities().GetEntity(nSettlePanel);
      const auto* input = static_cast<const InputState*>(param);
      // A panel still sliding in keeps its course.
      if (!panel || !input || !panel->IsVisible() || Entities().HasApplyForTarget(nSettlePanel)) break;
      const int32_t dx = input->words[InputState::kMoveX], dy = input->words[InputState::kMoveY];
      MoveEntityBy(panel, dx, dy);
      // The button is moved by the same distance as the panel, which keeps its place on it.
      if (pConfirmButton) pConfirmButton->MoveBy(dx, dy);
      break;
    }
    default:
      break;
  }
  return 1;
}

void CQorvTableScene::OnTimer(uint32_t id) {
  if (id == kFlowerTimer) {
    // Stopped before the work, so a timer that the work itself starts under this id is not stopped
    // with it.
    StopTableTimer(id);
    const int size = std::min(GetHandSize(), kHandRecords);
    for (int i = 0; i < size; ++i) {
      const MJTileRecord& r = *GetTileRecord(kAreaHandStanding, kMJViewOwn, i);
      if (r.bVisible && IsFlowerTile(r.nCode)) {
        ExecuteFlower(i);
        // One flower per firing: the exchange changes the hand, so the loop's indexes no longer
        // hold.
        break;
      }
    }
    return;
  }
  if (id == kSettleTimer) {
    StopTableTimer(id);
    ConfirmSettlement();
    return;
  }
  CMJScene::OnTimer(id);
}

void CQorvTableScene::PlayAppSound(UINT sound, DWORD flags) {
  // The clock's last seconds: the dialect voices count from the sound folder.
  const int seconds = int(sound) - int(kSoundClockBase);
  // The subtraction is signed, so a sound below the base gives a negative number and falls through
  // to the base class. kSoundClockBase + 3 gives 3 and plays "3.wav".
  if (flags == kSoundAsync && seconds >= 0 && seconds <= kCountdownFrom && GetSoundType() == kDialectSoundType) {
    char name[kCountdownNameSize];
    std::snprintf(name, sizeof name, "%d.wav", seconds);
    PlaySoundFile(name);
    return;
  }
  CMJScene::PlayAppSound(sound, flags);
}

void CQorvTableScene::PlaySoundFile(const char* fileName) {
  CMJGameApp* app = GetApp();
  if (!app || app->IsSilent() || !fileName || !*fileName) return;
  // The folder name is joined on directly, so GetExeDir must end in a separator.
  const std::string path = std::string(app->GetExeDir().GetString()) + "sound\\" + fileName;
  Entities().Sound().PlayEffectFile(path.c_str());
}
