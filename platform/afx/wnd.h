// CWnd: the MFC object around a window handle. A CWnd is found from its
// handle through the window layer's framework slot (no global map): a window
// made by CreateEx or taken over by SubclassWindow carries a link to its
// object until WM_NCDESTROY, after which the object lets go of the handle
// and PostNcDestroy runs (where classes that own themselves delete
// themselves).
//
// Messages reach the object through one window procedure (AfxWndProc):
// WindowProc -> OnWndMsg -> the message map; what no row handles goes to
// DefWindowProc, which is the procedure the window had before it was
// subclassed, or the window layer's default. Inside a handler Default()
// runs that default for the message being handled.
//
// WM_COMMAND and WM_NOTIFY from a control are first offered back to the
// control's own object (reflection: ON_CONTROL_REFLECT, ON_NOTIFY_REFLECT,
// OnChildNotify), then to the parent's rows. WM_DRAWITEM and
// WM_MEASUREITEM go to the menu object for ODT_MENU and to the control's
// DrawItem / MeasureItem otherwise.
#pragma once

#include "platform/afx/afx_messages.h"
#include "platform/afx/cmd_target.h"
#include "platform/core/cstring.h"
#include "platform/gdi/gdi_classes.h"
#include "platform/win/input.h"
#include "platform/win/message_box.h"
#include "platform/gdi/paint.h"
#include "platform/win/win.h"

class CMenu;
class CFont;
class CDC;
class CScrollBar;
class CFrameWnd;
class CWnd;

// What the WM_CTLCOLOR row receives in lParam.
struct AfxCtlColorParam {
  HWND control;
  UINT kind;  // CTLCOLOR_*
};

LRESULT CALLBACK AfxWndProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

class CWnd : public CCmdTarget {
 public:
  CWnd();
  // Destroys a window it still holds, as MFC does.
  ~CWnd() override;
  CWnd(const CWnd&) = delete;
  CWnd& operator=(const CWnd&) = delete;

  HWND m_hWnd = nullptr;

  operator HWND() const { return m_hWnd; }  // NOLINT: as MFC
  HWND GetSafeHwnd() const { return m_hWnd; }

  // The object linked to the window; null when none is.
  static CWnd* FromHandlePermanent(HWND window);
  // The linked object, or a temporary one of this thread that holds the
  // handle until the next idle time. Null for a null handle.
  static CWnd* FromHandle(HWND window);
  // Frees the calling thread's temporary objects (the idle handler does).
  static void DeleteTempMap();

  BOOL Attach(HWND window);
  HWND Detach();
  // Routes the window's messages through this object; the old procedure
  // becomes its default procedure.
  BOOL SubclassWindow(HWND window);
  BOOL SubclassDlgItem(UINT id, CWnd* parent);
  HWND UnsubclassWindow();

  // ---- Creation ----
  virtual BOOL PreCreateWindow(CREATESTRUCT& cs);
  virtual BOOL Create(LPCSTR class_name, LPCSTR window_name, DWORD style, const RECT& rect,
                      CWnd* parent, UINT id, void* context = nullptr);
  // On failure PostNcDestroy has run: an object that deletes itself there
  // is gone and must not be touched.
  BOOL CreateEx(DWORD ex_style, LPCSTR class_name, LPCSTR window_name, DWORD style, int x, int y,
                int width, int height, HWND parent, HMENU id_or_menu, LPVOID param = nullptr);
  BOOL CreateEx(DWORD ex_style, LPCSTR class_name, LPCSTR window_name, DWORD style,
                const RECT& rect, CWnd* parent, UINT id, LPVOID param = nullptr);
  virtual BOOL DestroyWindow();

