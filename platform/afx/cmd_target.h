// CCmdTarget and message maps. A message map is a static table per class,
// chained to its base class's table; one lookup walks the chain from the
// most derived class up. Each row holds a thunk, made by the ON_ macros,
// that casts the target to the class owning the row and calls the member
// with the message's parameters unpacked.
//
//   class CMyDlg : public CDialog {
//     DECLARE_MESSAGE_MAP()
//     void OnTimer(UINT_PTR id);
//   };
//   BEGIN_MESSAGE_MAP(CMyDlg, CDialog)
//     ON_WM_TIMER()
//     ON_COMMAND(3009, OnRequestExit)
//   END_MESSAGE_MAP()
#pragma once

#include "platform/afx/runtime_class.h"
#include "platform/win/messages.h"

class CCmdTarget;

// The row's call: the target, the message's wParam and lParam, and for
// WM_NOTIFY rows the result slot.
using AfxHandler = LRESULT (*)(CCmdTarget* target, WPARAM wparam, LPARAM lparam, LRESULT* result);

struct AFX_MSGMAP_ENTRY {
  UINT nMessage;  // window message (reflected ones offset by WM_REFLECT_BASE)
  UINT nCode;     // notification code of WM_COMMAND and WM_NOTIFY rows
  UINT nID;       // control or command id range of WM_COMMAND and WM_NOTIFY rows
  UINT nLastID;
  AfxHandler pfn;  // null ends the table
};

struct AFX_MSGMAP {
  const AFX_MSGMAP* (*pfnGetBaseMap)();
  const AFX_MSGMAP_ENTRY* lpEntries;
};

// Messages sent back to the control that caused them (MFC's reflection).
constexpr UINT WM_REFLECT_BASE = 0xBC00;
// All WM_CTLCOLORxxx messages meet in one map row under this number.
constexpr UINT WM_CTLCOLOR = 0x0019;
// Command codes of WM_COMMAND rows made by ON_COMMAND (menus, accelerators).
constexpr UINT CN_COMMAND = 0;

// The first row of `map` or its bases that matches; null when none does.
const AFX_MSGMAP_ENTRY* AfxFindMessageEntry(const AFX_MSGMAP* map, UINT message, UINT code, UINT id);

class CCmdTarget : public CObject {
 public:
  // Runs the command or notification row of this target's map for `id`
  // and `code` (CN_COMMAND for a plain command). For WM_NOTIFY rows
  // `notify` is the NMHDR and `result` the result slot. TRUE when a row ran.
  virtual BOOL OnCmdMsg(UINT id, int code, void* notify, LRESULT* result);

  void BeginWaitCursor();
  void EndWaitCursor();

 protected:
  static const AFX_MSGMAP* GetThisMessageMap();
  virtual const AFX_MSGMAP* GetMessageMap() const;
};

#define DECLARE_MESSAGE_MAP()                                 \
 protected:                                                   \
  static const AFX_MSGMAP* GetThisMessageMap();               \
  const AFX_MSGMAP* GetMessageMap() const override;

#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                \
  const AFX_MSGMAP* theClass::GetMessageMap() const { return GetThisMessageMap(); } \
  const AFX_MSGMAP* theClass::GetThisMessageMap() {                           \
    using ThisClass = theClass;                                               \
    using TheBaseClass = baseClass;                                           \
    static const AFX_MSGMAP_ENTRY entries[] = {

#define END_MESSAGE_MAP()                                                   \
  {0, 0, 0, 0, nullptr}};                                                   \
  static const AFX_MSGMAP map = {&TheBaseClass::GetThisMessageMap, entries}; \
  return &map;                                                              \
  }

// The thunk body: `self` is the target as the map's own class.
#define AFX_THUNK(body)                                                      \
  [](CCmdTarget* target_, WPARAM wParam, LPARAM lParam, LRESULT* pResult) -> LRESULT { \
    auto* self = static_cast<ThisClass*>(target_);                           \
    (void)self; (void)wParam; (void)lParam; (void)pResult;                   \
    body                                                                     \
  }

// ---- Commands and notifications ----
#define ON_COMMAND(id, fn) {WM_COMMAND, CN_COMMAND, UINT(id), UINT(id), AFX_THUNK(self->fn(); return 0;)},
#define ON_COMMAND_RANGE(first, last, fn) \
  {WM_COMMAND, CN_COMMAND, UINT(first), UINT(last), AFX_THUNK(self->fn(UINT(wParam)); return 0;)},
