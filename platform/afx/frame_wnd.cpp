/*
 * Makes the main window, arranges control bars around one pane and routes commands. LoadFrame
 * hands the CCreateContext to OnCreate through creating_context_; OnCreate calls OnCreateClient,
 * which makes the view through CreateView. RecalcLayout takes a strip of the client area for each
 * visible bar and gives the rest to the pane. It runs on resizing, after a dialog bar is made, and
 * in InitialUpdateFrame before the frame is shown.
 */
#include "platform/afx/frame_wnd.h"

#include "platform/afx/log_line.h"
#include "platform/gdi/screen.h"
#include "platform/afx/resources.h"
#include "platform/afx/win_app.h"

// ---- CDialogBar ----

BOOL CDialogBar::Create(CWnd* parent, UINT template_id, UINT style, UINT id) {
  const afx::DialogTemplate* found = afx::FindDialogTemplate(int(template_id));
  if (!found) {
    afx::LogLine("dialog bar: dialog template %u is missing", template_id);
    return FALSE;
  }
  afx::DialogTemplate t = *found;
  t.x = 0;
  t.y = 0;
  bar_style_ = style;
  SIZE base{};
  DWORD child = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS;
  if (!afx::BuildDialog(*this, t, parent ? parent->m_hWnd : nullptr, child, id, &base)) return FALSE;
  RECT r = afx::DialogUnitsToPixels(0, 0, t.cx, t.cy, base);
  // The size is known only now, since the base units come from BuildDialog; until then the bar
  // measures 0 by 0. That is why the frame's layout is redone after this line.
  size_ = SIZE{r.right, r.bottom};
  if (auto* frame = dynamic_cast<CFrameWnd*>(parent)) frame->RecalcLayout();
  return TRUE;
}

BOOL CDialogBar::PreTranslateMessage(MSG* msg) {
  // Only Tab is treated as dialog navigation; Enter, Esc and the other keys go on to their normal
  // handling.
  if (msg->message != WM_KEYDOWN || msg->wParam != VK_TAB) return FALSE;
  return ::IsDialogMessage(m_hWnd, msg);
}

// ---- CFrameWnd ----

IMPLEMENT_DYNCREATE(CFrameWnd)

BOOL CFrameWnd::PreCreateWindow(CREATESTRUCT& cs) {
  if (!cs.lpszClass) {
    cs.lpszClass = AfxRegisterWndClass(CS_DBLCLKS, LoadCursor(nullptr, IDC_ARROW),
                                       reinterpret_cast<HBRUSH>(uintptr_t(COLOR_BTNFACE + 1)));
  }
  // Keeps the frame's own painting out of the areas covered by the bars and the pane.
  cs.style |= WS_CLIPCHILDREN;
  return TRUE;
}

BOOL CFrameWnd::LoadFrame(UINT id, DWORD style, CWnd* parent, CCreateContext* context) {
  CString title;
  if (!AfxLoadString(id, title) && AfxGetApp()) title = AfxGetApp()->m_pszAppName;
  SIZE screen = gdi::GetScreenSize();
  creating_context_ = context;
  // A frame whose creation fails has deleted itself: nothing of it is
  // touched after CreateEx; OnCreate has taken the context already.
  return CreateEx(0, nullptr, title, style & ~FWS_ADDTOTITLE, 0, 0, screen.cx, screen.cy,
                  parent ? parent->m_hWnd : nullptr, nullptr);
}

int CFrameWnd::OnCreate(LPCREATESTRUCT cs) {
  // The context can be a local of the caller, as in CreateNewFrame, so the member is cleared at
  // once and no pointer to it outlasts the creation.
  CCreateContext* context = creating_context_;
  creating_context_ = nullptr;
  if (CWnd::OnCreate(cs) == -1) return -1;
  if (!OnCreateClient(cs, context)) {
    afx::LogLine("frame: the client area cannot be made");
    // Answering WM_CREATE with -1 makes the window creation fail, and LoadFrame with it.
    return -1;
  }
  return 0;
}

BOOL CFrameWnd::OnCreateClient(LPCREATESTRUCT, CCreateContext* context) {
  // Having no view class is not an error: the frame is then made without a pane.
  if (context && context->m_pNewViewClass) return CreateView(context) != nullptr;
  return TRUE;
}

CWnd* CFrameWnd::CreateView(CCreateContext* context, UINT id) {
  if (!context || !context->m_pNewViewClass) return nullptr;
  CObject* object = context->m_pNewViewClass->CreateObject();
  auto* view = dynamic_cast<CWnd*>(object);
  if (!view) {
    delete object;
    return nullptr;
  }
  // A view that fails to be made has deleted itself (PostNcDestroy).
  if (!view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), this, id, context)) return nullptr;
  // The first CView made becomes the first target for commands. A pane of another kind, such as a
  // CHtmlView, is kept as a child window but not made active.
  if (auto* v = dynamic_cast<CView*>(view); v && !m_pViewActive) m_pViewActive = v;
  return view;
}

