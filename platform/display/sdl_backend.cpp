#include "platform/display/sdl_backend.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

#include "platform/core/gbk.h"
#include "platform/display/connection_watch.h"
#include "platform/core/threads.h"
#include "platform/gdi/screen.h"
#include "platform/win/input.h"
#include "platform/gdi/paint.h"
#include "platform/win/win.h"

namespace display {

namespace {

UINT VirtualKey(SDL_Keycode k) {
  if (k >= SDLK_a && k <= SDLK_z) return UINT('A' + (k - SDLK_a));
  if (k >= SDLK_0 && k <= SDLK_9) return UINT('0' + (k - SDLK_0));
  if (k >= SDLK_F1 && k <= SDLK_F12) return VK_F1 + UINT(k - SDLK_F1);
  switch (k) {
    case SDLK_RETURN: return VK_RETURN;
    case SDLK_ESCAPE: return VK_ESCAPE;
    case SDLK_BACKSPACE: return VK_BACK;
    case SDLK_TAB: return VK_TAB;
    case SDLK_SPACE: return VK_SPACE;
    case SDLK_LEFT: return VK_LEFT;
    case SDLK_RIGHT: return VK_RIGHT;
    case SDLK_UP: return VK_UP;
    case SDLK_DOWN: return VK_DOWN;
    case SDLK_HOME: return VK_HOME;
    case SDLK_END: return VK_END;
    case SDLK_PAGEUP: return VK_PRIOR;
    case SDLK_PAGEDOWN: return VK_NEXT;
    case SDLK_INSERT: return VK_INSERT;
    case SDLK_DELETE: return VK_DELETE;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT: return VK_SHIFT;
    case SDLK_LCTRL:
    case SDLK_RCTRL: return VK_CONTROL;
    case SDLK_LALT:
    case SDLK_RALT: return VK_MENU;
    case SDLK_BACKQUOTE: return VK_OEM_3;
    default: return 0;
  }
}

SDL_SystemCursor SystemCursor(int id) {
  switch (id) {
    case 32513: return SDL_SYSTEM_CURSOR_IBEAM;
    case 32514: return SDL_SYSTEM_CURSOR_WAIT;
    case 32515: return SDL_SYSTEM_CURSOR_CROSSHAIR;
    case 32642: return SDL_SYSTEM_CURSOR_SIZENWSE;
    case 32643: return SDL_SYSTEM_CURSOR_SIZENESW;
    case 32644: return SDL_SYSTEM_CURSOR_SIZEWE;
    case 32645: return SDL_SYSTEM_CURSOR_SIZENS;
    case 32646: return SDL_SYSTEM_CURSOR_SIZEALL;
    case 32648: return SDL_SYSTEM_CURSOR_NO;
    case 32649: return SDL_SYSTEM_CURSOR_HAND;
    case 32650: return SDL_SYSTEM_CURSOR_WAITARROW;
    default: return SDL_SYSTEM_CURSOR_ARROW;
  }
}

// Window changes may come from any thread; SDL is driven only from the
// thread that started it, so changes are noted and applied in the pump.
class SdlBackend : public win::MessagePump, public win::WindowObserver {
 public:
  explicit SdlBackend(DWORD thread) : thread_(thread) { SDL_AddEventWatch(&SdlBackend::OnEventAdded, this); }

  void OnWindowChanged(HWND w, win::WindowChange change) override {
    std::lock_guard<std::mutex> hold(lock_);
    if (change == win::WindowChange::kDestroying) destroyed_.insert(w);
    changed_.insert(w);
    win::WakeQueue(thread_, QS_PAINT);
  }

  DWORD Pump(DWORD thread) override {
    if (thread != thread_) return INFINITE;
    ApplyChanges();
    for (const win::DrawnArea& drawn : win::TakeDrawnAreas()) Show(drawn.window, &drawn.rects);
    UpdateCursor();
    // Talking to the display waits for its replies, and events that come
    // with them wait in the client library, not on the connection: after
    // talking, read them too.
    const bool readable = watch_ && watch_->TakeReadable();
    const bool pushed = pushed_.exchange(false, std::memory_order_acq_rel);
    if (!watch_ || readable || spoke_ || pushed) {
      spoke_ = false;
      draining_ = true;
      SDL_PumpEvents();
      SDL_Event e;
      while (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) Translate(e);
      draining_ = false;
      if (readable) watch_->Read();
    }
    if (!watch_) return 10;  // nothing wakes the queue: look again soon
    return spoke_ ? 0 : INFINITE;
  }