#define ON_CONTROL(code, id, fn) {WM_COMMAND, UINT(code), UINT(id), UINT(id), AFX_THUNK(self->fn(); return 0;)},
#define ON_BN_CLICKED(id, fn) ON_CONTROL(BN_CLICKED, id, fn)
#define ON_BN_DOUBLECLICKED(id, fn) ON_CONTROL(BN_DOUBLECLICKED, id, fn)
#define ON_EN_CHANGE(id, fn) ON_CONTROL(EN_CHANGE, id, fn)
#define ON_CBN_SELCHANGE(id, fn) ON_CONTROL(CBN_SELCHANGE, id, fn)
#define ON_CBN_EDITCHANGE(id, fn) ON_CONTROL(CBN_EDITCHANGE, id, fn)
#define ON_STN_CLICKED(id, fn) ON_CONTROL(STN_CLICKED, id, fn)
// void fn(NMHDR* header, LRESULT* result)
#define ON_NOTIFY(code, id, fn)                                         \
  {WM_NOTIFY, UINT(code), UINT(id), UINT(id),                           \
   AFX_THUNK(self->fn(reinterpret_cast<NMHDR*>(lParam), pResult); return 0;)},
#define ON_NOTIFY_RANGE(code, first, last, fn)                          \
  {WM_NOTIFY, UINT(code), UINT(first), UINT(last),                      \
   AFX_THUNK(self->fn(UINT(wParam), reinterpret_cast<NMHDR*>(lParam), pResult); return 0;)},
// In the control's own map: handled there before the parent sees it.
#define ON_NOTIFY_REFLECT(code, fn)                                     \
  {WM_REFLECT_BASE + WM_NOTIFY, UINT(code), 0, 0,                       \
   AFX_THUNK(self->fn(reinterpret_cast<NMHDR*>(lParam), pResult); return 0;)},
#define ON_CONTROL_REFLECT(code, fn) \
  {WM_REFLECT_BASE + WM_COMMAND, UINT(code), 0, 0, AFX_THUNK(self->fn(); return 0;)},
#define ON_BN_CLICKED_REFLECT(fn) ON_CONTROL_REFLECT(BN_CLICKED, fn)
// HBRUSH CtlColor(CDC* dc, UINT kind)
#define ON_WM_CTLCOLOR_REFLECT()                                                        \
  {WM_REFLECT_BASE + WM_CTLCOLOR, 0, 0, 0,                                              \
   AFX_THUNK(return reinterpret_cast<LRESULT>(                                          \
       self->CtlColor(CDC::FromHandle(reinterpret_cast<HDC>(wParam)), UINT(lParam)));)},

// LRESULT fn(WPARAM, LPARAM)
#define ON_MESSAGE(message, fn) {UINT(message), 0, 0, 0, AFX_THUNK(return self->fn(wParam, lParam);)},
#define ON_REGISTERED_MESSAGE(message, fn) ON_MESSAGE(message, fn)
// void fn(WPARAM, LPARAM) on a posted thread message is not a window row;
// threads answer in OnThreadMessage.

#define AFX_POINT_OF(l) CPoint(SHORT(LOWORD(uintptr_t(l))), SHORT(HIWORD(uintptr_t(l))))

// ---- Window messages with their MFC handler signatures ----
#define ON_WM_CREATE() \
  {WM_CREATE, 0, 0, 0, AFX_THUNK(return self->OnCreate(reinterpret_cast<LPCREATESTRUCT>(lParam));)},
#define ON_WM_DESTROY() {WM_DESTROY, 0, 0, 0, AFX_THUNK(self->OnDestroy(); return 0;)},
#define ON_WM_NCDESTROY() {WM_NCDESTROY, 0, 0, 0, AFX_THUNK(self->OnNcDestroy(); return 0;)},
#define ON_WM_CLOSE() {WM_CLOSE, 0, 0, 0, AFX_THUNK(self->OnClose(); return 0;)},
#define ON_WM_PAINT() {WM_PAINT, 0, 0, 0, AFX_THUNK(self->OnPaint(); return 0;)},
#define ON_WM_ERASEBKGND() \
  {WM_ERASEBKGND, 0, 0, 0, AFX_THUNK(return self->OnEraseBkgnd(CDC::FromHandle(reinterpret_cast<HDC>(wParam)));)},
