/*
 * Gives the table scene a window: it owns the child buttons and an off-screen buffer, turns window
 * messages into scene calls, and carries out what the scene asks of its surface. AttachScene links
 * the two; the scene then paints through RepaintArea or PaintOver, which compose the full table in
 * the buffer and copy one rectangle to the window. A size or skin change sets redraw_, and
 * EnsureBackBuffer makes the buffer anew at the next paint. The buttons must exist before the
 * scene starts its table, and OnDestroy detaches the scene before the base class finishes.
 */
#include "mjtable/scene/gdi_table_view.h"

#include <iterator>

#include "framework/game_skin.h"
#include "framework/panes/pane_messages.h"
#include "framework/skin_library.h"
#include "mjtable/game_info.h"
#include "mjtable/mj_connection.h"
#include "mjtable/mj_game_app.h"
#include "mjtable/seat_painter.h"
#include "platform/gdi/gdi.h"

IMPLEMENT_DYNCREATE(CMJGameTableView, CGameTableView)

BEGIN_MESSAGE_MAP(CMJGameTableView, CGameTableView)
  ON_WM_TIMER()
  ON_WM_SIZE()
  ON_WM_MOUSEMOVE()
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONDBLCLK()
  ON_WM_RBUTTONDOWN()
  ON_WM_RBUTTONUP()
  ON_WM_DESTROY()
  ON_MESSAGE(WM_GAME_READY, OnGameReady)
  ON_COMMAND(CMJGameTableView::kStartButton, OnStart)
  ON_COMMAND(CMJGameTableView::kSeeHandButton, OnSeeHand)
  ON_COMMAND(CMJGameTableView::kPengButton, OnPeng)
  ON_COMMAND(CMJGameTableView::kGangButton, OnGang)
  ON_COMMAND(CMJGameTableView::kChiButton, OnChi)
  ON_COMMAND(CMJGameTableView::kHuButton, OnHu)
  ON_COMMAND(CMJGameTableView::kPassButton, OnPass)
END_MESSAGE_MAP()

namespace {
struct OperationButton {
  UINT id;
  const char* caption;
};
// The position here is also the index into operations_, in CreateButtons and in Button alike, so
// both follow when the order changes.
constexpr OperationButton kOperationButtons[5] = {{CMJGameTableView::kHuButton, "胡"},
                                                  {CMJGameTableView::kGangButton, "杠"},
                                                  {CMJGameTableView::kPengButton, "碰"},
                                                  {CMJGameTableView::kChiButton, "吃"},
                                                  {CMJGameTableView::kPassButton, "过"}};
}  // namespace

CMJGameTableView::CMJGameTableView(UINT template_id) : CGameTableView(template_id) {
  SetBackgroundColour(kDefaultTableColour);
}

CMJGameTableView::~CMJGameTableView() { FreeBackBuffer(); }

void CMJGameTableView::AttachScene(CMJGdiScene* scene, CMJSeatPainter* painter) {
  scene_ = scene;
  painter_ = painter;
  if (!scene_) return;
  scene_->SetSurface(this);
  // A scene attached before the window exists gets its size later, in OnInitialUpdate.
  if (GetSafeHwnd()) {
    RECT client{};
    GetClientRect(&client);
    scene_->SetViewSize(int(client.right), int(client.bottom));
  }
}

void CMJGameTableView::OnInitialUpdate() {
  CGameTableView::OnInitialUpdate();
  // StartTable places and hides the buttons through this view, and those calls do nothing for a
  // button without a window, so the buttons come first.
  CreateButtons();
  RECT client{};
  GetClientRect(&client);
  if (scene_) {
    scene_->SetViewSize(int(client.right), int(client.bottom));
    scene_->StartTable();
  }
  LayoutButtons(int(client.right), int(client.bottom));
}

void CMJGameTableView::CreateButtons() {
  // The start button stands for the whole set: once it has a window, a second call creates
  // nothing. The buttons start hidden, as WS_VISIBLE is left out, and the operation buttons
  // disabled as well.
  if (start_.GetSafeHwnd()) return;
  const RECT none{0, 0, 0, 0};
  start_.Create("开始", WS_CHILD | BS_PUSHBUTTON, none, this, kStartButton);
  see_hand_.Create("请求看牌", WS_CHILD | BS_PUSHBUTTON, none, this, kSeeHandButton);
  for (size_t i = 0; i < std::size(kOperationButtons); ++i)
    operations_[i].Create(kOperationButtons[i].caption, WS_CHILD | BS_PUSHBUTTON | WS_DISABLED, none, this,
                          kOperationButtons[i].id);
}

