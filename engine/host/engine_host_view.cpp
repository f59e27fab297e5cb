/*
 * Binds a scene to a window and drives it. AttachGame must come first; the engine's screen is then
 * made either at the initial update or when the game-ready message arrives, and that message
 * starts both timers and marks the view started. From then on timer ticks and idle messages choose
 * between the fast and the parked pace, with frameTimerMs_ serving as the parked flag and
 * hoverRunning_ mirroring the hover timer. Mouse and key input is dropped until the screen is
 * ready.
 */
#include "engine/host/engine_host_view.h"

#include <algorithm>

#include "engine/core/game_base.h"
#include "engine/core/input_controller.h"
#include "engine/resource/resource_manager.h"
#include "framework/panes/pane_messages.h"
#include "platform/afx/win_thread.h"
#include "platform/gdi/gdi.h"
#include "platform/win/input.h"

IMPLEMENT_DYNAMIC(CQVGameTableView, CGameTableView)

BEGIN_MESSAGE_MAP(CQVGameTableView, CGameTableView)
  ON_MESSAGE(WM_GAME_READY, OnGameReady)
  ON_WM_TIMER()
  ON_MESSAGE(WM_IDLEUPDATECMDUI, OnIdleUpdateCmdUI)
  ON_WM_SETCURSOR()
  ON_WM_SIZE()
  ON_WM_MOUSEMOVE()
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONDBLCLK()
  ON_WM_LBUTTONUP()
  ON_WM_RBUTTONDOWN()
  ON_WM_RBUTTONUP()
  ON_MESSAGE(WM_MBUTTONDOWN, OnMButtonDownMessage)
  ON_MESSAGE(WM_MBUTTONUP, OnMButtonUpMessage)
  ON_WM_MOUSEWHEEL()
  ON_WM_KEYDOWN()
  ON_WM_KEYUP()
  ON_WM_DESTROY()
END_MESSAGE_MAP()

namespace {

constexpr UINT kFirstKeyMessage = 0x100, kLastKeyMessage = 0x108;

// The words are read as signed, so a point left of or above the client area stays negative: 0xFFFF
// is -1, not 65535.
CPoint PointOf(LPARAM l) { return CPoint(SHORT(LOWORD(uintptr_t(l))), SHORT(HIWORD(uintptr_t(l)))); }

}  // namespace

CQVGameTableView::CQVGameTableView(UINT templateId) : CGameTableView(templateId) {}

int CQVGameTableView::AttachGame(GameBase* game) {
  engine_ = game;
  if (!game) return 0;
  // The host is set before OnCreate so the scene can already reach it while it is being created. A
  // null game detaches the view, and the handlers then do nothing.
  game->SetHost(this);
  if (!game->OnCreate()) return 0;
  game->SetDefaults();
  game->OnAttachView();
  game->InitSystem();
  return 1;
}

// 1 makes the screen in OnInitialUpdate, 0 in OnGameReady; with another value neither does, and
// the owner has to call InitEngineScreen itself.
void CQVGameTableView::SetInitScreenOnUpdate(int flag) {
  if (!started_) initScreenOnUpdate_ = flag;
}

bool CQVGameTableView::ScreenReady() const { return engine_ && engine_->IsScreenReady(); }

void CQVGameTableView::TakeWindowOrigin() {
  CRect r;
  GetWindowRect(&r);
  engine_->SetWindowOrigin(r.left, r.top);
}

void CQVGameTableView::InitEngineScreen() {
  if (!engine_ || started_) return;
  if (clientWidth_ <= 0 || clientHeight_ <= 0) {
    // No size message yet: the window's own client size.
    CRect client;
    GetClientRect(&client);
    clientWidth_ = client.Width();
    clientHeight_ = client.Height();
  }
  CDC* dc = GetWindowDC();
  // The screen must exist before its origin is set and before the scene hears of it; the device
  // context is held until both notices have returned.
  engine_->InitScreen(dc, clientWidth_, clientHeight_);
  TakeWindowOrigin();
  engine_->OnScreenCreated();
  engine_->OnScreenReady();
  ReleaseDC(dc);
}

void CQVGameTableView::OnInitialUpdate() {
  CGameTableView::OnInitialUpdate();
  if (initScreenOnUpdate_ == 1) InitEngineScreen();
}

LRESULT CQVGameTableView::OnGameReady(WPARAM, LPARAM) {
  if (!engine_) return 0;
  if (initScreenOnUpdate_ == 0) InitEngineScreen();
  SetTimer(frameTimer_, kFrameTimerMs);
  frameTimerMs_ = kFrameTimerMs;
  hoverTimer_ = ResourceManager::GetInstance().NewTimerId();
  SetTimer(hoverTimer_, kHoverTimerMs);
  // Set together with SetTimer, because later code trusts this flag instead of asking the system
  // whether the timer runs.
  hoverRunning_ = true;
  AfxAddIdleUpdateWindow(m_hWnd);
  engine_->OnStart();
  engine_->OnStarted();
  // Set only after the scene's start calls, so idle messages handled during them are ignored.
  started_ = true;
  // A screen made at the initial update may have been resized before the start, when OnSize does
  // not report view changes; this call makes up for it.
  if (initScreenOnUpdate_ == 1) engine_->OnViewChanged();
  return 0;
}