#define ON_WM_SIZE() \
  {WM_SIZE, 0, 0, 0, AFX_THUNK(self->OnSize(UINT(wParam), SHORT(LOWORD(uintptr_t(lParam))), SHORT(HIWORD(uintptr_t(lParam)))); return 0;)},
#define ON_WM_MOVE() \
  {WM_MOVE, 0, 0, 0, AFX_THUNK(self->OnMove(SHORT(LOWORD(uintptr_t(lParam))), SHORT(HIWORD(uintptr_t(lParam)))); return 0;)},
#define ON_WM_TIMER() {WM_TIMER, 0, 0, 0, AFX_THUNK(self->OnTimer(UINT_PTR(wParam)); return 0;)},
#define ON_WM_SHOWWINDOW() \
  {WM_SHOWWINDOW, 0, 0, 0, AFX_THUNK(self->OnShowWindow(BOOL(wParam), UINT(lParam)); return 0;)},
#define ON_WM_WINDOWPOSCHANGING() \
  {WM_WINDOWPOSCHANGING, 0, 0, 0, AFX_THUNK(self->OnWindowPosChanging(reinterpret_cast<WINDOWPOS*>(lParam)); return 0;)},
#define ON_WM_GETMINMAXINFO() \
  {WM_GETMINMAXINFO, 0, 0, 0, AFX_THUNK(self->OnGetMinMaxInfo(reinterpret_cast<MINMAXINFO*>(lParam)); return 0;)},
#define ON_WM_CTLCOLOR()                                                                        \
  {WM_CTLCOLOR, 0, 0, 0,                                                                        \
   AFX_THUNK(return reinterpret_cast<LRESULT>(self->OnCtlColor(                                 \
       CDC::FromHandle(reinterpret_cast<HDC>(wParam)),                                          \
       CWnd::FromHandle(reinterpret_cast<AfxCtlColorParam*>(lParam)->control),                  \
       reinterpret_cast<AfxCtlColorParam*>(lParam)->kind));)},
#define ON_WM_SETCURSOR()                                                                       \
  {WM_SETCURSOR, 0, 0, 0,                                                                       \
   AFX_THUNK(return self->OnSetCursor(CWnd::FromHandle(reinterpret_cast<HWND>(wParam)),          \
                                      LOWORD(uintptr_t(lParam)), HIWORD(uintptr_t(lParam)));)},
#define AFX_MOUSE_ROW(message, fn) \
  {message, 0, 0, 0, AFX_THUNK(self->fn(UINT(wParam), AFX_POINT_OF(lParam)); return 0;)},
#define ON_WM_MOUSEMOVE() AFX_MOUSE_ROW(WM_MOUSEMOVE, OnMouseMove)
#define ON_WM_LBUTTONDOWN() AFX_MOUSE_ROW(WM_LBUTTONDOWN, OnLButtonDown)
#define ON_WM_LBUTTONUP() AFX_MOUSE_ROW(WM_LBUTTONUP, OnLButtonUp)
#define ON_WM_LBUTTONDBLCLK() AFX_MOUSE_ROW(WM_LBUTTONDBLCLK, OnLButtonDblClk)
#define ON_WM_RBUTTONDOWN() AFX_MOUSE_ROW(WM_RBUTTONDOWN, OnRButtonDown)
#define ON_WM_RBUTTONUP() AFX_MOUSE_ROW(WM_RBUTTONUP, OnRButtonUp)
#define ON_WM_MOUSELEAVE() {WM_MOUSELEAVE, 0, 0, 0, AFX_THUNK(self->OnMouseLeave(); return 0;)},
#define ON_WM_MOUSEWHEEL()                                                                     \
  {WM_MOUSEWHEEL, 0, 0, 0,                                                                     \
   AFX_THUNK(return self->OnMouseWheel(LOWORD(uintptr_t(wParam)), SHORT(HIWORD(uintptr_t(wParam))), \
                                       AFX_POINT_OF(lParam));)},
