/*
 * Ties window handles to C++ objects and routes window messages to their handlers. A link kept on
 * the window names its permanent object: CreateEx sets it up during the window's first message,
 * Attach and SubclassWindow on an existing window, and FromHandle makes temporary objects for the
 * rest. AfxWndProc finds the object, records the message for Default and calls WindowProc, which
 * tries OnWndMsg and then the earlier or system procedure. Control notifications are offered to
 * the control's own object before the parent's handlers. After WM_NCDESTROY the link is cut and
 * PostNcDestroy runs.
 */
#include "platform/afx/wnd.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>

#include "platform/afx/data_exchange.h"
#include "platform/afx/dialog_manager.h"
#include "platform/afx/menu.h"
#include "platform/afx/win_thread.h"
#include "platform/gdi/screen.h"
#include "platform/gdi/window_dc.h"
#include "platform/win/input.h"
#include "platform/gdi/paint.h"

namespace {

// The framework slot of a window: which object speaks for it.
struct WndLink final : win::WindowExtension {
  // Unlink sets this to null and leaves the link on the window, so Linked then answers null.
  CWnd* wnd = nullptr;
};

CWnd* Linked(HWND window) {
  auto* link = static_cast<WndLink*>(win::GetExtension(window, win::ExtensionSlot::kFramework));
  return link ? link->wnd : nullptr;
}

// The object whose CreateEx is under way on this thread: the window it
// makes links to it on its first message.
thread_local CWnd* creating = nullptr;

// The message being handled on this thread, for Default().
struct CurrentMessage {
  HWND window = nullptr;
  UINT message = 0;
  WPARAM wparam = 0;
  LPARAM lparam = 0;
};
// Valid only while AfxWndProc is handling a message; nested messages save it and put it back.
thread_local CurrentMessage current;

// Temporary objects for handles that have no object of their own.
thread_local std::map<HWND, std::unique_ptr<CWnd>>* temporaries = nullptr;

// A temporary CWnd: never linked, never destroys its window.
class CTempWnd final : public CWnd {
 public:
  explicit CTempWnd(HWND window) { m_hWnd = window; }
  // Cleared before the base destructor runs, which therefore finds no window to destroy.
  ~CTempWnd() override { m_hWnd = nullptr; }
};

// The WM_CTLCOLOR messages are consecutive, so the distance from the first is the kind:
// WM_CTLCOLORMSGBOX gives 0, WM_CTLCOLORSTATIC gives 6.
UINT CtlColorKind(UINT message) { return message - WM_CTLCOLORMSGBOX; }

}  // namespace

// The product is formed in 64 bits, so it cannot overflow. Half the divisor is added before
// dividing: MulDiv(5, 1, 2) gives (5 + 1) / 2 = 3, and MulDiv(-5, 1, 2) gives -3. A zero
// denominator answers -1.
int MulDiv(int number, int numerator, int denominator) {
  if (denominator == 0) return -1;
  long long product = static_cast<long long>(number) * numerator;
  long long divisor = denominator;
  // Moves the sign to the product, so the rounding below has only one sign to look at.
  if (divisor < 0) {
    divisor = -divisor;
    product = -product;
  }
  // Rounds half away from zero, as Windows does.
  long long q = product >= 0 ? (product + divisor / 2) / divisor : -((-product + divisor / 2) / divisor);
  return int(q);
}

// ---- Linking ----

CWnd::CWnd() = default;

CWnd::~CWnd() {
  // Only the object the link names may destroy the window; one that merely holds the handle leaves
  // it alone.
  if (m_hWnd && Linked(m_hWnd) == this) {
    HWND window = m_hWnd;
    // The window outlives nothing it cannot reach: destroy it without
    // calling back into this half-destroyed object, through the procedure
    // it had before, which frees what that procedure keeps.
    Unlink();
    // With no saved procedure AfxWndProc stays in place, finds no linked object and falls back to
    // the system's default.
    if (m_pfnSuper) ::SetWindowLongPtr(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuper));
    ::DestroyWindow(window);
  }
  m_hWnd = nullptr;
  // An object that dies while its window is being made must not be linked by a later first
  // message.
  if (creating == this) creating = nullptr;
}

// The link goes to the window's framework slot; the object keeps just the handle.
void CWnd::Link(HWND window) {
  m_hWnd = window;
  auto link = std::make_unique<WndLink>();
  link->wnd = this;
  win::SetExtension(window, win::ExtensionSlot::kFramework, std::move(link));
}

void CWnd::Unlink() {
  if (!m_hWnd) return;
  auto* link = static_cast<WndLink*>(win::GetExtension(m_hWnd, win::ExtensionSlot::kFramework));
  // The link may name another object for the same window, and that one must stay linked.
  if (link && link->wnd == this) link->wnd = nullptr;
}

// Never makes a temporary object: null means that no object is linked to the window.
CWnd* CWnd::FromHandlePermanent(HWND window) { return window ? Linked(window) : nullptr; }