  ~SdlBackend() override {
    SDL_DelEventWatch(&SdlBackend::OnEventAdded, this);
    watch_.reset();
    for (auto& [hwnd, window] : windows_) SDL_DestroyWindow(window);
    for (auto& [id, cursor] : cursors_) SDL_FreeCursor(cursor);
  }

 private:
  bool IsTopLevelShown(HWND w) {
    DWORD style = DWORD(GetWindowLong(w, GWL_STYLE));
    return IsWindow(w) && !(style & WS_CHILD) && (style & WS_VISIBLE);
  }

  void ApplyChanges() {
    std::set<HWND> changed, destroyed;
    {
      std::lock_guard<std::mutex> hold(lock_);
      changed.swap(changed_);
      destroyed.swap(destroyed_);
    }
    std::vector<HWND> created;
    for (HWND w : changed) {
      spoke_ = true;
      auto it = windows_.find(w);
      if (destroyed.count(w) || !IsTopLevelShown(w)) {
        if (it != windows_.end()) {
          SDL_DestroyWindow(it->second);
          windows_.erase(it);
        }
        continue;
      }
      RECT r{};
      GetWindowRect(w, &r);
      const int width = std::max<int>(1, r.right - r.left), height = std::max<int>(1, r.bottom - r.top);
      const DWORD style = DWORD(GetWindowLong(w, GWL_STYLE));
      if (it == windows_.end()) {
        char title[512] = {};
        GetWindowText(w, title, sizeof title);
        // A window with a sizing border can be resized, and a maximised one
        // is fitted by the window manager into the screen beside its own
        // title bar and panels; the window follows what it is given.
        Uint32 flags = SDL_WINDOW_SHOWN;
        if (style & WS_THICKFRAME) flags |= SDL_WINDOW_RESIZABLE;
        if (style & WS_MAXIMIZE) flags |= SDL_WINDOW_MAXIMIZED;
        SDL_Window* sdl = SDL_CreateWindow(GbkToUtf8(title).c_str(), r.left, r.top, width, height, flags);
        if (!sdl) continue;
        windows_[w] = sdl;
        created.push_back(w);
        if (!watch_) WatchConnection(sdl);
        KeepMinimumSize(w, sdl, style);
      } else {
        // What the window manager gave is not asked back.
        int x = 0, y = 0, shown_width = 0, shown_height = 0;
        SDL_GetWindowPosition(it->second, &x, &y);
        SDL_GetWindowSize(it->second, &shown_width, &shown_height);
        if (x != r.left || y != r.top) SDL_SetWindowPosition(it->second, r.left, r.top);
        if (shown_width != width || shown_height != height) SDL_SetWindowSize(it->second, width, height);
      }
      Show(w);
    }
    // An owned window (a dialog) stays above its owner under a window
    // manager, as it does on the desktop the program was made for.
    for (HWND w : created)
      if (auto owner = windows_.find(GetWindow(w, GW_OWNER)); owner != windows_.end())
        SDL_SetWindowModalFor(windows_[w], owner->second);
  }