void CQVGameTableView::OnTimer(UINT_PTR id) {
  if (!engine_) return;
  if (id == frameTimer_) {
    engine_->Tick();
    PaceFrameTimer();
  } else if (hoverTimer_ && id == hoverTimer_) {
    // The hover events go first, so a parked engine's tick in the same wake already sees them.
    HoverTick();
    if (Parked()) {
      engine_->Tick();
      PaceFrameTimer();
    }
    PaceHoverTimer();
  } else {
    engine_->OnTimer(uint32_t(id));
  }
}

LRESULT CQVGameTableView::OnIdleUpdateCmdUI(WPARAM, LPARAM) {
  // What the messages just handled gave the engine is drawn at the frame
  // it would have been.
  if (!engine_ || !started_) return 0;
  // This may end the parking, which is why Parked is asked again before the idle call.
  if (Parked()) PaceFrameTimer();
  if (Parked()) engine_->OnParkedIdle();
  // The cursor came back over a child of the view, whose mouse messages
  // the view does not see.
  if (CursorOverWindow()) StartHoverTimer();
  return 0;
}

// Runs on every mouse move once started, so a running timer is left alone: setting it again would
// restart its 100 ms, and steady movement would keep the tick from ever coming. After
// KillEngineTimers a late message cannot revive it.
void CQVGameTableView::StartHoverTimer() {
  // The next hover tick tells the engine of the cursor, as it would have
  // with the timer running.
  if (hoverRunning_ || !hoverTimer_ || timersKilled_) return;
  hoverRunning_ = true;
  SetTimer(hoverTimer_, kHoverTimerMs);
}

UINT CQVGameTableView::FrameTimerMsFor(const GameBase& engine) {
  // Nine idle frames keep the 1 ms pace; ten with nothing pending give 100, ten with work pending
  // still give 1.
  const bool idle = engine.IdleFrames() >= kIdleFramesBeforeFrameTicks && !engine.HasPendingWork();
  return idle ? kHoverTimerMs : kFrameTimerMs;
}

void CQVGameTableView::PaceFrameTimer() {
  const UINT wanted = FrameTimerMsFor(*engine_);
  if (wanted == frameTimerMs_) return;
  // Stored first, since Parked below reads it. The 100 ms value is never given to the frame timer:
  // parked means that timer is killed and the hover timer does the ticking, so the hover timer has
  // to be reconsidered afterwards.
  frameTimerMs_ = wanted;
  if (Parked()) KillTimer(frameTimer_);
  else SetTimer(frameTimer_, kFrameTimerMs);
  PaceHoverTimer();
}

void CQVGameTableView::PaceHoverTimer() {
  // Outside the window the hover tick has nothing to tell; it only stays
  // to tick a parked engine that needs it.
  const bool wanted = cursorInside_ || (Parked() && engine_->NeedsIdleTicks());
  if (wanted == hoverRunning_) return;
  hoverRunning_ = wanted;
  if (wanted) SetTimer(hoverTimer_, kHoverTimerMs);
  else KillTimer(hoverTimer_);
}

bool CQVGameTableView::CursorOverWindow() {
  POINT cursor{};
  ::GetCursorPos(&cursor);
  CRect window;
  GetWindowRect(&window);
  return ::PtInRect(&window, cursor) != FALSE;
}

// Enter and leave are reported once, on the change; the hover call repeats on each tick inside and
// follows the enter call.
void CQVGameTableView::HoverTick() {
  if (CursorOverWindow()) {
    if (!cursorInside_) {
      cursorInside_ = true;
      engine_->OnMouseEnter();
    }
    engine_->OnHoverTimer(uint32_t(hoverTimer_));
  } else if (cursorInside_) {
    cursorInside_ = false;
    engine_->OnMouseLeave();
  }
}

void CQVGameTableView::KillEngineTimers() {
  // The engine is done: no idle wake may start its frames again.
  AfxRemoveIdleUpdateWindow(m_hWnd);
  // Back to the fast value so that Parked is false and neither idle messages nor a queued hover
  // tick treats the engine as parked.
  frameTimerMs_ = kFrameTimerMs;
  KillTimer(frameTimer_);
  if (hoverTimer_) KillTimer(hoverTimer_);
  hoverRunning_ = false;
  timersKilled_ = true;
}

