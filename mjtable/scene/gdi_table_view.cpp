#include "mjtable/scene/gdi_table_view.h"

#include "mjtable/seat_painter.h"
#include "platform/gdi/gdi.h"

IMPLEMENT_DYNAMIC(CMJGameTableView, CGameTableView)

BEGIN_MESSAGE_MAP(CMJGameTableView, CGameTableView)
  ON_WM_TIMER()
  ON_WM_SIZE()
  ON_WM_MOUSEMOVE()
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONDBLCLK()
  ON_WM_RBUTTONDOWN()
  ON_WM_RBUTTONUP()
  ON_WM_DESTROY()
END_MESSAGE_MAP()

CMJGameTableView::CMJGameTableView(UINT template_id) : CGameTableView(template_id) {
  SetBackgroundColour(kDefaultTableColour);
}

CMJGameTableView::~CMJGameTableView() { FreeBackBuffer(); }

void CMJGameTableView::AttachScene(CMJGdiScene* scene, CMJSeatPainter* painter) {
  scene_ = scene;
  painter_ = painter;
  if (!scene_) return;
  scene_->SetSurface(this);
  if (GetSafeHwnd()) {
    RECT client{};
    GetClientRect(&client);
    scene_->SetViewSize(int(client.right), int(client.bottom));
  }
}

void CMJGameTableView::FreeBackBuffer() {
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
  if (client.right <= 0 || client.bottom <= 0) return false;
  CDC* window = GetDC();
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
  painted_ = 1;
}

void CMJGameTableView::Repaint() {
  if (!EnsureBackBuffer()) return;
  PaintInto(back_dc_);
  painted_ = 1;
}

void CMJGameTableView::RepaintArea(const RECT& rect) {
  if (!GetSafeHwnd() || !EnsureBackBuffer()) return;
  PaintInto(back_dc_);
  CDC* window = GetDC();
  if (!window) return;
  window->BitBlt(int(rect.left), int(rect.top), int(rect.right - rect.left), int(rect.bottom - rect.top),
                 &back_dc_, int(rect.left), int(rect.top), SRCCOPY);
  ReleaseDC(window);
}

void CMJGameTableView::CaptureMouse() {
  if (GetSafeHwnd() && ::GetCapture() != m_hWnd) SetCapture();
}

void CMJGameTableView::ReleaseMouse() {
  if (GetSafeHwnd() && ::GetCapture() == m_hWnd) ::ReleaseCapture();
}

void CMJGameTableView::StartTickTimer() {
  if (GetTickTimerId()) KillTimer(GetTickTimerId());
  SetTickTimerId(SetTimer(kGdiTickTimer, kGdiTickMs));
}

void CMJGameTableView::OnTimer(UINT_PTR id) {
  if (id == CMJGdiScene::kIndicatorTimer) KillTimer(id);
  if (scene_) scene_->OnTimer(uint32_t(id));
}

void CMJGameTableView::OnSize(UINT type, int cx, int cy) {
  redraw_ = true;
  CGameTableView::OnSize(type, cx, cy);
  if (scene_ && cx > 0 && cy > 0) scene_->SetViewSize(cx, cy);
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
  if (mode == CMJGdiScene::kCursorMove) ::SetCursor(::LoadCursor(nullptr, IDC_SIZEALL));
}

void CMJGameTableView::OnRButtonUp(UINT flags, CPoint point) {
  if (!scene_ || scene_->IsWatching() || scene_->GetOperationState() != 0) return;
  SetCursorMode(scene_->OnHandRightButtonUp(flags, point.x, point.y));
}

void CMJGameTableView::OnDestroy() {
  StopTickTimer();
  if (scene_) scene_->SetSurface(nullptr);
  FreeBackBuffer();
  CGameTableView::OnDestroy();
}
