/*
 * Checks the length of a game message from the server, then gives it to the handler for its code,
 * which passes it on to the game info, the panes, the seat painter or the table scene. Codes
 * outside the size table go to the base sink. Handlers ask the application for these receivers
 * anew on each message and skip one that is absent. Where several are served, the game info comes
 * first, since the panes build their text from it. Two flags carry state from one message to the
 * next, so that a hand's result is handled once.
 */
#include "mjtable/msg_router.h"

#include "framework/frame_link.h"
#include "messaging/ozl_log.h"
#include "mjtable/game_info.h"
#include "mjtable/mj_game_app.h"
#include "mjtable/scene_link.h"
#include "mjtable/seat_painter.h"
#include "platform/core/le_bytes.h"

using namespace mj_message;

namespace {
// Counts in dwords, not bytes: n = 3 reads bytes 12 to 15. It does not look at the body's length,
// so the caller must have made sure of 4 * (n + 1) bytes.
int32_t Dword(std::span<const uint8_t> body, size_t n) { return int32_t(LoadLe32(body.data() + 4 * n)); }

// What each handler reads: the highest dword it reads, plus one, in bytes.
struct MessageSize {
  // The value Dispatch switches on; a code listed here needs a case there as well.
  DWORD code;
  // A lower limit, not an exact length: a longer body is let through.
  size_t bytes;
};
// A handler that starts to read a higher dword needs its entry raised, as this table is what
// guards its reads. Dword 21 is the tile of a throw, so that entry is 4 * 22 = 88. A code without
// an entry goes to the base sink even if the switch in Dispatch has a case for it.
constexpr MessageSize kSizes[] = {
    {kHandData, kHandDataBytes},
    {kHandResult, kHandResultBytes},
    {kPlayerStarted, 16},      // dword 3: chair
    {kTileThrown, 88},         // dword 21: the tile
    {kTileDrawn, 12},          // dword 2: wall position
    {kSeeHandAsk, 4},          // dword 0: asking user
    {kSeeHandAnswer, 24},      // dword 5: allowed
    {kTilesDealt, 12},         // dword 2: count, then the tiles
    {kActionTimeout, 0},
    {kPengClaimed, 16},        // dword 3: chair
    {kPengMeld, 32},           // the meld's own tiles at 24 and 28
    {kChiClaimed, 16},
    {kChiMeld, 32},
    {kGangClaimed, 32},        // dwords 4-7: option words
    {kGangOnDiscardMeld, 48},  // dword 11: replacement's wall position
    {kConcealedGangMeld, 48},
    {kAddedGangMeld, 48},
    {kFlowerReplaced, 28},     // dword 6: replacement's wall position
    {kNetBroken, 0},
    {kPlayerLeftOrBack, 20},   // dword 4: kind
};
}  // namespace

// The base class gets the same pointer, so its own handlers and the mahjong ones work on one
// application object.
void CMJMsgRouter::SetMJApp(CMJGameApp* app) {
  m_pMJApp = app;
  SetApp(app);
}

long CMJMsgRouter::MinimumBytes(DWORD code) {
  // A result of 0 is a served message that may come without a body, such as kNetBroken; Dispatch
  // must keep it apart from -1.
  for (const MessageSize& size : kSizes)
    if (size.code == code) return long(size.bytes);
  return -1;
}

void CMJMsgRouter::Dispatch(DWORD code, std::span<const uint8_t> body) {
  const long needed = MinimumBytes(code);
  if (needed < 0) {
    // Framework messages take this way, and the base sink gets them without a length check from
    // here.
    CGameNotifySink::Dispatch(code, body);
    return;
  }
  // The cast cannot wrap, as negative values have returned above.
  if (body.size() < size_t(needed)) {
    OzlLog("game message %u refused: %zu bytes, %ld needed", unsigned(code), body.size(), needed);
    return;
  }
  switch (code) {
    case kHandData:
      // New hand data opens the next hand: both flags are cleared before the handler runs, so that
      // hand's result will be accepted.
      m_bHandSettled = m_bRepeatLogged = false;
      OnHandData(body);
      break;
    case kHandResult:
      if (m_bHandSettled) {
        if (!m_bRepeatLogged) OzlLog("hand result dropped: this hand's result came already");
        m_bRepeatLogged = true;
        break;
      }
      // Set before the handler runs, so a second result that came in while the first is still
      // being shown would already be dropped.
      m_bHandSettled = true;
      OnHandResult(body);
      break;
    case kPlayerStarted: OnPlayerStarted(body); break;
    case kTileThrown: OnTileThrown(body); break;
    case kTileDrawn: OnTileDrawn(body); break;
    case kSeeHandAsk: OnSeeHandAsk(body); break;
    case kSeeHandAnswer: OnSeeHandAnswer(body); break;
    case kTilesDealt: OnTilesDealt(body); break;
    case kActionTimeout: OnActionTimeout(body); break;
    case kPengClaimed: OnPengClaimed(body); break;
    case kPengMeld: OnPengMeld(body); break;
    case kChiClaimed: OnChiClaimed(body); break;
    case kChiMeld: OnChiMeld(body); break;
    case kGangClaimed: OnGangClaimed(body); break;
    case kGangOnDiscardMeld:
    case kConcealedGangMeld:
    // The three gang melds share a handler and a size; the code goes along so that the scene can
    // tell them apart.
    case kAddedGangMeld: OnGangMeld(code, body); break;
    case kFlowerReplaced: OnFlowerReplaced(body); break;
    case kNetBroken: OnNetBroken(body); break;
    case kPlayerLeftOrBack: OnPlayerLeftOrBack(body); break;
    default: break;
  }
}