int32_t CQVGameTableView::AverageFrameTime(int32_t cost) {
  // Wraps before writing, so the oldest cost is overwritten. The sum is always divided by all 100
  // slots, which start at zero: after ten costs of 20 the result is 2.
  position_ %= kCostSlots;
  costs_[position_++] = cost;
  int64_t sum = 0;
  for (int32_t c : costs_) sum += c;
  return int32_t(sum / kCostSlots);
}

bool CQVGameTableView::IsMainWindowVisible() {
  CWnd* main = AfxGetMainWnd();
  return main ? main->IsWindowVisible() : IsWindowVisible();
}

// FALSE leaves the background unerased, which avoids a flash before OnDraw copies the engine's
// picture.
void CQVGameTableView::InvalidateDevice(const RECT& rect) { ::InvalidateRect(m_hWnd, &rect, FALSE); }

BOOL CQVGameTableView::OnSetCursor(CWnd*, UINT, UINT) {
  if (engine_)
    if (InputController* input = engine_->GetInputController()) input->ApplyCursor();
  // The base handler is not called, so default processing does not replace the cursor just
  // applied.
  return FALSE;
}

void CQVGameTableView::OnDraw(CDC* dc) {
  if (engine_) engine_->BlitToScreen(dc);
}

void CQVGameTableView::OnSize(UINT type, int cx, int cy) {
  CGameTableView::OnSize(type, cx, cy);
  // Kept even before the screen exists, because InitEngineScreen takes its size from here.
  clientWidth_ = cx;
  clientHeight_ = cy;
  if (!ScreenReady()) return;
  CDC* dc = GetDC();
  engine_->OnSize(dc, cx, cy);
  TakeWindowOrigin();
  if (started_) engine_->OnViewChanged();
  ReleaseDC(dc);
}

void CQVGameTableView::OnMouseMove(UINT flags, CPoint p) {
  // The hover timer stops once the cursor is found outside; the first move back over the view
  // restarts it.
  if (started_) StartHoverTimer();
  if (ScreenReady()) engine_->OnMouseMove(flags, p.x, p.y);
}
void CQVGameTableView::OnLButtonDown(UINT flags, CPoint p) {
  if (ScreenReady()) engine_->OnLButtonDown(flags, p.x, p.y);
}
void CQVGameTableView::OnLButtonUp(UINT flags, CPoint p) {
  if (ScreenReady()) engine_->OnLButtonUp(flags, p.x, p.y);
}
void CQVGameTableView::OnRButtonDown(UINT flags, CPoint p) {
  if (ScreenReady()) engine_->OnRButtonDown(flags, p.x, p.y);
}
void CQVGameTableView::OnRButtonUp(UINT flags, CPoint p) {
  if (ScreenReady()) engine_->OnRButtonUp(flags, p.x, p.y);
}
LRESULT CQVGameTableView::OnMButtonDownMessage(WPARAM flags, LPARAM point) {
  const CPoint p = PointOf(point);
  if (ScreenReady()) engine_->OnMButtonDown(uint32_t(flags), p.x, p.y);
  return 0;
}
LRESULT CQVGameTableView::OnMButtonUpMessage(WPARAM flags, LPARAM point) {
  const CPoint p = PointOf(point);
  if (ScreenReady()) engine_->OnMButtonUp(uint32_t(flags), p.x, p.y);
  return 0;
}

BOOL CQVGameTableView::OnMouseWheel(UINT flags, short delta, CPoint p) {
  if (ScreenReady()) engine_->OnMouseWheel(flags, delta, p.x, p.y);
  return TRUE;
}

void CQVGameTableView::OnKeyDown(UINT key, UINT repeat, UINT flags) {
  if (ScreenReady()) engine_->OnKeyDown(key, repeat, flags);
  // The message still gets its default processing after the engine has seen it.
  Default();
}

void CQVGameTableView::OnKeyUp(UINT key, UINT repeat, UINT flags) {
  if (ScreenReady()) engine_->OnKeyUp(key, repeat, flags);
  Default();
}

void CQVGameTableView::OnDestroy() {
  AfxRemoveIdleUpdateWindow(m_hWnd);
  // Cleanup runs while the window still exists, before the base class handles its destruction.
  if (engine_) engine_->Cleanup();
  CGameTableView::OnDestroy();
}

BOOL CQVGameTableView::PreTranslateMessage(MSG* msg) {
  if (msg->message < kFirstKeyMessage || msg->message > kLastKeyMessage)
    return CGameTableView::PreTranslateMessage(msg);
  // Keys typed into a child reach the engine too. A key addressed to the
  // view itself is left to the normal dispatch alone, so the engine gets
  // it once and a hotkey never clicks twice.
  if (msg->hwnd != m_hWnd) ::SendMessageA(m_hWnd, msg->message, msg->wParam, msg->lParam);
  return FALSE;
}