// Prefers the linked object. Otherwise the answer comes from this thread's temporary map and lives
// only until DeleteTempMap, which the message loop calls when idle.
CWnd* CWnd::FromHandle(HWND window) {
  if (!window) return nullptr;
  if (CWnd* linked = Linked(window)) return linked;
  if (!temporaries) temporaries = new std::map<HWND, std::unique_ptr<CWnd>>;
  // Indexing makes an empty slot on first use; later calls for the same handle get the same object
  // until the map is deleted.
  auto& slot = (*temporaries)[window];
  if (!slot) slot = std::make_unique<CTempWnd>(window);
  return slot.get();
}

void CWnd::DeleteTempMap() {
  // The map goes too: a thread that ends after its last idle time leaves nothing.
  delete temporaries;
  temporaries = nullptr;
}

BOOL CWnd::Attach(HWND window) {
  // Keeps the pairing one to one: the object must have no window yet, and the window no object.
  // The window procedure is not changed here; SubclassWindow does that.
  if (!window || m_hWnd || !::IsWindow(window) || Linked(window)) return FALSE;
  Link(window);
  return TRUE;
}

HWND CWnd::Detach() {
  HWND window = m_hWnd;
  // Must come before m_hWnd is cleared, since Unlink finds the link through it. The window itself
  // lives on.
  Unlink();
  m_hWnd = nullptr;
  return window;
}

BOOL CWnd::SubclassWindow(HWND window) {
  // The link comes first, so PreSubclassWindow already has m_hWnd, and AfxWndProc finds the object
  // as soon as it is installed.
  if (!Attach(window)) return FALSE;
  PreSubclassWindow();
  auto old = reinterpret_cast<WNDPROC>(::GetWindowLongPtr(window, GWLP_WNDPROC));
  // A window whose class already uses AfxWndProc has nothing to save. Storing AfxWndProc in
  // m_pfnSuper would make DefWindowProc call back into this object without end.
  if (old != &AfxWndProc) {
    m_pfnSuper = old;
    ::SetWindowLongPtr(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&AfxWndProc));
  }
  return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT id, CWnd* parent) {
  if (!parent) return FALSE;
  HWND control = ::GetDlgItem(parent->m_hWnd, int(id));
  return control ? SubclassWindow(control) : FALSE;
}

HWND CWnd::UnsubclassWindow() {
  // Done before Detach, which clears the m_hWnd this needs.
  if (m_pfnSuper) ::SetWindowLongPtr(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuper));
  m_pfnSuper = nullptr;
  return Detach();
}

// All members are reset before PostNcDestroy, so an override that deletes the object reaches the
// destructor with no window left to destroy, and one that keeps it can create a window again.
void CWnd::OnWindowGone() {
  Unlink();
  m_hWnd = nullptr;
  m_pfnSuper = nullptr;
  PostNcDestroy();  // may delete this
}

// ---- Window classes ----

LPCSTR AfxRegisterWndClass(UINT class_style, HCURSOR cursor, HBRUSH background, HICON icon) {
  // One cache per thread. Map nodes do not move, so the returned name stays valid as later names
  // are added, until the thread ends.
  thread_local std::map<std::tuple<UINT, HCURSOR, HBRUSH, HICON>, std::string> names;
  auto key = std::make_tuple(class_style, cursor, background, icon);
  auto found = names.find(key);
  if (found != names.end()) return found->second.c_str();
  char name[96];
  // The name is made from the four values, so equal requests give the same class name on every
  // thread, and the lookup below finds a class that another thread registered. Style 8, for
  // example, gives a name starting with "Afx:8:".
  std::snprintf(name, sizeof name, "Afx:%x:%p:%p:%p", class_style, static_cast<void*>(cursor),
                static_cast<void*>(background), static_cast<void*>(icon));
  WNDCLASS info;
  if (!::GetClassInfo(nullptr, name, &info)) {
    info = WNDCLASS{};
    info.style = class_style;
    info.lpfnWndProc = &AfxWndProc;
    info.hCursor = cursor;
    info.hbrBackground = background;
    info.hIcon = icon;
    info.lpszClassName = name;
    ::RegisterClass(&info);
  }
  return names.emplace(key, name).first->second.c_str();
}

namespace {

void RegisterDefaultClass() {
  WNDCLASS info;
  // Runs for each window made without a class name, so an existing class ends it here.
  if (::GetClassInfo(nullptr, kAfxWndClass, &info)) return;
  info = WNDCLASS{};
  info.style = CS_DBLCLKS;
  info.lpfnWndProc = &AfxWndProc;
  info.hCursor = LoadCursor(nullptr, IDC_ARROW);
  info.lpszClassName = kAfxWndClass;
  ::RegisterClass(&info);
}

}  // namespace

// ---- Creation ----

BOOL CWnd::PreCreateWindow(CREATESTRUCT& cs) {
  // Fills in only a missing class name. An override may change any field before the window is
  // made, or answer FALSE to cancel the creation.
  if (!cs.lpszClass) {
    RegisterDefaultClass();
    cs.lpszClass = kAfxWndClass;
  }
  return TRUE;
}

