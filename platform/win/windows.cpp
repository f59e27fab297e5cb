// Window objects: the registry, CreateWindowEx, DestroyWindow, IsWindow,
// window procedures.
#include <unistd.h>

#include <algorithm>

#include "platform/win/internal.h"

namespace win::detail {

// Owns the registry of live windows and carries each one from creation to removal. Creation enters
// the window in the registry and the tree first and only then sends its messages, so the procedure
// can already use the handle. Destruction runs the other way: messages go out while the window can
// still be found, then it is unlinked. The registry lock guards this state but is released around
// each message, because procedures call back into these functions and the lock is not recursive.
// Handles are therefore looked up again after messages.
Registry& Windows() {
  static Registry* registry = new Registry;  // used by threads that may outlive main
  return *registry;
}

// The raw pointer is good only while the caller holds the registry lock, since RemoveLocked may
// drop the object once it is released.
Window* FindLocked(HWND hwnd) {
  auto& windows = Windows().windows;
  auto it = windows.find(reinterpret_cast<uintptr_t>(hwnd));
  return it == windows.end() ? nullptr : it->second.get();
}

// Unlike FindLocked, takes the lock itself and returns shared ownership, so the object outlives
// its removal from the registry for as long as the caller keeps the result. Must not be called
// with the lock held.
std::shared_ptr<Window> Find(HWND hwnd) {
  std::shared_lock<std::shared_mutex> lock(Windows().mutex);
  auto& windows = Windows().windows;
  auto it = windows.find(reinterpret_cast<uintptr_t>(hwnd));
  return it == windows.end() ? nullptr : it->second;
}

// Copies the procedure under the lock and calls it after release. Because it is read afresh for
// each call, a procedure set through SetWindowLongPtr takes effect from the next message.
LRESULT CallProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  WNDPROC proc;
  {
    std::shared_lock<std::shared_mutex> lock(Windows().mutex);
    Window* w = FindLocked(hwnd);
    if (!w) return 0;
    proc = w->proc;
  }
  return proc ? proc(hwnd, message, wparam, lparam) : 0;
}

// A non-zero block makes NextHandleLocked put it in the upper bits of new handles; zero selects
// the plain counter. Handles already given out keep their values.
void SetHandleBlock(uint32_t block) {
  std::unique_lock<std::shared_mutex> lock(Windows().mutex);
  Windows().handle_block = block;
}

namespace {

// Under the registry lock, exclusive.
uintptr_t NextHandleLocked() {
  Registry& r = Windows();
  if (!r.handle_block) {
    uintptr_t handle = r.next_handle;
    r.next_handle += 2;
    return handle;
  }
  for (;;) {  // a block holds 32760 handles; a process never has that many windows
    // Block 2 with 0x0010 next gives the handle 0x20010.
    uintptr_t handle = (uintptr_t(r.handle_block) << 16) | r.next_in_block;
    r.next_in_block += 2;
    if (r.next_in_block > 0xFFFE) r.next_in_block = Registry::kFirstInBlock;
    // After the counter wraps, long-lived windows may still hold low numbers, so handles in use
    // are passed over.
    if (!r.windows.count(handle)) return handle;
  }
}

// Removes a window that has had its WM_NCDESTROY (or whose thread ended):
// out of the tree and the registry, timers and queued messages dropped.
// Returns the object so its extensions die outside the lock.
std::shared_ptr<Window> RemoveLocked(HWND hwnd) {
  auto& windows = Windows().windows;
  auto it = windows.find(reinterpret_cast<uintptr_t>(hwnd));
  if (it == windows.end()) return nullptr;
  // Taking the pointer out before the erase keeps the object alive for the rest of the function
  // and for the caller.
  std::shared_ptr<Window> w = std::move(it->second);
  windows.erase(it);
  // CreateWindowEx puts message-only windows in no list, so there is nothing to unlink.
  if (!w->message_only) {
    auto& siblings = w->parent && FindLocked(w->parent) ? FindLocked(w->parent)->children
                                                        : Windows().top_level;
    std::erase(siblings, hwnd);
  }
  for (HWND child : w->children) {
    if (Window* c = FindLocked(child)) c->parent = nullptr;  // already gone in practice
  }
  --w->window_class->windows;
  {
    // The queue lock is taken inside the registry lock. Code that needs both must keep this order,
    // or two threads could deadlock.
    std::lock_guard<AdaptiveMutex> lock(w->queue->mutex);
    DropWindowTimersLocked(*w->queue, hwnd);
    MessageQueue& q = *w->queue;
    std::erase_if(q.posted, [&](const MSG& m) { return m.hwnd == hwnd; });
    q.purged.push_back(hwnd);  // the owner drops those it has already taken
    q.urgent_pending.store(true, std::memory_order_release);
  }
  return w;
}

// First pass of destruction: marks and tells the window, then its children. The list of children
// is copied because handlers may change the tree while the messages run.
void SendDestroy(HWND hwnd) {
  std::vector<HWND> children;
  {
    std::unique_lock<std::shared_mutex> lock(Windows().mutex);
    Window* w = FindLocked(hwnd);
    if (!w) return;
    // Set before any message goes out, so a DestroyWindow call from the WM_DESTROY handler returns
    // at once instead of starting again.
    w->destroying = true;
    children = w->children;
  }
  Notify(hwnd, WindowChange::kDestroying);
  SendMessage(hwnd, WM_DESTROY, 0, 0);
  for (HWND child : children) SendDestroy(child);
}

// Second pass, children first, so a parent is still registered while its children go. The children
// are read again because WM_DESTROY handlers may have added or removed some since the first pass.
void SendNcDestroyAndRemove(HWND hwnd) {
  std::vector<HWND> children;
  {
    std::shared_lock<std::shared_mutex> lock(Windows().mutex);
    Window* w = FindLocked(hwnd);
    if (!w) return;
    children = w->children;
  }
  for (HWND child : children) SendNcDestroyAndRemove(child);
  SendMessage(hwnd, WM_NCDESTROY, 0, 0);
  std::shared_ptr<Window> removed;
  {
    std::unique_lock<std::shared_mutex> lock(Windows().mutex);
    removed = RemoveLocked(hwnd);
  }
  // Now, on this thread, whoever else still holds the object.
  if (removed) {
    for (auto& extension : removed->extensions) extension.reset();
  }
}

}  // namespace