void CMJMsgRouter::OnPlayerDataUpdate(std::span<const uint8_t> body) { CGameNotifySink::OnPlayerDataUpdate(body); }

void CMJMsgRouter::OnSessionClosed(std::span<const uint8_t> body) {
  CGameNotifySink::OnSessionClosed(body);
  // This message is not in kSizes, so its length is checked here: the highest dword read is 6,
  // which makes 4 * 7 = 28 bytes. A shorter body still gets the base class's handling above.
  if (!m_pMJApp || body.size() < 28) return;
  m_pMJApp->BringMainWindowToFront();
  const CString label = m_pMJApp->GetPlayerLabelByChair(Dword(body, 1));
  CString text;
  // A nonzero dword 2 selects the text with the deductions. Dwords 5 and 6 are negated for it, so
  // a stored -50 is shown as 50.
  if (Dword(body, 2))
    text.Format("%s 已经强行退出，游戏结束。(扣除%d两,%d分)", label.GetString(), -Dword(body, 6),
                -Dword(body, 5));
  else
    text.Format("%s 已经离开，游戏结束。", label.GetString());
  if (!m_pMJApp->GetMainFrame()) return;
  // The return value is not used: the close request is posted whatever the box answers.
  m_pMJApp->ConfirmBox(text, CMJGameApp::kConfirmSeconds, CMJGameApp::kConfirmStyle);
  m_pMJApp->PostCloseToMainWindow();
}

void CMJMsgRouter::OnHandData(std::span<const uint8_t> body) {
  if (!m_pMJApp) return;
  // Must stay ahead of the panes: the chat's round header is formatted from the game info, and
  // would otherwise describe the hand before.
  if (CMJGameInfo* info = m_pMJApp->GetGameInfo()) info->SetHandData(body);
  if (CMJPanesLink* panes = m_pMJApp->GetPanes()) panes->ShowRoundHeader();
  if (CMJSeatPainter* painter = m_pMJApp->GetPlayerTable()) painter->RefreshAllSeats();
  if (CMJSceneLink* scene = m_pMJApp->GetGameScene()) scene->OnNewHandData();
}

void CMJMsgRouter::OnHandResult(std::span<const uint8_t> body) {
  if (!m_pMJApp) return;
  // Stored first because the chat takes its result text from the game info and does not read the
  // body it is given.
  if (CMJGameInfo* info = m_pMJApp->GetGameInfo()) info->SetHandResult(body);
  CMJPanesLink* panes = m_pMJApp->GetPanes();
  if (panes) {
    panes->UpdateResults(body);
    panes->ShowHandResultText(body);
  }
  if (CGameFrameLink* frame = m_pMJApp->GetMainFrame())
    if (CGameTableViewLink* view = frame->GetTableView()) view->OnGameOver();
  if (CMJSceneLink* scene = m_pMJApp->GetGameScene()) scene->OnHandResult(body);
  // Asked for again now that the scene has handled the result; the table is entered only if the
  // frame still has a window.
  CGameFrameLink* frame = m_pMJApp->GetMainFrame();
  if (panes && frame && frame->GetSafeHwnd()) panes->EnterTable();
}

void CMJMsgRouter::OnPlayerStarted(std::span<const uint8_t> body) {
  if (!m_pMJApp) return;
  // The two receivers read different words of the record: the chat the user id in dword 0, the
  // painter the chair in dword 3.
  if (CMJPanesLink* panes = m_pMJApp->GetPanes()) panes->ShowPlayerStarted(body);
  if (CMJSeatPainter* painter = m_pMJApp->GetPlayerTable()) painter->MarkStarted(Dword(body, 3));
}