BOOL CWnd::Create(LPCSTR class_name, LPCSTR window_name, DWORD style, const RECT& rect, CWnd* parent,
                  UINT id, void*) {
  // Always a child window, whatever the style says. The last argument is not used.
  return CreateEx(0, class_name, window_name, style | WS_CHILD, rect, parent, id);
}

BOOL CWnd::CreateEx(DWORD ex_style, LPCSTR class_name, LPCSTR window_name, DWORD style,
                    const RECT& rect, CWnd* parent, UINT id, LPVOID param) {
  // Turns the rectangle's edges into a size: left 10 and right 110 give a width of 100. For a
  // child window the menu argument carries the control id.
  return CreateEx(ex_style, class_name, window_name, style, rect.left, rect.top,
                  rect.right - rect.left, rect.bottom - rect.top, parent ? parent->m_hWnd : nullptr,
                  reinterpret_cast<HMENU>(uintptr_t(id)), param);
}

BOOL CWnd::CreateEx(DWORD ex_style, LPCSTR class_name, LPCSTR window_name, DWORD style, int x, int y,
                    int width, int height, HWND parent, HMENU id_or_menu, LPVOID param) {
  // An object stands for one window at a time.
  if (m_hWnd) return FALSE;
  CREATESTRUCT cs;
  cs.dwExStyle = ex_style;
  cs.lpszClass = class_name;
  cs.lpszName = window_name;
  cs.style = LONG(style);
  cs.x = x;
  cs.y = y;
  cs.cx = width;
  cs.cy = height;
  cs.hwndParent = parent;
  cs.hMenu = id_or_menu;
  cs.lpCreateParams = param;
  if (!PreCreateWindow(cs)) {
    // Gives an object that owns itself its chance to be deleted, so no member is touched after
    // this call.
    PostNcDestroy();
    return FALSE;
  }
  // Creations can nest on one thread, so the outer one is kept and put back.
  CWnd* outer = creating;
  creating = this;
  HWND window = ::CreateWindowEx(cs.dwExStyle, cs.lpszClass, cs.lpszName, DWORD(cs.style), cs.x, cs.y,
                                 cs.cx, cs.cy, cs.hwndParent, cs.hMenu, cs.hInstance, cs.lpCreateParams);
  bool took = creating != this;  // the window linked itself on its first message
  // Also needed after a failure: a window made later must not link itself to this object.
  creating = outer;
  if (!window) {
    // After linking, WM_NCDESTROY has run PostNcDestroy; before, it runs
    // here, so an object that owns itself is gone either way.
    if (!took) PostNcDestroy();
    return FALSE;
  }
  // Such a control handled its creation messages itself, so this object saw no WM_CREATE;
  // PreSubclassWindow is the place for its setup.
  if (!took) {
    // A class with a procedure of its own (a standard control): take it over now.
    if (!SubclassWindow(window)) return FALSE;
  }
  return TRUE;
}

BOOL CWnd::DestroyWindow() {
  if (!m_hWnd) return FALSE;
  // WM_NCDESTROY arrives during this call and may delete the object through PostNcDestroy, so
  // nothing follows it.
  return ::DestroyWindow(m_hWnd);
}

// ---- Dispatch ----

LRESULT CALLBACK AfxWndProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  CWnd* wnd = Linked(window);
  // The first message of a window under creation. The pointer is cleared before the message is
  // handled, so windows that the handler makes do not link to the same object.
  if (!wnd && creating && !creating->m_hWnd) {
    wnd = creating;
    creating = nullptr;
    wnd->Link(window);
  }
  if (!wnd) return ::DefWindowProc(window, message, wparam, lparam);

  // A handler may send further messages, which overwrite this. Without the restore, an outer
  // handler that calls Default afterwards would pass on the wrong message.
  CurrentMessage saved = current;
  current = CurrentMessage{window, message, wparam, lparam};
  LRESULT result = wnd->WindowProc(message, wparam, lparam);
  current = saved;

  // Looked up again because the handler may have detached or deleted the object; until this test
  // passes, the old pointer is compared but not followed.
  if (message == WM_NCDESTROY && Linked(window) == wnd) {
    CWinThread* thread = AfxGetThread();
    // The loss of the main window ends the thread's message loop. This precedes OnWindowGone,
    // after which the object may be gone.
    if (thread && thread->m_pMainWnd == wnd) {
      thread->m_pMainWnd = nullptr;
      PostQuitMessage(0);
    }
    wnd->OnWindowGone();
  }
  return result;
}