// Removes the windows of one thread without sending them any messages. Extensions are reset only
// after the lock is released, so that their destructors may use the registry.
void DropThreadWindows(DWORD thread_id) {
  std::vector<std::shared_ptr<Window>> removed;
  std::unique_lock<std::shared_mutex> lock(Windows().mutex);
  // Handles are gathered first because RemoveLocked erases from the map this loop walks.
  std::vector<HWND> mine;
  for (auto& [value, w] : Windows().windows) {
    if (w->thread_id == thread_id) mine.push_back(w->hwnd);
  }
  for (HWND hwnd : mine) {
    if (auto w = RemoveLocked(hwnd)) removed.push_back(std::move(w));
  }
  lock.unlock();
  for (auto& w : removed) {
    for (auto& extension : w->extensions) extension.reset();
  }
}

}  // namespace win::detail

using namespace win;
using namespace win::detail;

HWND CreateWindowEx(DWORD ex_style, LPCSTR class_name, LPCSTR window_name, DWORD style, int x,
                    int y, int width, int height, HWND parent, HMENU menu, HINSTANCE instance,
                    LPVOID param) {
  auto queue = CurrentQueueShared();
  const bool message_only = parent == HWND_MESSAGE;
  // From here on a message-only window counts as having no parent, so combining HWND_MESSAGE with
  // WS_CHILD fails the next check.
  if (message_only) parent = nullptr;
  const bool child = (style & WS_CHILD) != 0;
  if (child && !parent) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // Defaults: an overlapped window gets a size of its own, others none.
  const bool overlapped = !child && !(style & WS_POPUP);
  // A default x decides for both coordinates, and the y passed with it is ignored. Width does the
  // same for height.
  if (x == CW_USEDEFAULT) x = y = 0;
  if (width == CW_USEDEFAULT) {
    width = overlapped ? 640 : 0;
    height = overlapped ? 480 : 0;
  }

  HWND hwnd;
  {
    std::unique_lock<std::shared_mutex> lock(Windows().mutex);
    auto cls = FindClassLocked(class_name);
    if (!cls) {
      SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
      return nullptr;
    }
    if (parent && !FindLocked(parent)) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return nullptr;
    }
    // A pop-up is owned by the top-level window of the window it is given.
    if (!child) {
      // Climbs while the given window is itself a child: a pop-up given a button inside a dialog
      // ends up owned by the dialog.
      for (Window* p = parent ? FindLocked(parent) : nullptr; p && (p->style & WS_CHILD) && p->parent;
           p = FindLocked(p->parent))
        parent = p->parent;
    }
    auto w = std::make_shared<Window>();
    // The handle is chosen and entered in the registry under one hold of the lock, so no other
    // thread can be given the same one.
    hwnd = reinterpret_cast<HWND>(NextHandleLocked());
    w->hwnd = hwnd;
    w->thread_id = queue->thread_id;
    w->queue = queue;
    w->window_class = cls;
    w->proc = cls->info.lpfnWndProc;
    w->message_only = message_only;
    w->style = style & ~WS_VISIBLE;  // shown below, with its messages
    // A window owned by a topmost one is topmost too: it stays above it.
    if (!child && parent && (FindLocked(parent)->ex_style & WS_EX_TOPMOST)) ex_style |= WS_EX_TOPMOST;
    w->ex_style = ex_style;
    // Negative sizes are stored as zero, which keeps right and bottom from falling below left and
    // top.
    w->rect = RECT{x, y, x + std::max(width, 0), y + std::max(height, 0)};
    w->normal_rect = w->rect;
    w->instance = instance;
    w->extra.assign(size_t(cls->info.cbWndExtra), 0);
    if (child) {
      w->parent = parent;
      w->id = LONG_PTR(reinterpret_cast<intptr_t>(menu));
      FindLocked(parent)->children.push_back(hwnd);  // new children go to the bottom
    } else {
      w->owner = parent;
      if (!message_only) InsertTopLevelLocked(hwnd, (ex_style & WS_EX_TOPMOST) != 0);
    }
    ++cls->windows;
    // The move empties w, so this has to stay the last use of it.
    Windows().windows.emplace(reinterpret_cast<uintptr_t>(hwnd), std::move(w));
  }

  CREATESTRUCT create;
  create.lpCreateParams = param;
  create.hInstance = instance;
  create.hMenu = menu;
  create.hwndParent = parent;
  create.cx = width;
  create.cy = height;
  create.x = x;
  create.y = y;
  create.style = LONG(style);
  create.lpszName = window_name;
  create.lpszClass = class_name;
  create.dwExStyle = ex_style;
  // A zero from WM_NCCREATE fails the creation just as -1 from WM_CREATE does. The window is
  // already registered, so it goes through the full DestroyWindow sequence.
  if (!SendMessage(hwnd, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&create)) ||
      SendMessage(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&create)) == -1) {
    DestroyWindow(hwnd);
    return nullptr;
  }
  if (!IsWindow(hwnd)) return nullptr;  // destroyed itself while being created
  Notify(hwnd, WindowChange::kCreated);
  SendMessage(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(WORD(width), WORD(height)));
  SendMessage(hwnd, WM_MOVE, 0, MAKELPARAM(WORD(x), WORD(y)));
  if (style & WS_VISIBLE) ShowWindow(hwnd, SW_SHOW);
  // The handlers for size, move and show may also have destroyed the window, so the handle is
  // checked once more.
  return IsWindow(hwnd) ? hwnd : nullptr;
}