// Gives null for an id that is not a button of this view. Callers test for that and for the window
// handle, since the scene may ask before the buttons are created.
CButton* CMJGameTableView::Button(UINT id) {
  if (id == kStartButton) return &start_;
  if (id == kSeeHandButton) return &see_hand_;
  for (size_t i = 0; i < std::size(kOperationButtons); ++i)
    if (kOperationButtons[i].id == id) return &operations_[i];
  return nullptr;
}

void CMJGameTableView::LayoutButtons(int cx, int cy) {
  // A size message can arrive before CreateButtons has run.
  if (!see_hand_.GetSafeHwnd()) return;
  CMJGameInfo* info = scene_ ? scene_->GetGameInfo() : nullptr;
  // Without a scene the fallbacks apply: at cy = 600 the see-hand button is 24 high with its top
  // at 576, and the start button is placed from a mark top of 440.
  const int h = info ? info->GetLabelHeight() : 24;
  see_hand_.MoveWindow(0, cy - h, 70, h);
  // The start stands clear above the own thrown-tile mark, which shows the
  // win stamp when the hand it starts after was won by the own seat.
  const int mark_top = scene_ ? int(scene_->GetThrownMarkRect(kMJViewOwn).top) : cy - 160;
  start_.MoveWindow(cx / 2 - kStartWidth / 2, mark_top - kStartHeight - kStartGap, kStartWidth, kStartHeight);
  if (scene_) scene_->LayoutOperationButtons();
}

void CMJGameTableView::EnableButton(UINT id, BOOL enable) {
  CButton* b = Button(id);
  if (b && b->GetSafeHwnd()) b->EnableWindow(enable);
}