// Passes on the message as it arrived, not the arguments a handler was given or has changed.
// Answers 0 when this object's window is not the one whose message is being handled.
LRESULT CWnd::Default() {
  if (!m_hWnd || current.window != m_hWnd) return 0;
  return DefWindowProc(current.message, current.wparam, current.lparam);
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wparam, LPARAM lparam) {
  // A subclassed control goes back to its own procedure, which holds its real behaviour.
  if (m_pfnSuper) return ::CallWindowProc(m_pfnSuper, m_hWnd, message, wparam, lparam);
  return ::DefWindowProc(m_hWnd, message, wparam, lparam);
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wparam, LPARAM lparam) {
  LRESULT result = 0;
  // TRUE means handled and the result stands; FALSE means the default procedure supplies the
  // result.
  if (!OnWndMsg(message, wparam, lparam, &result)) result = DefWindowProc(message, wparam, lparam);
  return result;
}

BOOL CWnd::ReflectChildNotify(HWND child, UINT message, WPARAM wparam, LPARAM lparam, LRESULT* result) {
  // Only linked objects can answer. For a plain control the answer is FALSE and the parent handles
  // the message.
  CWnd* control = FromHandlePermanent(child);
  return control ? control->OnChildNotify(message, wparam, lparam, result) : FALSE;
}

BOOL CWnd::OnChildNotify(UINT message, WPARAM wparam, LPARAM lparam, LRESULT* result) {
  // Drawing and measuring go straight to the virtual methods; the other kinds are looked up in the
  // control's own map, at WM_REFLECT_BASE plus the message. TRUE keeps the parent from handling
  // the message too.
  switch (message) {
    case WM_DRAWITEM:
      DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lparam));
      if (result) *result = TRUE;
      return TRUE;
    case WM_MEASUREITEM:
      MeasureItem(reinterpret_cast<LPMEASUREITEMSTRUCT>(lparam));
      if (result) *result = TRUE;
      return TRUE;
    default:
      break;
  }
  const AFX_MSGMAP_ENTRY* row = nullptr;
  if (message == WM_COMMAND) {
    row = AfxFindMessageEntry(GetMessageMap(), WM_REFLECT_BASE + WM_COMMAND, HIWORD(wparam), 0);
    if (!row) return FALSE;
    row->pfn(this, wparam, lparam, result);
    // The parent still hears of the click: a skin button keeps its own
    // check on it, and the dialog that holds the button acts on it.
    return FALSE;
  }
  if (message == WM_NOTIFY) {
    auto* header = reinterpret_cast<NMHDR*>(lparam);
    row = AfxFindMessageEntry(GetMessageMap(), WM_REFLECT_BASE + WM_NOTIFY, header->code, 0);
    if (!row) return FALSE;
    // The caller may pass a null result, but the handler always gets a place to write to.
    LRESULT slot = 0;
    row->pfn(this, wparam, lparam, &slot);
    if (result) *result = slot;
    return TRUE;
  }
  if (message == WM_CTLCOLOR) {
    row = AfxFindMessageEntry(GetMessageMap(), WM_REFLECT_BASE + WM_CTLCOLOR, 0, 0);
    if (!row) return FALSE;
    // Here lparam points to the control and kind together, not to a window as in the system's
    // colour messages. The handler is given only the kind.
    auto* param = reinterpret_cast<AfxCtlColorParam*>(lparam);
    LRESULT brush = row->pfn(this, wparam, LPARAM(param->kind), nullptr);
    if (!brush) return FALSE;  // null: the parent decides
    if (result) *result = brush;
    return TRUE;
  }
  return FALSE;
}

BOOL CWnd::OnCommand(WPARAM wparam, LPARAM lparam) {
  UINT id = LOWORD(wparam);
  UINT code = HIWORD(wparam);
  HWND control = reinterpret_cast<HWND>(lparam);
  // Without a control the high word of wparam only tells a menu (0) from an accelerator (1). Both
  // become CN_COMMAND, so one map entry serves both.
  if (control) {
    LRESULT ignored = 0;
    if (ReflectChildNotify(control, WM_COMMAND, wparam, lparam, &ignored)) return TRUE;
  } else {
    code = CN_COMMAND;  // menus and accelerators
  }
  return OnCmdMsg(id, int(code), nullptr, nullptr);
}

BOOL CWnd::OnNotify(WPARAM wparam, LPARAM lparam, LRESULT* result) {
  auto* header = reinterpret_cast<NMHDR*>(lparam);
  if (!header) return FALSE;
  // The control's own object comes first; the parent's map is searched only when it declines.
  if (ReflectChildNotify(header->hwndFrom, WM_NOTIFY, wparam, lparam, result)) return TRUE;
  // The row must match both the notification code and the id of the control that sent it.
  const AFX_MSGMAP_ENTRY* row =
      AfxFindMessageEntry(GetMessageMap(), WM_NOTIFY, header->code, UINT(header->idFrom));
  if (!row) return FALSE;
  row->pfn(this, WPARAM(header->idFrom), lparam, result);
  return TRUE;
}