#define AFX_KEY_ROW(message, fn)                                                                \
  {message, 0, 0, 0,                                                                            \
   AFX_THUNK(self->fn(UINT(wParam), LOWORD(uintptr_t(lParam)), HIWORD(uintptr_t(lParam))); return 0;)},
#define ON_WM_KEYDOWN() AFX_KEY_ROW(WM_KEYDOWN, OnKeyDown)
#define ON_WM_KEYUP() AFX_KEY_ROW(WM_KEYUP, OnKeyUp)
#define ON_WM_CHAR() AFX_KEY_ROW(WM_CHAR, OnChar)
#define ON_WM_SETFOCUS() \
  {WM_SETFOCUS, 0, 0, 0, AFX_THUNK(self->OnSetFocus(CWnd::FromHandle(reinterpret_cast<HWND>(wParam))); return 0;)},
#define ON_WM_KILLFOCUS() \
  {WM_KILLFOCUS, 0, 0, 0, AFX_THUNK(self->OnKillFocus(CWnd::FromHandle(reinterpret_cast<HWND>(wParam))); return 0;)},
#define ON_WM_COPYDATA()                                                                       \
  {WM_COPYDATA, 0, 0, 0,                                                                       \
   AFX_THUNK(return self->OnCopyData(CWnd::FromHandle(reinterpret_cast<HWND>(wParam)),          \
                                     reinterpret_cast<COPYDATASTRUCT*>(lParam));)},
#define ON_WM_CONTEXTMENU() \
  {WM_CONTEXTMENU, 0, 0, 0, AFX_THUNK(self->OnContextMenu(CWnd::FromHandle(reinterpret_cast<HWND>(wParam)), AFX_POINT_OF(lParam)); return 0;)},
#define ON_WM_DRAWITEM() \
  {WM_DRAWITEM, 0, 0, 0, AFX_THUNK(self->OnDrawItem(int(wParam), reinterpret_cast<LPDRAWITEMSTRUCT>(lParam)); return TRUE;)},
#define ON_WM_MEASUREITEM() \
  {WM_MEASUREITEM, 0, 0, 0, AFX_THUNK(self->OnMeasureItem(int(wParam), reinterpret_cast<LPMEASUREITEMSTRUCT>(lParam)); return TRUE;)},
#define AFX_SCROLL_ROW(message, fn)                                                             \
  {message, 0, 0, 0,                                                                            \
   AFX_THUNK(self->fn(LOWORD(uintptr_t(wParam)), SHORT(HIWORD(uintptr_t(wParam))),              \
                      CWnd::FromHandle(reinterpret_cast<HWND>(lParam))); return 0;)},
#define ON_WM_VSCROLL() AFX_SCROLL_ROW(WM_VSCROLL, OnVScroll)
#define ON_WM_HSCROLL() AFX_SCROLL_ROW(WM_HSCROLL, OnHScroll)
#define ON_WM_GETDLGCODE() {WM_GETDLGCODE, 0, 0, 0, AFX_THUNK(return self->OnGetDlgCode();)},
#define ON_WM_ENABLE() {WM_ENABLE, 0, 0, 0, AFX_THUNK(self->OnEnable(BOOL(wParam)); return 0;)},
#define ON_WM_ACTIVATE()                                                                        \
  {WM_ACTIVATE, 0, 0, 0,                                                                        \
   AFX_THUNK(self->OnActivate(LOWORD(uintptr_t(wParam)), CWnd::FromHandle(reinterpret_cast<HWND>(lParam)), \
                              BOOL(HIWORD(uintptr_t(wParam)))); return 0;)},
#define ON_WM_SYSCOLORCHANGE() {WM_SYSCOLORCHANGE, 0, 0, 0, AFX_THUNK(self->OnSysColorChange(); return 0;)},
#define ON_WM_CANCELMODE() {WM_CANCELMODE, 0, 0, 0, AFX_THUNK(self->OnCancelMode(); return 0;)},
#define ON_WM_MOUSEACTIVATE()                                                                   \
  {WM_MOUSEACTIVATE, 0, 0, 0,                                                                   \
   AFX_THUNK(return self->OnMouseActivate(CWnd::FromHandle(reinterpret_cast<HWND>(wParam)),      \
                                          LOWORD(uintptr_t(lParam)), HIWORD(uintptr_t(lParam)));)},