void CMJGameTableView::ShowButton(UINT id, BOOL show) {
  CButton* b = Button(id);
  if (b && b->GetSafeHwnd()) b->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

BOOL CMJGameTableView::IsButtonVisible(UINT id) {
  CButton* b = Button(id);
  // IsWindowVisible is also false while a parent window is hidden. The scene ignores a start press
  // when this returns false.
  return b && b->GetSafeHwnd() && b->IsWindowVisible();
}

void CMJGameTableView::PlaceButton(UINT id, const RECT& rect) {
  CButton* b = Button(id);
  if (b && b->GetSafeHwnd())
    b->MoveWindow(int(rect.left), int(rect.top), int(rect.right - rect.left), int(rect.bottom - rect.top));
}

void CMJGameTableView::SetButtonText(UINT id, const char* text) {
  CButton* b = Button(id);
  if (b && b->GetSafeHwnd()) b->SetWindowText(text);
}

void CMJGameTableView::ApplySkin() {
  CMJGameApp* app = scene_ ? scene_->GetApp() : nullptr;
  CGameSkin* skin = app ? app->GetSkin() : nullptr;
  SetBackgroundColour(skin ? skin->ReadColor("CommColors", "TableColor", kDefaultTableColour)
                           : kDefaultTableColour);
  cloth_.DeleteObject();
  if (HBITMAP cloth = CSkinLibrary::Instance().GetBitmapRes("TableCloth")) cloth_.Attach(cloth);
  // The former cloth's handle is gone by now, so the base gets the new one, or null when the skin
  // has no cloth, before the background is rebuilt.
  SetSourceBitmap(cloth_.GetSafeHandle() ? HBITMAP(cloth_) : nullptr);
  RebuildBackground();
  redraw_ = true;
  if (scene_) scene_->ApplySkin();
  if (painter_) painter_->LoadDealerMark();
  if (GetSafeHwnd()) Invalidate(FALSE);
}

void CMJGameTableView::FreeBackBuffer() {
  // GDI does not delete a bitmap that is still selected into a DC, so the DC's first bitmap goes
  // back in before both are freed.
  if (old_bitmap_) back_dc_.SelectObject(old_bitmap_);
  old_bitmap_ = nullptr;
  back_bitmap_.DeleteObject();
  back_dc_.DeleteDC();
}

bool CMJGameTableView::EnsureBackBuffer() {
  if (!redraw_ && back_dc_.GetSafeHdc()) return true;
  FreeBackBuffer();
  RECT client{};
  GetClientRect(&client);
  // A minimised view has no client area. redraw_ stays set here and on the failure below, so the
  // next paint tries again.
  if (client.right <= 0 || client.bottom <= 0) return false;
  CDC* window = GetDC();
  // The bitmap is made compatible with the window, not with back_dc_: a new memory DC holds a
  // monochrome bitmap, and one matching it would lose the colours.
  const bool made = window && back_dc_.CreateCompatibleDC(window) &&
                    back_bitmap_.CreateCompatibleBitmap(window, int(client.right), int(client.bottom));
  if (window) ReleaseDC(window);
  if (!made) {
    FreeBackBuffer();
    return false;
  }
  old_bitmap_ = back_dc_.SelectObject(&back_bitmap_);
  redraw_ = false;
  return true;
}

// The order is the stacking: background first, then the seats, then the scene's table over both.
void CMJGameTableView::PaintInto(CDC& dc) {
  RECT client{};
  GetClientRect(&client);
  PaintBackground(&dc, client);
  if (painter_) painter_->RefreshSeats(dc);
  if (scene_) scene_->RepaintTable(dc);
}

void CMJGameTableView::OnDraw(CDC* dc) {
  if (!dc || !EnsureBackBuffer()) return;
  PaintInto(back_dc_);
  RECT client{};
  GetClientRect(&client);
  dc->BitBlt(0, 0, int(client.right), int(client.bottom), &back_dc_, 0, 0, SRCCOPY);
  // The skin library keeps the drawn table as the view's background.
  CSkinLibrary::Instance().SetBackgroundDC(m_hWnd, back_dc_.GetSafeHdc());
  painted_ = 1;
}

// Brings only the buffer up to date; nothing is copied to the window here.
void CMJGameTableView::Repaint() {
  if (!EnsureBackBuffer()) return;
  PaintInto(back_dc_);
  painted_ = 1;
}

// Copies straight to the window without waiting for a paint message, so an animation step shows
// while the table waits. Buffer and view share the same coordinates.
void CMJGameTableView::ShowArea(const RECT& rect) {
  CDC* window = GetDC();
  if (!window) return;
  window->BitBlt(int(rect.left), int(rect.top), int(rect.right - rect.left), int(rect.bottom - rect.top),
                 &back_dc_, int(rect.left), int(rect.top), SRCCOPY);
  ReleaseDC(window);
}

void CMJGameTableView::RepaintArea(const RECT& rect) {
  if (!GetSafeHwnd() || !EnsureBackBuffer()) return;
  // The whole table is composed, but only rect is copied. A change outside it stays unseen until
  // its own area is shown or the view is drawn.
  PaintInto(back_dc_);
  ShowArea(rect);
}

void CMJGameTableView::PaintOver(const RECT& rect, const std::function<void(HDC)>& paint) {
  if (!GetSafeHwnd() || !EnsureBackBuffer()) return;
  // Starting from a fresh table keeps one dice frame from piling up on the one before.
  PaintInto(back_dc_);
  paint(back_dc_.GetSafeHdc());
  ShowArea(rect);
}

void CMJGameTableView::CaptureMouse() {
  if (GetSafeHwnd() && ::GetCapture() != m_hWnd) SetCapture();
}

void CMJGameTableView::ReleaseMouse() {
  // The capture is released only if this view holds it, so another window's capture is left alone.
  if (GetSafeHwnd() && ::GetCapture() == m_hWnd) ::ReleaseCapture();
}

POINT CMJGameTableView::GetCursorInView() {
  POINT p{};
  ::GetCursorPos(&p);
  // Without a window the point stays in screen coordinates.
  if (GetSafeHwnd()) ScreenToClient(&p);
  return p;
}

void CMJGameTableView::StartTickTimer() {
  if (GetTickTimerId()) KillTimer(GetTickTimerId());
  // SetTimer gives 0 on failure, and a stored 0 reads as a stopped clock in RestartTickTimer.
  SetTickTimerId(SetTimer(kGdiTickTimer, kGdiTickMs));
}

void CMJGameTableView::RestartTickTimer() {
  // Only a running clock starts its next second afresh.
  if (GetTickTimerId()) StartTickTimer();
}

void CMJGameTableView::EnterTable() {
  if (scene_) scene_->EnterTable();
}

void CMJGameTableView::OnTimer(UINT_PTR id) {
  if (id == kSeeHandLockTimer) {
    // The lock is over: another request may go.
    KillTimer(id);
    if (see_hand_.GetSafeHwnd()) see_hand_.EnableWindow(TRUE);
    return;
  }
  // Other ids go on to the scene, such as its indicator and flash timers.
  if (scene_) scene_->OnTimer(uint32_t(id));
}

void CMJGameTableView::OnSize(UINT type, int cx, int cy) {
  redraw_ = true;
  CGameTableView::OnSize(type, cx, cy);
  // The scene learns the new size before LayoutButtons, which takes the start button's place from
  // the scene's thrown-mark rectangle. An empty size is not passed on, so the scene keeps its last
  // one.
  if (scene_ && cx > 0 && cy > 0) scene_->SetViewSize(cx, cy);
  LayoutButtons(cx, cy);
}

void CMJGameTableView::OnMouseMove(UINT flags, CPoint point) {
  if (scene_) SetCursorMode(scene_->OnHandMouseMove(flags, point.x, point.y));
}

void CMJGameTableView::OnLButtonDown(UINT flags, CPoint point) {
  if (scene_) scene_->OnHandLeftButtonDown(flags, point.x, point.y);
}

void CMJGameTableView::OnRButtonDown(UINT flags, CPoint point) {
  if (!scene_) return;
  const int mode = scene_->OnHandRightButtonDown(flags, point.x, point.y);
  SetCursorMode(mode);
  // Windows sends no WM_SETCURSOR while a window holds the mouse capture, so the cursor of a drag
  // is set directly.
  if (mode == CMJGdiScene::kCursorMove) ::SetCursor(::LoadCursor(nullptr, IDC_SIZEALL));
}

void CMJGameTableView::OnRButtonUp(UINT flags, CPoint point) {
  // A pending operation blocks the drop, such as a pong waiting for the clock (state 1) or a chow
  // choice (state 3).
  if (!scene_ || scene_->IsWatching() || scene_->GetOperationState() != 0) return;
  SetCursorMode(scene_->OnHandRightButtonUp(flags, point.x, point.y));
}

LRESULT CMJGameTableView::OnGameReady(WPARAM, LPARAM) {
  if (painter_) painter_->LoadSeatData();
  const bool watching = scene_ && scene_->IsWatching();
  CMJGameInfo* info = scene_ ? scene_->GetGameInfo() : nullptr;
  // A player who comes back to a running hand gets the table rebuilt from the game info; otherwise
  // a player gets the start button. A watcher gets neither, only the see-hand button.
  if (scene_ && !watching && info && info->IsHandRunning()) {
    scene_->RebuildTable();
    if (painter_) painter_->RefreshAllSeats();
  } else if (scene_ && !watching) {
    scene_->ShowStartControl(1);
  }
  if (see_hand_.GetSafeHwnd()) see_hand_.ShowWindow(watching ? SW_SHOW : SW_HIDE);
  Invalidate(FALSE);
  return 0;
}

void CMJGameTableView::OnStart() {
  if (scene_) scene_->OnStartPressed();
}

void CMJGameTableView::OnSeeHand() {
  if (!scene_ || !scene_->IsWatching()) return;
  // Only while the watched seat shows no tiles of its own and a hand runs.
  CMJGameInfo* info = scene_->GetGameInfo();
  // CountHandRecords gives the last index, not a number of tiles: 0 means one tile is there, and a
  // negative value means none.
  if (scene_->CountHandRecords(kMJViewOwn) >= 0 || !info || !info->IsHandRunning()) return;
  scene_->PlayAppSound(kSoundClick, 0);
  // The button stays disabled until this timer fires in OnTimer, which limits how often a watcher
  // can ask.
  SetTimer(kSeeHandLockTimer, kSeeHandLockMs);
  see_hand_.EnableWindow(FALSE);
  CMJGameApp* app = scene_->GetApp();
  if (CMJConnection* connection = app ? app->GetConnection() : nullptr) connection->SendSeeHandAsk();
}

void CMJGameTableView::OnPeng() {
  if (scene_) scene_->OnPengButton();
}
void CMJGameTableView::OnGang() {
  if (scene_) scene_->OnGangButton();
}
void CMJGameTableView::OnChi() {
  if (scene_) scene_->OnChiButton();
}
void CMJGameTableView::OnHu() {
  if (scene_) scene_->OnHuButton();
}
void CMJGameTableView::OnPass() {
  if (scene_) scene_->OnPassButton();
}

void CMJGameTableView::OnDestroy() {
  StopTickTimer();
  // The scene tests its surface for null before using it, so clearing it here keeps later scene
  // calls away from a destroyed view.
  if (scene_) scene_->SetSurface(nullptr);
  FreeBackBuffer();
  CGameTableView::OnDestroy();
}