  // ---- Messages ----
  LRESULT SendMessage(UINT message, WPARAM wparam = 0, LPARAM lparam = 0) const {
    return ::SendMessage(m_hWnd, message, wparam, lparam);
  }
  BOOL PostMessage(UINT message, WPARAM wparam = 0, LPARAM lparam = 0) const {
    return ::PostMessage(m_hWnd, message, wparam, lparam);
  }
  void SendMessageToDescendants(UINT message, WPARAM wparam = 0, LPARAM lparam = 0, BOOL deep = TRUE);
  // Runs the default procedure for the message being handled.
  LRESULT Default();
  virtual LRESULT WindowProc(UINT message, WPARAM wparam, LPARAM lparam);
  virtual LRESULT DefWindowProc(UINT message, WPARAM wparam, LPARAM lparam);
  virtual BOOL OnWndMsg(UINT message, WPARAM wparam, LPARAM lparam, LRESULT* result);
  virtual BOOL PreTranslateMessage(MSG* msg);
  virtual BOOL OnCommand(WPARAM wparam, LPARAM lparam);
  virtual BOOL OnNotify(WPARAM wparam, LPARAM lparam, LRESULT* result);
  // A control's chance to handle what it made its parent receive (WM_COMMAND,
  // WM_NOTIFY, WM_CTLCOLOR, WM_DRAWITEM, WM_MEASUREITEM). TRUE: handled.
  virtual BOOL OnChildNotify(UINT message, WPARAM wparam, LPARAM lparam, LRESULT* result);
  // Sends the message being handled back to the control `child`.
  static BOOL ReflectChildNotify(HWND child, UINT message, WPARAM wparam, LPARAM lparam, LRESULT* result);
  virtual void PreSubclassWindow();
  virtual void PostNcDestroy();
  // Owner drawing of a control's own items (reflected WM_DRAWITEM).
  virtual void DrawItem(LPDRAWITEMSTRUCT) {}
  virtual void MeasureItem(LPMEASUREITEMSTRUCT) {}

  // ---- State and geometry ----
  BOOL ShowWindow(int command) { return ::ShowWindow(m_hWnd, command); }
  BOOL IsWindowVisible() const { return ::IsWindowVisible(m_hWnd); }
  BOOL IsWindowEnabled() const { return ::IsWindowEnabled(m_hWnd); }
  BOOL EnableWindow(BOOL enable = TRUE) { return ::EnableWindow(m_hWnd, enable); }
  BOOL IsIconic() const { return ::IsIconic(m_hWnd); }
  BOOL IsZoomed() const { return ::IsZoomed(m_hWnd); }
  void MoveWindow(int x, int y, int width, int height, BOOL repaint = TRUE) {
    ::MoveWindow(m_hWnd, x, y, width, height, repaint);
  }
  void MoveWindow(LPCRECT rect, BOOL repaint = TRUE) {
    MoveWindow(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, repaint);
  }
  BOOL SetWindowPos(const CWnd* after, int x, int y, int cx, int cy, UINT flags);
  void GetClientRect(LPRECT rect) const { ::GetClientRect(m_hWnd, rect); }
  void GetWindowRect(LPRECT rect) const { ::GetWindowRect(m_hWnd, rect); }
  void ClientToScreen(LPPOINT point) const { ::ClientToScreen(m_hWnd, point); }
  void ClientToScreen(LPRECT rect) const;
  void ScreenToClient(LPPOINT point) const { ::ScreenToClient(m_hWnd, point); }
  void ScreenToClient(LPRECT rect) const;
  void CenterWindow(CWnd* alternate = nullptr);
  DWORD GetStyle() const { return DWORD(::GetWindowLong(m_hWnd, GWL_STYLE)); }
  DWORD GetExStyle() const { return DWORD(::GetWindowLong(m_hWnd, GWL_EXSTYLE)); }
  BOOL ModifyStyle(DWORD remove, DWORD add, UINT flags = 0);
  BOOL ModifyStyleEx(DWORD remove, DWORD add, UINT flags = 0);
  int GetDlgCtrlID() const { return ::GetDlgCtrlID(m_hWnd); }
  int SetDlgCtrlID(int id);