  // The window manager is told how small a sizable window of this thread
  // may be made (WM_GETMINMAXINFO), as Windows would keep to it.
  void KeepMinimumSize(HWND w, SDL_Window* sdl, DWORD style) {
    if (!(style & WS_THICKFRAME) || GetWindowThreadProcessId(w, nullptr) != thread_) return;
    MINMAXINFO limits;
    SendMessage(w, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
    if (limits.ptMinTrackSize.x > 0 || limits.ptMinTrackSize.y > 0)
      SDL_SetWindowMinimumSize(sdl, std::max<int>(1, limits.ptMinTrackSize.x), std::max<int>(1, limits.ptMinTrackSize.y));
  }

  // Copies the given rectangles of the window's picture (all of it without
  // any) to its SDL window and shows just those.
  void Show(HWND w, const std::vector<RECT>* rects = nullptr) {
    auto it = windows_.find(w);
    if (it == windows_.end()) return;
    auto picture = win::TopLevelSurface(w);
    SDL_Surface* target = SDL_GetWindowSurface(it->second);
    if (!picture || !target) return;
    SDL_Surface* source = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<uint32_t*>(picture->Row(0)), picture->width(), picture->height(), 32,
        int(picture->stride() * 4), SDL_PIXELFORMAT_XRGB8888);
    if (!source) return;
    const SDL_Rect bounds{0, 0, std::min(picture->width(), target->w), std::min(picture->height(), target->h)};
    parts_.clear();
    if (!rects) parts_.push_back(bounds);
    for (const RECT& r : rects ? *rects : std::vector<RECT>{}) {
      const SDL_Rect a{int(r.left), int(r.top), int(r.right - r.left), int(r.bottom - r.top)};
      SDL_Rect part;
      if (SDL_IntersectRect(&a, &bounds, &part)) parts_.push_back(part);
    }
    for (SDL_Rect part : parts_) {
      SDL_Rect to = part;
      SDL_BlitSurface(source, &part, target, &to);
    }
    SDL_FreeSurface(source);
    if (parts_.empty()) return;
    SDL_UpdateWindowSurfaceRects(it->second, parts_.data(), int(parts_.size()));
    spoke_ = true;
  }

  // An event put on SDL's queue by anyone but the pump itself (SDL_PushEvent)
  // is read at the next pump; from another thread it wakes the queue.
  static int OnEventAdded(void* self, SDL_Event*) {
    auto* backend = static_cast<SdlBackend*>(self);
    const bool own_thread = GetCurrentThreadId() == backend->thread_;
    if (own_thread && backend->draining_) return 0;
    backend->pushed_.store(true, std::memory_order_release);
    if (!own_thread) win::WakeQueue(backend->thread_, QS_INPUT);
    return 0;
  }

  // From the first window on, the X connection wakes the pump.
  void WatchConnection(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
    auto watch = std::make_unique<ConnectionWatch>(ConnectionNumber(info.info.x11.display), thread_);
    if (watch->Running()) watch_ = std::move(watch);
  }

  HWND WindowOf(Uint32 sdl_id) {
    for (auto& [hwnd, window] : windows_) {
      if (SDL_GetWindowID(window) == sdl_id) return hwnd;
    }
    return nullptr;
  }

  // The user or the window manager moved or sized the shown window: the
  // window takes its place and size, and lays itself out for them.
  void FollowShownWindow(Uint32 sdl_id) {
    HWND w = WindowOf(sdl_id);
    if (!w) return;
    SDL_Window* sdl = windows_[w];
    int x = 0, y = 0, width = 0, height = 0;
    SDL_GetWindowPosition(sdl, &x, &y);
    SDL_GetWindowSize(sdl, &width, &height);
    RECT r{};
    GetWindowRect(w, &r);
    if (width < 1 || height < 1) return;
    if (r.left == x && r.top == y && r.right - r.left == width && r.bottom - r.top == height) return;
    SetWindowPos(w, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
  }

  POINT ToScreen(Uint32 sdl_id, int x, int y) {
    HWND w = WindowOf(sdl_id);
    RECT r{};
    if (w) GetWindowRect(w, &r);
    return POINT{r.left + x, r.top + y};
  }

  // The display tells of no motion outside our windows: where the pointer
  // went is asked once, so the cursor position, the leave message of a
  // tracked window and the hover test see it outside.
  void PointerLeft() {
    int x = 0, y = 0;
    SDL_GetGlobalMouseState(&x, &y);
    pointer_ = POINT{x, y};
    win::InjectMouseMove(pointer_);
  }

  void Translate(const SDL_Event& e) {
    switch (e.type) {
      case SDL_MOUSEMOTION:
        pointer_ = ToScreen(e.motion.windowID, e.motion.x, e.motion.y);
        win::InjectMouseMove(pointer_);
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        win::MouseButton b = e.button.button == SDL_BUTTON_RIGHT    ? win::MouseButton::kRight
                             : e.button.button == SDL_BUTTON_MIDDLE ? win::MouseButton::kMiddle
                                                                     : win::MouseButton::kLeft;
        pointer_ = ToScreen(e.button.windowID, e.button.x, e.button.y);
        win::InjectMouseButton(b, e.type == SDL_MOUSEBUTTONDOWN, pointer_);
        break;
      }
      case SDL_MOUSEWHEEL:
        win::InjectMouseWheel(e.wheel.y * WHEEL_DELTA, pointer_);
        break;
      case SDL_KEYDOWN:
      case SDL_KEYUP:
        if (UINT vk = VirtualKey(e.key.keysym.sym)) win::InjectKey(vk, e.type == SDL_KEYDOWN);
        break;
      case SDL_TEXTINPUT:
        // What the keyboard layout or the input method made of the keys:
        // punctuation, shifted keys and Chinese, in the program's GBK.
        win::InjectText(Utf8ToGbk(e.text.text));
        break;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_CLOSE) {
          if (HWND w = WindowOf(e.window.windowID)) PostMessage(w, WM_CLOSE, 0, 0);
        } else if (e.window.event == SDL_WINDOWEVENT_EXPOSED) {
          if (HWND w = WindowOf(e.window.windowID)) Show(w);
        } else if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_MOVED) {
          FollowShownWindow(e.window.windowID);
        } else if (e.window.event == SDL_WINDOWEVENT_LEAVE) {
          PointerLeft();
        }
        break;
      default:
        break;
    }
  }