void CMJMsgRouter::OnTileThrown(std::span<const uint8_t> body) {
  if (!m_pMJApp) return;
  // The throw starts a new full second on the table's clock before the scene handles it.
  if (CMJPanesLink* panes = m_pMJApp->GetPanes()) panes->RestartTickTimer();
  if (CMJSceneLink* scene = m_pMJApp->GetGameScene()) scene->OnTileThrown(body);
}

void CMJMsgRouter::OnSeeHandAsk(std::span<const uint8_t> body) {
  if (!m_pMJApp) return;
  const uint32_t asker = uint32_t(Dword(body, 0));
  // A refused request ends here without a card and without an answer from this handler.
  if (m_pMJApp->IsRejectingSeeHand() || m_pMJApp->IsUnwelcome(asker)) return;
  if (CMJPanesLink* panes = m_pMJApp->GetPanes()) panes->ShowPlayerCard(asker);
}

void CMJMsgRouter::OnSeeHandAnswer(std::span<const uint8_t> body) {
  if (!m_pMJApp) return;
  if (CMJSceneLink* scene = m_pMJApp->GetGameScene()) scene->OnSeeHandAnswer(body);
  if (CMJPanesLink* panes = m_pMJApp->GetPanes()) panes->ShowSeeHandAnswer(body);
}

void CMJMsgRouter::OnTilesDealt(std::span<const uint8_t> body) {
  const int32_t count = Dword(body, 2);
  // The size table vouches for the first 12 bytes only, so the tiles are measured here: 13 tiles
  // need 12 + 4 * 13 = 64 bytes. The negative test has to come before the cast to size_t, which
  // would turn -1 into a huge number.
  if (count < 0 || count > kDealtMaxTiles || body.size() < 12 + 4 * size_t(count)) {
    OzlLog("game message %u refused: %d tiles in %zu bytes", unsigned(kTilesDealt), int(count), body.size());
    return;
  }
  if (CMJSceneLink* s = Scene()) s->OnTilesDealt(body);
}

void CMJMsgRouter::OnNetBroken(std::span<const uint8_t>) {
  if (!m_pMJApp) return;
  // The exit reason is set before the hall is notified, and the hall is notified while the main
  // window still exists, since that notice is about the window. Destroying the window comes last.
  m_pMJApp->EndWith(hall_link::ClientExit::kServerLost);  // the server dropped this client
  m_pMJApp->NotifyHall();
  m_pMJApp->ShowMessageBox("网络连接中断，请重新登录大厅");
  m_pMJApp->DestroyMainWindow();
}

// Null without an application or a scene; the handlers below then drop the message without a log
// line.
CMJSceneLink* CMJMsgRouter::Scene() { return m_pMJApp ? m_pMJApp->GetGameScene() : nullptr; }

// The handlers that only hand the message to its scene operation.
void CMJMsgRouter::OnTileDrawn(std::span<const uint8_t> body) { if (CMJSceneLink* s = Scene()) s->OnTileDrawn(body); }
void CMJMsgRouter::OnActionTimeout(std::span<const uint8_t> body) { if (CMJSceneLink* s = Scene()) s->OnActionTimeout(body); }
void CMJMsgRouter::OnPengClaimed(std::span<const uint8_t> body) { if (CMJSceneLink* s = Scene()) s->OnPengClaimed(body); }
void CMJMsgRouter::OnPengMeld(std::span<const uint8_t> body) { if (CMJSceneLink* s = Scene()) s->OnPengMeld(body); }
void CMJMsgRouter::OnChiClaimed(std::span<const uint8_t> body) { if (CMJSceneLink* s = Scene()) s->OnChiClaimed(body); }
void CMJMsgRouter::OnChiMeld(std::span<const uint8_t> body) { if (CMJSceneLink* s = Scene()) s->OnChiMeld(body); }
void CMJMsgRouter::OnGangClaimed(std::span<const uint8_t> body) { if (CMJSceneLink* s = Scene()) s->OnGangClaimed(body); }
void CMJMsgRouter::OnFlowerReplaced(std::span<const uint8_t> body) { if (CMJSceneLink* s = Scene()) s->OnFlowerReplaced(body); }
void CMJMsgRouter::OnPlayerLeftOrBack(std::span<const uint8_t> body) { if (CMJSceneLink* s = Scene()) s->OnPlayerLeftOrBack(body); }
void CMJMsgRouter::OnGangMeld(DWORD message_id, std::span<const uint8_t> body) {
  if (CMJSceneLink* s = Scene()) s->OnGangMeld(message_id, body);
}