// Sorts out the messages that need special routing, then looks up the rest in the map. On FALSE
// the result is not set, and WindowProc calls the default procedure.
BOOL CWnd::OnWndMsg(UINT message, WPARAM wparam, LPARAM lparam, LRESULT* result) {
  LRESULT value = 0;
  if (message == WM_COMMAND) {
    if (!OnCommand(wparam, lparam)) return FALSE;
    *result = 1;
    return TRUE;
  }
  if (message == WM_NOTIFY) {
    if (!OnNotify(wparam, lparam, &value)) return FALSE;
    *result = value;
    return TRUE;
  }
  // The whole range of colour messages shares the single WM_CTLCOLOR map entry; the kind tells
  // them apart.
  if (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC) {
    AfxCtlColorParam param{reinterpret_cast<HWND>(lparam), CtlColorKind(message)};
    const AFX_MSGMAP_ENTRY* row = AfxFindMessageEntry(GetMessageMap(), WM_CTLCOLOR, 0, 0);
    // A mapped handler gets the control and kind through lparam. Without one, the virtual
    // OnCtlColor offers the message to the control before the default.
    if (row) {
      *result = row->pfn(this, wparam, reinterpret_cast<LPARAM>(&param), nullptr);
    } else {
      *result = reinterpret_cast<LRESULT>(OnCtlColor(CDC::FromHandle(reinterpret_cast<HDC>(wparam)),
                                                     FromHandle(param.control), param.kind));
    }
    return TRUE;
  }
  if (message == WM_DRAWITEM || message == WM_MEASUREITEM) {
    // A map entry wins over the virtual method: when there is one, control drops through to the
    // general lookup below.
    if (AfxFindMessageEntry(GetMessageMap(), message, 0, 0) == nullptr) {
      if (message == WM_DRAWITEM) {
        OnDrawItem(int(wparam), reinterpret_cast<LPDRAWITEMSTRUCT>(lparam));
      } else {
        OnMeasureItem(int(wparam), reinterpret_cast<LPMEASUREITEMSTRUCT>(lparam));
      }
      *result = TRUE;
      return TRUE;
    }
  }
  const AFX_MSGMAP_ENTRY* row = AfxFindMessageEntry(GetMessageMap(), message, 0, 0);
  if (!row) return FALSE;
  *result = row->pfn(this, wparam, lparam, nullptr);
  return TRUE;
}

BOOL CWnd::PreTranslateMessage(MSG*) { return FALSE; }

// Goes from the message's window up through its parents until an object answers TRUE. The window
// is offered the message before the end tests, so `top` itself is included. With a null `top`,
// only the style test ends the walk early.
BOOL AfxWalkPreTranslate(HWND top, MSG* msg) {
  for (HWND window = msg->hwnd; window; window = ::GetParent(window)) {
    if (CWnd* wnd = CWnd::FromHandlePermanent(window)) {
      if (wnd->PreTranslateMessage(msg)) return TRUE;
    }
    if (window == top) break;
    // GetParent answers the owner of a popup window, so without this test the message would climb
    // from a dialog into the window that owns it.
    if (!(::GetWindowLong(window, GWL_STYLE) & WS_CHILD)) break;
  }
  return FALSE;
}

void CWnd::PreSubclassWindow() {}

void CWnd::PostNcDestroy() {}