  void UpdateCursor() {
    int id = win::CursorId(win::CurrentCursor());
    if (id == shown_cursor_) return;
    shown_cursor_ = id;
    SDL_Cursor*& c = cursors_[id];
    if (!c) c = SDL_CreateSystemCursor(SystemCursor(id));
    if (c) SDL_SetCursor(c);
  }

  DWORD thread_;
  std::mutex lock_;
  std::set<HWND> changed_, destroyed_;
  std::map<HWND, SDL_Window*> windows_;
  std::map<int, SDL_Cursor*> cursors_;
  int shown_cursor_ = -1;
  POINT pointer_{};
  std::vector<SDL_Rect> parts_;
  bool spoke_ = false;  // the display was asked something since events were last read
  std::unique_ptr<ConnectionWatch> watch_;  // null: the pump polls
  std::atomic<bool> pushed_{false};  // an event was put on SDL's queue
  bool draining_ = false;  // the pump reads SDL's queue  // the rectangles being shown, kept to save allocations
};

SdlBackend* g_backend = nullptr;

}  // namespace

bool StartSdlBackend() {
  if (g_backend) return true;
  // Window pictures go to the display as plain shared-memory images: a GL
  // texture path (software GL where there is no GPU) costs threads, memory
  // and a whole-window upload per change. SDL_FRAMEBUFFER_ACCELERATION in
  // the environment still decides.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
  SDL_Rect bounds{};
  if (SDL_GetDisplayBounds(0, &bounds) == 0) gdi::SetScreenSize(bounds.w, bounds.h);
  if (SDL_GetDisplayUsableBounds(0, &bounds) == 0) {
    gdi::SetWorkArea(RECT{bounds.x, bounds.y, bounds.x + bounds.w, bounds.y + bounds.h});
  }
  g_backend = new SdlBackend(GetCurrentThreadId());
  // Typed characters come as text, so that layouts and input methods count.
  SDL_StartTextInput();
  win::SetTypedTextSource(true);
  win::AddWindowObserver(g_backend);
  win::SetMessagePump(g_backend);
  // Windows shown before the start appear too.
  for (HWND t = GetTopWindow(nullptr); t; t = GetWindow(t, GW_HWNDNEXT)) g_backend->OnWindowChanged(t, win::WindowChange::kShown);
  return true;
}

void StopSdlBackend() {
  if (!g_backend) return;
  win::SetMessagePump(nullptr);
  win::SetTypedTextSource(false);
  SDL_StopTextInput();
  win::RemoveWindowObserver(g_backend);
  delete g_backend;
  g_backend = nullptr;
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();  // also lets go of SDL's D-Bus link
}

}  // namespace display