  // ---- Tree ----
  CWnd* GetParent() const { return FromHandle(::GetParent(m_hWnd)); }
  CWnd* SetParent(CWnd* parent);
  CWnd* GetOwner() const;
  void SetOwner(CWnd* owner) { owner_ = owner ? owner->m_hWnd : nullptr; }
  CWnd* GetTopLevelParent() const;
  CFrameWnd* GetParentFrame() const;
  CWnd* GetDlgItem(int id) const { return FromHandle(::GetDlgItem(m_hWnd, id)); }
  CWnd* GetWindow(UINT relation) const { return FromHandle(::GetWindow(m_hWnd, relation)); }
  CWnd* GetNextDlgTabItem(CWnd* control, BOOL previous = FALSE) const;
  BOOL IsChild(const CWnd* window) const { return window && ::IsChild(m_hWnd, window->m_hWnd); }

  // ---- Text and font ----
  void SetWindowText(LPCSTR text) { ::SetWindowText(m_hWnd, text); }
  int GetWindowText(LPSTR buffer, int size) const { return ::GetWindowText(m_hWnd, buffer, size); }
  void GetWindowText(CString& text) const;
  int GetWindowTextLength() const { return ::GetWindowTextLength(m_hWnd); }
  void SetDlgItemText(int id, LPCSTR text);
  int GetDlgItemText(int id, CString& text) const;
  void SetDlgItemInt(int id, UINT value, BOOL is_signed = TRUE);
  UINT GetDlgItemInt(int id, BOOL* translated = nullptr, BOOL is_signed = TRUE) const;
  void CheckDlgButton(int id, UINT check);
  UINT IsDlgButtonChecked(int id) const;
  void SetFont(CFont* font, BOOL redraw = TRUE);
  CFont* GetFont() const;

  // ---- Painting ----
  CDC* GetDC();
  CDC* GetWindowDC();
  int ReleaseDC(CDC* dc);
  void Invalidate(BOOL erase = TRUE) { ::InvalidateRect(m_hWnd, nullptr, erase); }
  void InvalidateRect(LPCRECT rect, BOOL erase = TRUE) { ::InvalidateRect(m_hWnd, rect, erase); }
  void ValidateRect(LPCRECT rect) { ::ValidateRect(m_hWnd, rect); }
  void UpdateWindow() { ::UpdateWindow(m_hWnd); }
  BOOL RedrawWindow(LPCRECT rect = nullptr, CRgn* region = nullptr, UINT flags = 0x0001 | 0x0004 | 0x0080);

  // ---- Timers, focus, capture ----
  UINT_PTR SetTimer(UINT_PTR id, UINT elapse_ms, TIMERPROC proc = nullptr) {
    return ::SetTimer(m_hWnd, id, elapse_ms, proc);
  }
  BOOL KillTimer(UINT_PTR id) { return ::KillTimer(m_hWnd, id); }
  CWnd* SetFocus() { return FromHandle(::SetFocus(m_hWnd)); }
  static CWnd* GetFocus() { return FromHandle(::GetFocus()); }
  CWnd* SetCapture() { return FromHandle(::SetCapture(m_hWnd)); }
  static CWnd* GetCapture() { return FromHandle(::GetCapture()); }
  BOOL SetForegroundWindow() { return ::SetForegroundWindow(m_hWnd); }
  CWnd* SetActiveWindow() { return FromHandle(::SetActiveWindow(m_hWnd)); }
  static CWnd* GetForegroundWindow() { return FromHandle(::GetForegroundWindow()); }
  static CWnd* GetDesktopWindow();

  // ---- Menus ----
  CMenu* GetMenu() const;
  BOOL SetMenu(CMenu* menu);

  // ---- Data exchange ----
  BOOL UpdateData(BOOL save = TRUE);
  virtual void DoDataExchange(class CDataExchange* dx);