void CFrameWnd::RecalcLayout(BOOL) {
  if (!m_hWnd) return;
  CRect rest;
  GetClientRect(&rest);
  // Bars are placed in z-order, each cut from what the earlier ones left. In an 800 by 600 client,
  // a top bar 40 high takes y 0 to 40, a bottom bar 20 high takes 580 to 600, and a left bar after
  // them runs only from 40 to 580.
  for (HWND child = ::GetWindow(m_hWnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
    auto* bar = dynamic_cast<CControlBar*>(CWnd::FromHandlePermanent(child));
    if (!bar || !::IsWindowVisible(child)) continue;
    SIZE size = bar->CalcFixedLayout();
    DWORD align = bar->GetBarStyle();
    CRect r = rest;
    if (align & CBRS_ALIGN_BOTTOM) {
      r.top = rest.bottom - size.cy;
      rest.bottom = r.top;
    } else if (align & CBRS_ALIGN_LEFT) {
      r.right = rest.left + size.cx;
      rest.left = r.right;
    } else if (align & CBRS_ALIGN_RIGHT) {
      r.left = rest.right - size.cx;
      rest.right = r.left;
    } else {
      // A bar with no alignment flag also lands here, at the top.
      r.bottom = rest.top + size.cy;
      rest.top = r.bottom;
    }
    ::MoveWindow(child, r.left, r.top, r.Width(), r.Height(), TRUE);
  }
  // Bars larger than the client would leave the pane a negative size, so its width and height are
  // held at 0.
  if (HWND pane = ::GetDlgItem(m_hWnd, int(AFX_IDW_PANE_FIRST))) {
    ::MoveWindow(pane, rest.left, rest.top, std::max(0, rest.Width()), std::max(0, rest.Height()), TRUE);
  }
}

void CFrameWnd::OnSize(UINT type, int cx, int cy) {
  CWnd::OnSize(type, cx, cy);
  // A minimized frame has no useful client area to share out, so the last layout is kept.
  if (type != SIZE_MINIMIZED) RecalcLayout();
}

BOOL CFrameWnd::OnEraseBkgnd(CDC* dc) {
  // The pane covers the client area; only what it leaves is erased.
  return ::GetDlgItem(m_hWnd, int(AFX_IDW_PANE_FIRST)) ? TRUE : CWnd::OnEraseBkgnd(dc);
}

void CFrameWnd::ActivateFrame(int show) {
  if (show == -1) show = IsWindowVisible() ? SW_SHOW : SW_SHOWNORMAL;
  ShowWindow(show);
  UpdateWindow();
}

void CFrameWnd::InitialUpdateFrame(CDocument*, BOOL visible) {
  // The order matters: views fill themselves, then get their size, and only then is the frame
  // shown, so the first paint comes after both.
  SendMessageToDescendants(WM_INITIALUPDATE, 0, 0, TRUE);
  RecalcLayout();
  if (visible) ActivateFrame();
}

void CFrameWnd::SetActiveView(CView* view, BOOL) { m_pViewActive = view; }

BOOL CFrameWnd::OnCmdMsg(UINT id, int code, void* notify, LRESULT* result) {
  // The first target that returns TRUE ends the search.
  if (m_pViewActive && m_pViewActive->OnCmdMsg(id, code, notify, result)) return TRUE;
  if (CWnd::OnCmdMsg(id, code, notify, result)) return TRUE;
  CWinApp* app = AfxGetApp();
  return app && app->OnCmdMsg(id, code, notify, result);
}

// A frame must be made with new, and a pointer to it is dead once its window has gone.
void CFrameWnd::PostNcDestroy() { delete this; }

BEGIN_MESSAGE_MAP(CFrameWnd, CWnd)
  ON_WM_CREATE()
  ON_WM_SIZE()
  ON_WM_ERASEBKGND()
  ON_WM_ACTIVATE()
END_MESSAGE_MAP()

void CFrameWnd::OnActivate(UINT state, CWnd*, BOOL minimized) {
  HWND focus = ::GetFocus();
  const bool inside = focus && ::IsChild(m_hWnd, focus);
  if (state == WA_INACTIVE) {
    // When the focus is outside this frame, the control remembered earlier stays remembered.
    if (inside) focus_before_ = focus;
  } else if (!minimized && !inside && ::GetActiveWindow() == m_hWnd && ::IsWindow(focus_before_) &&
             ::IsChild(m_hWnd, focus_before_) && ::IsWindowEnabled(focus_before_)) {
    ::SetFocus(focus_before_);
    return;
  }
  // Default handling of an activation gives the focus to the frame itself, which would undo the
  // restored focus; the branch above returns before it for that reason.
  Default();
}

CFrameWnd* CWnd::GetParentFrame() const {
  // The search starts at the parent, so a frame never finds itself. Windows without a permanent
  // CWnd object are stepped over.
  for (HWND window = ::GetParent(m_hWnd); window; window = ::GetParent(window)) {
    if (auto* frame = dynamic_cast<CFrameWnd*>(CWnd::FromHandlePermanent(window))) return frame;
  }
  return nullptr;
}