BOOL DestroyWindow(HWND window) {
  std::vector<HWND> owned;
  {
    std::shared_lock<std::shared_mutex> lock(Windows().mutex);
    Window* w = FindLocked(window);
    if (!w) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return FALSE;
    }
    if (w->thread_id != GetCurrentThreadId()) {
      SetLastError(ERROR_ACCESS_DENIED);
      return FALSE;
    }
    if (w->destroying) return TRUE;
    // Only handles are collected here, since destroying a pop-up sends messages and takes the lock
    // exclusively.
    for (auto& [value, other] : Windows().windows) {
      if (other->owner == window && !other->destroying) owned.push_back(other->hwnd);
    }
  }
  // Each pop-up goes through the whole function, so windows that it owns in turn are destroyed
  // before it.
  for (HWND popup : owned) DestroyWindow(popup);
  PassActivationOn(window);
  SendDestroy(window);
  SendNcDestroyAndRemove(window);
  return TRUE;
}

BOOL IsWindow(HWND window) {
  {
    std::shared_lock<std::shared_mutex> lock(Windows().mutex);
    if (FindLocked(window)) return TRUE;
  }
  // Reached only when the handle is not in this registry, and after the lock is released, so the
  // router is asked without it.
  ForeignWindowRouter* router = Router();
  return router && window && router->IsWindow(window) ? TRUE : FALSE;
}

DWORD GetWindowThreadProcessId(HWND window, LPDWORD process_id) {
  std::shared_lock<std::shared_mutex> lock(Windows().mutex);
  Window* w = FindLocked(window);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  if (process_id) *process_id = DWORD(getpid());
  return w->thread_id;
}

// Calls exactly the procedure it is given, not the window's current one, which lets a replacement
// procedure pass messages on to the one it replaced. A null procedure yields 0.
LRESULT CallWindowProc(WNDPROC proc, HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  return proc ? proc(window, message, wparam, lparam) : 0;
}
