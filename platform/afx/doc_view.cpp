/*
 * Keeps documents and views linked in both directions and gives views their creation, painting and
 * update steps. A view joins the document named in the CCreateContext while its window is made and
 * leaves it in its destructor; whichever side goes first cuts the link. Changes reach the views
 * through UpdateAllViews and OnUpdate, which by default invalidates the window so that OnPaint
 * calls OnDraw.
 */
#include "platform/afx/doc_view.h"

#include <algorithm>

#include "platform/afx/frame_wnd.h"
#include "platform/afx/control_styles.h"
#include "platform/afx/log_line.h"
#include "platform/afx/resources.h"

IMPLEMENT_DYNCREATE(CDocument)

CDocument::~CDocument() {
  // A view can outlive its document; without this its destructor would call RemoveView on a
  // deleted object.
  for (CView* view : views_) view->m_pDocument = nullptr;
}

BOOL CDocument::OnNewDocument() { return TRUE; }

void CDocument::OnCloseDocument() {
  // Closing the document closes the frames of its views; they delete the views.
  std::vector<CView*> views = views_;
  for (CView* view : views) {
    if (CFrameWnd* frame = view->GetParentFrame()) frame->DestroyWindow();
  }
}

void CDocument::AddView(CView* view) {
  if (std::find(views_.begin(), views_.end(), view) == views_.end()) views_.push_back(view);
  view->m_pDocument = this;
}

void CDocument::RemoveView(CView* view) {
  // A view that is not listed leaves the list as it is but still loses its document pointer.
  views_.erase(std::remove(views_.begin(), views_.end(), view), views_.end());
  view->m_pDocument = nullptr;
}

void CDocument::UpdateAllViews(CView* sender, LPARAM hint, CObject* hint_object) {
  // A null sender updates every view. The loop walks views_ itself, so an OnUpdate must not add or
  // remove views.
  for (CView* view : views_) {
    if (view != sender) view->OnUpdate(sender, hint, hint_object);
  }
}

// ---- CView ----

IMPLEMENT_DYNAMIC(CView)

CView::~CView() {
  if (m_pDocument) m_pDocument->RemoveView(this);
}

BOOL CView::PreCreateWindow(CREATESTRUCT& cs) {
  if (!cs.lpszClass) {
    cs.lpszClass = AfxRegisterWndClass(CS_DBLCLKS, LoadCursor(nullptr, IDC_ARROW),
                                       reinterpret_cast<HBRUSH>(uintptr_t(COLOR_WINDOW + 1)));
  }
  return TRUE;
}

BOOL CView::Create(LPCSTR class_name, LPCSTR window_name, DWORD style, const RECT& rect, CWnd* parent, UINT id,
                   void* context) {
  // WM_CREATE arrives inside CreateEx, so OnCreate finds the context through this member.
  creating_context_ = static_cast<CCreateContext*>(context);
  BOOL made = CWnd::CreateEx(0, class_name, window_name, style | WS_CHILD, rect, parent, id);
  creating_context_ = nullptr;
  return made;
}

int CView::OnCreate(LPCREATESTRUCT cs) {
  if (CWnd::OnCreate(cs) == -1) return -1;
  if (creating_context_ && creating_context_->m_pCurrentDoc) creating_context_->m_pCurrentDoc->AddView(this);
  return 0;
}

void CView::OnDestroy() {
  CWnd::OnDestroy();
}

void CView::OnInitialUpdate() { OnUpdate(nullptr, 0, nullptr); }

void CView::OnUpdate(CView*, LPARAM, CObject*) { Invalidate(); }

void CView::OnDraw(CDC*) {}

void CView::OnPaint() {
  PAINTSTRUCT ps;
  // BeginPaint validates the update region; without it WM_PAINT would keep coming.
  HDC dc = BeginPaint(m_hWnd, &ps);
  OnDraw(CDC::FromHandle(dc));
  EndPaint(m_hWnd, &ps);
}

// CFrameWnd::InitialUpdateFrame sends this message to the frame's descendants, which is how views
// of any class reach their own OnInitialUpdate.
LRESULT CView::OnInitialUpdateMessage(WPARAM, LPARAM) {
  OnInitialUpdate();
  return 0;
}

// Views must therefore be made with new, and nothing may touch one after its window has gone.
void CView::PostNcDestroy() { delete this; }

BEGIN_MESSAGE_MAP(CView, CWnd)
  ON_WM_CREATE()
  ON_WM_DESTROY()
  ON_WM_PAINT()
  ON_MESSAGE(WM_INITIALUPDATE, OnInitialUpdateMessage)
END_MESSAGE_MAP()

// ---- CFormView ----

IMPLEMENT_DYNAMIC(CFormView, CView)

BOOL CFormView::Create(LPCSTR, LPCSTR, DWORD style, const RECT& rect, CWnd* parent, UINT id, void* context) {
  const afx::DialogTemplate* found = afx::FindDialogTemplate(int(m_nIDTemplate));
  if (!found) {
    afx::LogLine("form view: dialog template %u is missing", m_nIDTemplate);
    PostNcDestroy();  // as a failed creation does
    return FALSE;
  }
  // A copy, because the position is changed and the found template is const.
  afx::DialogTemplate t = *found;
  t.x = 0;
  t.y = 0;
  if (auto* ctx = static_cast<CCreateContext*>(context); ctx && ctx->m_pCurrentDoc) {
    // The dialog window is made without WM_CREATE reaching OnCreate here.
    ctx->m_pCurrentDoc->AddView(this);
  }
  // WS_CHILD and WS_POPUP exclude each other, and a pane has no caption or sizing border of its
  // own. The WS_CHILD | WS_VISIBLE that CreateView passes comes through unchanged.
  DWORD child = (style | WS_CHILD) & ~(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | WS_THICKFRAME);
  if (!afx::BuildDialog(*this, t, parent ? parent->m_hWnd : nullptr, child, id, nullptr)) return FALSE;
  MoveWindow(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, FALSE);
  return TRUE;
}

void CFormView::OnInitialUpdate() {
  // Puts the members' values into the controls before OnUpdate runs.
  UpdateData(FALSE);
  CView::OnInitialUpdate();
}

BOOL CFormView::PreTranslateMessage(MSG* msg) {
  if (msg->message < WM_KEYFIRST || msg->message > WM_KEYLAST) return FALSE;
  // Tab moves among the form's controls; Enter and Esc belong to the frame.
  if (msg->message == WM_KEYDOWN && (msg->wParam == VK_RETURN || msg->wParam == VK_ESCAPE)) return FALSE;
  // TRUE means the message has been handled as dialog navigation and must not be dispatched again.
  return ::IsDialogMessage(m_hWnd, msg);
}