// Each child gets the message before its own children do; without `deep` only direct children get
// it.
void CWnd::SendMessageToDescendants(UINT message, WPARAM wparam, LPARAM lparam, BOOL deep) {
  for (HWND child = ::GetWindow(m_hWnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
    ::SendMessage(child, message, wparam, lparam);
    if (deep) {
      // Lends the child a CWnd for the recursion without linking to it; its destructor leaves the
      // window alone.
      CTempWnd walker(child);
      walker.SendMessageToDescendants(message, wparam, lparam, deep);
    }
  }
}

// ---- Geometry and tree ----

BOOL CWnd::SetWindowPos(const CWnd* after, int x, int y, int cx, int cy, UINT flags) {
  HWND insert_after = after ? after->m_hWnd : nullptr;
  if (after == reinterpret_cast<const CWnd*>(&HWND_TOPMOST)) insert_after = HWND_TOPMOST;
  return ::SetWindowPos(m_hWnd, insert_after, x, y, cx, cy, flags);
}

// A RECT lies in memory as two points, (left, top) and (right, bottom), so each corner is
// converted in place.
void CWnd::ClientToScreen(LPRECT rect) const {
  ::ClientToScreen(m_hWnd, reinterpret_cast<LPPOINT>(&rect->left));
  ::ClientToScreen(m_hWnd, reinterpret_cast<LPPOINT>(&rect->right));
}

void CWnd::ScreenToClient(LPRECT rect) const {
  ::ScreenToClient(m_hWnd, reinterpret_cast<LPPOINT>(&rect->left));
  ::ScreenToClient(m_hWnd, reinterpret_cast<LPPOINT>(&rect->right));
}

void CWnd::CenterWindow(CWnd* alternate) {
  CRect mine;
  GetWindowRect(&mine);
  CRect area;
  // Centres on the given window, else the parent of a child window, else the owner that was set.
  // If that one is missing, hidden or minimized, the screen is used.
  HWND around = alternate ? alternate->m_hWnd : nullptr;
  if (!around && (GetStyle() & WS_CHILD)) around = ::GetParent(m_hWnd);
  if (!around && owner_) around = owner_;
  if (around && ::IsWindowVisible(around) && !::IsIconic(around)) {
    ::GetWindowRect(around, &area);
  } else {
    SIZE screen = gdi::GetScreenSize();
    area = CRect(0, 0, screen.cx, screen.cy);
  }
  // Half the spare room goes on each side: a window 200 wide in an area from 0 to 800 gets x =
  // 300. A window larger than the area starts outside it.
  int x = area.left + (area.Width() - mine.Width()) / 2;
  int y = area.top + (area.Height() - mine.Height()) / 2;
  // All rectangles so far are in screen coordinates, but a child window is placed relative to its
  // parent's client area.
  if (GetStyle() & WS_CHILD) {
    POINT p{x, y};
    ::ScreenToClient(::GetParent(m_hWnd), &p);
    x = p.x;
    y = p.y;
  }
  ::SetWindowPos(m_hWnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

BOOL CWnd::ModifyStyle(DWORD remove, DWORD add, UINT flags) {
  DWORD style = GetStyle();
  // Bits are removed first, so a bit in both sets ends up on. Style 5 with 1 removed and 2 added
  // gives 6.
  DWORD changed = (style & ~remove) | add;
  // FALSE means that there was nothing to change, not that something failed.
  if (changed == style) return FALSE;
  ::SetWindowLong(m_hWnd, GWL_STYLE, LONG(changed));
  // Lets the caller have the new style take effect, with SWP_FRAMECHANGED for example; the added
  // flags keep place, size and order.
  if (flags) ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0, flags | SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER);
  return TRUE;
}

BOOL CWnd::ModifyStyleEx(DWORD remove, DWORD add, UINT flags) {
  DWORD style = GetExStyle();
  DWORD changed = (style & ~remove) | add;
  if (changed == style) return FALSE;
  ::SetWindowLong(m_hWnd, GWL_EXSTYLE, LONG(changed));
  if (flags) ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0, flags | SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER);
  return TRUE;
}

int CWnd::SetDlgCtrlID(int id) { return int(::SetWindowLongPtr(m_hWnd, GWLP_ID, id)); }

// Answers the previous parent, which may be a temporary object.
CWnd* CWnd::SetParent(CWnd* parent) { return FromHandle(::SetParent(m_hWnd, parent ? parent->m_hWnd : nullptr)); }

// An owner that was set explicitly wins over the parent.
CWnd* CWnd::GetOwner() const {
  if (owner_) return FromHandle(owner_);
  return GetParent();
}

CWnd* CWnd::GetTopLevelParent() const {
  // Climbs while the window is a child; a window that is not a child answers itself.
  HWND window = m_hWnd;
  while (window && (::GetWindowLong(window, GWL_STYLE) & WS_CHILD)) window = ::GetParent(window);
  return FromHandle(window);
}

CWnd* CWnd::GetNextDlgTabItem(CWnd* control, BOOL previous) const {
  return FromHandle(afx::NextTabItem(m_hWnd, control ? control->m_hWnd : nullptr, previous != FALSE));
}

CWnd* CWnd::GetDesktopWindow() { return FromHandle(::GetDesktopWindow()); }

// ---- Text ----

void CWnd::GetWindowText(CString& text) const {
  int length = ::GetWindowTextLength(m_hWnd);
  // One more than the length, for the terminating zero that GetWindowText writes.
  std::string buffer(size_t(length) + 1, '\0');
  int got = ::GetWindowText(m_hWnd, buffer.data(), length + 1);
  // The length asked for beforehand may be larger than the text, so the count really copied
  // decides.
  buffer.resize(size_t(got));
  text = buffer.c_str();
}

void CWnd::SetDlgItemText(int id, LPCSTR text) { ::SetWindowText(::GetDlgItem(m_hWnd, id), text); }

int CWnd::GetDlgItemText(int id, CString& text) const {
  HWND item = ::GetDlgItem(m_hWnd, id);
  // Clears the caller's string, so no old text is taken for the control's.
  if (!item) {
    text = "";
    return 0;
  }
  CTempWnd(item).GetWindowText(text);
  return text.GetLength();
}

void CWnd::SetDlgItemInt(int id, UINT value, BOOL is_signed) {
  // Enough for the longest value: "-2147483648" is 11 characters and a zero.
  char text[16];
  if (is_signed) {
    std::snprintf(text, sizeof text, "%d", int(value));
  } else {
    std::snprintf(text, sizeof text, "%u", value);
  }
  SetDlgItemText(id, text);
}

UINT CWnd::GetDlgItemInt(int id, BOOL* translated, BOOL is_signed) const {
  CString text;
  GetDlgItemText(id, text);
  const char* s = text;
  char* end = nullptr;
  // Parsing stops at the first character that is not part of a number: "12ab" gives 12. Text with
  // no leading number leaves `end` at the start, which reports failure and answers 0. A signed
  // "-1" comes back as 0xFFFFFFFF.
  long long v = is_signed ? std::strtoll(s, &end, 10) : static_cast<long long>(std::strtoull(s, &end, 10));
  bool ok = end != s;
  if (translated) *translated = ok;
  return ok ? UINT(v) : 0;
}

void CWnd::CheckDlgButton(int id, UINT check) {
  ::SendMessage(::GetDlgItem(m_hWnd, id), 0x00F1 /*BM_SETCHECK*/, check, 0);
}

UINT CWnd::IsDlgButtonChecked(int id) const {
  return UINT(::SendMessage(::GetDlgItem(m_hWnd, id), 0x00F0 /*BM_GETCHECK*/, 0, 0));
}

// A null font asks the control to use the system font.
void CWnd::SetFont(CFont* font, BOOL redraw) {
  ::SendMessage(m_hWnd, WM_SETFONT, reinterpret_cast<WPARAM>(font ? font->m_hObject : nullptr), redraw);
}

CFont* CWnd::GetFont() const {
  auto font = reinterpret_cast<HFONT>(::SendMessage(m_hWnd, WM_GETFONT, 0, 0));
  return font ? CFont::FromHandle(font) : nullptr;
}

// ---- Painting ----

CDC* CWnd::GetDC() { return CDC::FromHandle(::GetDC(m_hWnd)); }
CDC* CWnd::GetWindowDC() { return CDC::FromHandle(::GetWindowDC(m_hWnd)); }
// Each DC from GetDC or GetWindowDC should be given back through this; null answers 0.
int CWnd::ReleaseDC(CDC* dc) { return dc ? ::ReleaseDC(m_hWnd, dc->m_hDC) : 0; }

BOOL CWnd::RedrawWindow(LPCRECT rect, CRgn* region, UINT flags) {
  return ::RedrawWindow(m_hWnd, rect, region ? HRGN(*region) : nullptr, flags);
}

// ---- Menus ----

CMenu* CWnd::GetMenu() const { return nullptr; }

BOOL CWnd::SetMenu(CMenu*) { return TRUE; }  // frames here have no menu bar

// ---- Data exchange ----

BOOL CWnd::UpdateData(BOOL save) {
  // One DoDataExchange serves both directions, told apart by `save`; the answer is dx.ok as that
  // method leaves it.
  CDataExchange dx(this, save);
  DoDataExchange(&dx);
  return dx.ok ? TRUE : FALSE;
}

void CWnd::DoDataExchange(CDataExchange*) {}

// ---- Modal loop ----

BOOL CWnd::ContinueModal() { return continue_modal_ ? TRUE : FALSE; }

// Only records the end. RunModalLoop tests the flag between messages, so the handler that called
// this finishes first.
void CWnd::EndModalLoop(int result) {
  modal_result_ = result;
  continue_modal_ = false;
  ::PostMessage(m_hWnd, WM_NULL, 0, 0);  // wakes the loop
}

// Does not set continue_modal_ itself: unless it is already true on entry, the loop is skipped and
// modal_result_ is returned as it stands.
int CWnd::RunModalLoop(DWORD) {
  HWND self = m_hWnd;
  // The loop runs until EndModalLoop; the object may not outlive the window,
  // so the window's existence is checked on every turn.
  while (continue_modal_ && ::IsWindow(self)) {
    MSG msg;
    BOOL got = ::GetMessage(&msg, nullptr, 0, 0);
    if (got == 0) {
      ::PostQuitMessage(int(msg.wParam));  // the outer loop must see it too
      // Tells the caller that the loop was ended by WM_QUIT and not by EndModalLoop.
      modal_result_ = -1;
      break;
    }
    if (got == -1) continue;
    // With a thread object, its PreTranslateMessage override still sees messages while a dialog is
    // modal. Without one, the walk stops at this window.
    CWinThread* thread = AfxGetThread();
    bool taken = thread ? thread->PreTranslateMessage(&msg) != FALSE : AfxWalkPreTranslate(self, &msg) != FALSE;
    if (!taken) {
      ::TranslateMessage(&msg);
      ::DispatchMessage(&msg);
    }
  }
  // The loop can also end because the window is gone; ContinueModal must answer FALSE then too.
  continue_modal_ = false;
  return modal_result_;
}

// ---- Default handlers ----

int CWnd::OnCreate(LPCREATESTRUCT) { return int(Default()); }
// The handlers here ignore their arguments: Default uses the recorded message. An override that
// calls its base version with other values therefore still passes on the original ones.
void CWnd::OnDestroy() { Default(); }
void CWnd::OnNcDestroy() { Default(); }
void CWnd::OnClose() { Default(); }
void CWnd::OnPaint() { Default(); }
BOOL CWnd::OnEraseBkgnd(CDC*) { return BOOL(Default()); }
void CWnd::OnSize(UINT, int, int) { Default(); }
void CWnd::OnMove(int, int) { Default(); }
void CWnd::OnTimer(UINT_PTR) { Default(); }
void CWnd::OnShowWindow(BOOL, UINT) { Default(); }
void CWnd::OnWindowPosChanging(WINDOWPOS*) { Default(); }
void CWnd::OnGetMinMaxInfo(MINMAXINFO*) { Default(); }
BOOL CWnd::OnSetCursor(CWnd*, UINT, UINT) { return BOOL(Default()); }
void CWnd::OnMouseMove(UINT, CPoint) { Default(); }
void CWnd::OnLButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnLButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnLButtonDblClk(UINT, CPoint) { Default(); }
void CWnd::OnRButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnRButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnMouseLeave() { Default(); }
BOOL CWnd::OnMouseWheel(UINT, short, CPoint) { return BOOL(Default()); }
void CWnd::OnKeyDown(UINT, UINT, UINT) { Default(); }
void CWnd::OnKeyUp(UINT, UINT, UINT) { Default(); }
void CWnd::OnChar(UINT, UINT, UINT) { Default(); }
void CWnd::OnSetFocus(CWnd*) { Default(); }
void CWnd::OnKillFocus(CWnd*) { Default(); }
BOOL CWnd::OnCopyData(CWnd*, COPYDATASTRUCT*) { return BOOL(Default()); }
void CWnd::OnContextMenu(CWnd*, CPoint) { Default(); }
void CWnd::OnVScroll(UINT, int, CWnd*) { Default(); }
void CWnd::OnHScroll(UINT, int, CWnd*) { Default(); }
UINT CWnd::OnGetDlgCode() { return UINT(Default()); }
void CWnd::OnEnable(BOOL) { Default(); }
void CWnd::OnActivate(UINT, CWnd*, BOOL) { Default(); }
void CWnd::OnSysColorChange() { Default(); }
void CWnd::OnCancelMode() { Default(); }
int CWnd::OnMouseActivate(CWnd*, UINT, UINT) { return int(Default()); }

// The control's own object is asked for a brush first. If it has no handler or gives null, the
// default procedure chooses.
HBRUSH CWnd::OnCtlColor(CDC* dc, CWnd* control, UINT kind) {
  LRESULT brush = 0;
  if (control && dc) {
    AfxCtlColorParam param{control->m_hWnd, kind};
    if (ReflectChildNotify(control->m_hWnd, WM_CTLCOLOR, reinterpret_cast<WPARAM>(dc->m_hDC),
                           reinterpret_cast<LPARAM>(&param), &brush)) {
      return reinterpret_cast<HBRUSH>(brush);
    }
  }
  return reinterpret_cast<HBRUSH>(Default());
}

void CWnd::OnDrawItem(int, LPDRAWITEMSTRUCT item) {
  if (!item) return;
  // For a menu item hwndItem holds the menu's handle, not a window. The menu's object draws it,
  // and no control is asked.
  if (item->CtlType == ODT_MENU) {
    if (CMenu* menu = CMenu::FromHandlePermanent(reinterpret_cast<HMENU>(item->hwndItem))) menu->DrawItem(item);
    return;
  }
  LRESULT ignored = 0;
  // The recorded wparam still belongs to this message, since the handler runs inside it.
  if (!ReflectChildNotify(item->hwndItem, WM_DRAWITEM, current.wparam, reinterpret_cast<LPARAM>(item), &ignored)) {
    Default();
  }
}

void CWnd::OnMeasureItem(int, LPMEASUREITEMSTRUCT item) {
  if (!item) return;
  // The structure carries no menu handle, so the menu is found through the item's id.
  if (item->CtlType == ODT_MENU) {
    if (CMenu* menu = CMenu::FromMenuItem(item->itemID)) menu->MeasureItem(item);
    return;
  }
  LRESULT ignored = 0;
  // Nor does it carry a window handle, unlike the drawing one, so the control is looked up by its
  // id in this window.
  HWND control = ::GetDlgItem(m_hWnd, int(item->CtlID));
  if (!ReflectChildNotify(control, WM_MEASUREITEM, current.wparam, reinterpret_cast<LPARAM>(item), &ignored)) {
    Default();
  }
}

// ---- Map ----

const AFX_MSGMAP* CWnd::GetThisMessageMap() {
  // The only row is the end marker: CWnd maps no messages itself, and the map leads on to the one
  // of CCmdTarget.
  static const AFX_MSGMAP_ENTRY entries[] = {{0, 0, 0, 0, nullptr}};
  static const AFX_MSGMAP map = {&CCmdTarget::GetThisMessageMap, entries};
  return &map;
}

// Virtual, so the lookups in OnWndMsg and OnChildNotify start at the map of a derived class that
// overrides it.
const AFX_MSGMAP* CWnd::GetMessageMap() const { return GetThisMessageMap(); }