  // ---- Modal state, for dialogs ----
  virtual BOOL ContinueModal();
  virtual void EndModalLoop(int result);
  // Pumps messages while ContinueModal (the caller arms it before the
  // window can end the loop, so an EndModalLoop during creation counts).
  int RunModalLoop(DWORD flags = 0);

  // ---- Default handlers (each runs Default()) ----
  int OnCreate(LPCREATESTRUCT cs);
  void OnDestroy();
  void OnNcDestroy();
  void OnClose();
  void OnPaint();
  BOOL OnEraseBkgnd(CDC* dc);
  void OnSize(UINT type, int cx, int cy);
  void OnMove(int x, int y);
  void OnTimer(UINT_PTR id);
  void OnShowWindow(BOOL show, UINT status);
  void OnWindowPosChanging(WINDOWPOS* pos);
  void OnGetMinMaxInfo(MINMAXINFO* limits);
  HBRUSH OnCtlColor(CDC* dc, CWnd* control, UINT kind);
  BOOL OnSetCursor(CWnd* window, UINT hit_test, UINT message);
  void OnMouseMove(UINT flags, CPoint point);
  void OnLButtonDown(UINT flags, CPoint point);
  void OnLButtonUp(UINT flags, CPoint point);
  void OnLButtonDblClk(UINT flags, CPoint point);
  void OnRButtonDown(UINT flags, CPoint point);
  void OnRButtonUp(UINT flags, CPoint point);
  void OnMouseLeave();
  BOOL OnMouseWheel(UINT flags, short delta, CPoint point);
  void OnKeyDown(UINT key, UINT repeat, UINT flags);
  void OnKeyUp(UINT key, UINT repeat, UINT flags);
  void OnChar(UINT ch, UINT repeat, UINT flags);
  void OnSetFocus(CWnd* old);
  void OnKillFocus(CWnd* next);
  BOOL OnCopyData(CWnd* from, COPYDATASTRUCT* data);
  void OnContextMenu(CWnd* window, CPoint point);
  void OnDrawItem(int id, LPDRAWITEMSTRUCT item);
  void OnMeasureItem(int id, LPMEASUREITEMSTRUCT item);
  void OnVScroll(UINT code, int position, CWnd* bar);
  void OnHScroll(UINT code, int position, CWnd* bar);
  UINT OnGetDlgCode();
  void OnEnable(BOOL enable);
  void OnActivate(UINT state, CWnd* other, BOOL minimized);
  void OnSysColorChange();
  void OnCancelMode();
  int OnMouseActivate(CWnd* top, UINT hit_test, UINT message);

 protected:
  DECLARE_MESSAGE_MAP()

  // The procedure the window had before this object took it over.
  WNDPROC m_pfnSuper = nullptr;
  // Modal loop state (RunModalLoop / EndModalLoop).
  bool continue_modal_ = false;
  int modal_result_ = -1;

 private:
  friend LRESULT CALLBACK AfxWndProc(HWND, UINT, WPARAM, LPARAM);
  friend class CWndLinker;
  void Link(HWND window);
  void Unlink();
  void OnWindowGone();

  HWND owner_ = nullptr;
};

// Offers the message to the objects of `msg->hwnd` and its ancestors, up to
// (and including) `top`, through their PreTranslateMessage. TRUE: one of
// them took it.
BOOL AfxWalkPreTranslate(HWND top, MSG* msg);

// The calling thread's main window (CWinThread::m_pMainWnd); null without one.
CWnd* AfxGetMainWnd();

// Registers (once) the window classes of this layer and returns the name of
// a class with AfxWndProc and the given look: "AfxWnd" variants.
LPCSTR AfxRegisterWndClass(UINT class_style, HCURSOR cursor = nullptr, HBRUSH background = nullptr,
                           HICON icon = nullptr);
// The default class of CWnd::Create when none is named.
constexpr const char* kAfxWndClass = "AfxWnd";

int MulDiv(int number, int numerator, int denominator);
