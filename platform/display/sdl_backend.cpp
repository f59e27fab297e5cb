#include "platform/display/sdl_backend.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <utility>
#include <vector>

#include "platform/core/gbk.h"
#include "platform/core/rect.h"
#include "platform/core/time.h"
#include "platform/display/connection_watch.h"
#include "platform/display/sdl_windows.h"
#include "platform/display/x11_window.h"
#include "platform/core/threads.h"
#include "platform/gdi/screen.h"
#include "platform/win/imm.h"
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
    const bool top_level = !(DWORD(GetWindowLong(w, GWL_STYLE)) & WS_CHILD);
    {
      std::lock_guard<std::mutex> hold(lock_);
      if (change == win::WindowChange::kActivated) {
        activation_changed_ = true;
      } else {
        if (change == win::WindowChange::kDestroying) destroyed_.insert(w);
        changed_.insert(w);
        if (top_level && (change == win::WindowChange::kZOrder || change == win::WindowChange::kShown))
          order_changed_ = true;
      }
    }
    win::WakeQueue(thread_, QS_PAINT);
  }

  DWORD Pump(DWORD thread) override {
    if (thread != thread_) return INFINITE;
    ApplyChanges();
    LookAtReshownMain();
    FollowActivationAndOrder();
    for (const win::DrawnArea& drawn : win::TakeDrawnAreas()) Show(drawn.window, &drawn.rects);
    UpdateCursor();
    PlaceTextInput();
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
      windows_.AfterEvents();
      FollowActivationAndOrder();
    }
    if (!watch_) return 10;  // nothing wakes the queue: look again soon
    if (spoke_) return 0;
    if (reshown_.window) return DWORD(std::max<ULONGLONG>(1, reshown_.due - std::min(reshown_.due, GetTickCount64())));
    return INFINITE;
  }

  ~SdlBackend() override {
    SDL_DelEventWatch(&SdlBackend::OnEventAdded, this);
    watch_.reset();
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
    std::vector<HWND> unshown;
    for (HWND w : changed) {
      spoke_ = true;
      SDL_Window* sdl = windows_.Find(w);
      if (destroyed.count(w) || !IsTopLevelShown(w)) {
        windows_.Destroy(w);
        given_.erase(w);
        continue;
      }
      if (!sdl) {
        unshown.push_back(w);
        continue;
      }
      windows_.FollowTitle(w);
      // Under a window manager a maximised or minimised window stands where
      // it puts it, and a restored one where the program put it, unless
      // that is what the window manager gave; without one, always where the
      // program put it.
      const bool managed = windows_.WindowManagerRuns();
      const bool asked = managed && AskShowState(w, sdl);
      const bool placed_by_manager = managed && (DWORD(GetWindowLong(w, GWL_STYLE)) & (WS_MAXIMIZE | WS_MINIMIZE));
      RECT r{};
      GetWindowRect(w, &r);
      // What the window manager gave is not asked back: only a place the
      // program chose since then, not one the window followed while the
      // window manager was still moving it.
      RECT& given = given_[w];
      if (!asked && !placed_by_manager && !EqualRect(&r, &given)) {
        const int width = std::max<int>(1, r.right - r.left), height = std::max<int>(1, r.bottom - r.top);
        if (r.left != given.left || r.top != given.top) SDL_SetWindowPosition(sdl, r.left, r.top);
        if (width != given.right - given.left || height != given.bottom - given.top)
          SDL_SetWindowSize(sdl, width, height);
        given = r;
      }
      Show(w);
    }
    const std::vector<HWND> made = windows_.Create(unshown);
    if (reshown_.window && std::count(unshown.begin(), unshown.end(), reshown_.window) &&
        !std::count(made.begin(), made.end(), reshown_.window))
      LoseMain("could not be made again");
    for (HWND w : made) {
      SDL_Window* sdl = windows_.Find(w);
      GetWindowRect(w, &given_[w]);
      if (!watch_) WatchConnection(sdl);
      // Before the window is mapped: setting the least size, SDL moves the
      // window by the frame it knows of, none before the window manager
      // framed it, and would undo the window's place inside its frame.
      KeepMinimumSize(w, sdl, DWORD(GetWindowLong(w, GWL_STYLE)));
      windows_.Map(w);
      Show(w);
    }
  }

  // The X side follows what the program changed of the activation and the
  // stacking.
  void FollowActivationAndOrder() {
    bool activation_changed, order_changed;
    {
      std::lock_guard<std::mutex> hold(lock_);
      activation_changed = std::exchange(activation_changed_, false);
      order_changed = std::exchange(order_changed_, false);
    }
    windows_.Follow(activation_changed, order_changed);
    if (activation_changed || order_changed) spoke_ = true;
  }

  // The program maximised, minimised or restored the window: the window
  // manager is asked to do the same. True when it was asked.
  static bool AskShowState(HWND w, SDL_Window* sdl) {
    const DWORD style = DWORD(GetWindowLong(w, GWL_STYLE));
    const Uint32 shown = SDL_GetWindowFlags(sdl);
    if (style & WS_MINIMIZE) {
      if (shown & SDL_WINDOW_MINIMIZED) return false;
      SDL_MinimizeWindow(sdl);
      return true;
    }
    if (shown & SDL_WINDOW_MINIMIZED) {
      SDL_RestoreWindow(sdl);  // back to what it was, maximised or not; the next look sees which
      return true;
    }
    const bool maximised = (style & WS_MAXIMIZE) != 0;
    if (maximised == ((shown & SDL_WINDOW_MAXIMIZED) != 0)) return false;
    if (maximised)
      SDL_MaximizeWindow(sdl);
    else
      SDL_RestoreWindow(sdl);
    return true;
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
    SDL_Window* sdl = windows_.Find(w);
    if (!sdl) return;
    auto picture = win::TopLevelSurface(w);
    SDL_Surface* target = SDL_GetWindowSurface(sdl);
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
    SDL_UpdateWindowSurfaceRects(sdl, parts_.data(), int(parts_.size()));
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

  // The user or the window manager moved, sized, maximised, minimised or
  // restored the shown window: the window takes its state, place and size,
  // and lays itself out for them. Its place restored stays its own, so
  // that a window maximised by the window manager is restored where it was.
  void FollowShownWindow(Uint32 sdl_id) {
    HWND w = windows_.WindowOf(sdl_id);
    if (!w) return;
    SDL_Window* sdl = windows_.Find(w);
    // Off the screen and not minimised, it follows nothing: the window
    // manager letting go of a window another program took away gives it
    // back its size before maximising, and SDL, having heard the later news
    // first, calls it restored.
    if (!x11::OnScreen(sdl)) return;
    const Uint32 shown = SDL_GetWindowFlags(sdl);
    const WPARAM state = (shown & SDL_WINDOW_MINIMIZED)   ? SIZE_MINIMIZED
                         : (shown & SDL_WINDOW_MAXIMIZED) ? SIZE_MAXIMIZED
                                                          : SIZE_RESTORED;
    int x = 0, y = 0, width = 0, height = 0;
    SDL_GetWindowPosition(sdl, &x, &y);
    SDL_GetWindowSize(sdl, &width, &height);
    if (width < 1 || height < 1) return;
    const RECT placed{x, y, x + width, y + height};
    win::TakeDesktopPlacement(w, state, placed);
    given_[w] = placed;
  }

  POINT ToScreen(Uint32 sdl_id, int x, int y) {
    HWND w = windows_.WindowOf(sdl_id);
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
        win::InjectMouseMove(pointer_, windows_.WindowOf(e.motion.windowID));
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        win::MouseButton b = e.button.button == SDL_BUTTON_RIGHT    ? win::MouseButton::kRight
                             : e.button.button == SDL_BUTTON_MIDDLE ? win::MouseButton::kMiddle
                                                                     : win::MouseButton::kLeft;
        pointer_ = ToScreen(e.button.windowID, e.button.x, e.button.y);
        if (e.type == SDL_MOUSEBUTTONDOWN) windows_.OnClick(e.button.windowID);
        win::InjectMouseButton(b, e.type == SDL_MOUSEBUTTONDOWN, pointer_, windows_.WindowOf(e.button.windowID));
        break;
      }
      case SDL_MOUSEWHEEL:
        win::InjectMouseWheel(e.wheel.y * WHEEL_DELTA, pointer_, windows_.WindowOf(e.wheel.windowID));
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
      case SDL_TEXTEDITING:
        Compose(e.edit.text, e.edit.start);
        break;
      case SDL_TEXTEDITING_EXT:
        if (e.editExt.text) {
          Compose(e.editExt.text, e.editExt.start);
          SDL_free(e.editExt.text);
        }
        break;
      case SDL_SYSWMEVENT:
        if (HWND w = windows_.WindowOfX(x11::DestroyedWindow(*e.syswm.msg))) TakenAwayByOthers(w, true);
        break;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_CLOSE) {
          if (HWND w = windows_.WindowOf(e.window.windowID)) PostMessage(w, WM_CLOSE, 0, 0);
        } else if (e.window.event == SDL_WINDOWEVENT_EXPOSED) {
          if (HWND w = windows_.WindowOf(e.window.windowID)) Show(w);
        } else if (e.window.event == SDL_WINDOWEVENT_MINIMIZED) {
          // SDL says so of any unmapping, also of the window's destruction
          // by another client, or its unmapping by one, which takes it off
          // the screen with nobody to bring it back: the window keeps the
          // state it had, and SDL is not asked to restore what is gone (it
          // would wait for ever).
          const HWND w = windows_.WindowOf(e.window.windowID);
          SDL_Window* sdl = w ? windows_.Find(w) : nullptr;
          if (sdl && x11::Destroyed(sdl))
            TakenAwayByOthers(w, true);
          else if (sdl && x11::Withdrawn(sdl))
            TakenAwayByOthers(w, false);
          else
            FollowShownWindow(e.window.windowID);
        } else if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_MOVED ||
                   e.window.event == SDL_WINDOWEVENT_MAXIMIZED || e.window.event == SDL_WINDOWEVENT_RESTORED) {
          FollowShownWindow(e.window.windowID);
        } else if (e.window.event == SDL_WINDOWEVENT_LEAVE) {
          PointerLeft();
        } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED || e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
          windows_.OnFocusEvent(e.window.windowID, e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED);
        }
        break;
      default:
        break;
    }
  }

  // Another client destroyed the window's X window, or unmapped it: the
  // window is shown anew, never left off the screen for good, and closed as
  // the window manager's close button would, so that a program at a table
  // leaves it as it should, asking first where leaving costs points.
  void TakenAwayByOthers(HWND w, bool destroyed) {
    std::fprintf(stderr, "display: another program %s a window of ours; closing it\n",
                 destroyed ? "destroyed" : "took away");
    if (windows_.IsMain(w)) reshown_ = Reshown{w, GetTickCount64() + kReshownWithinMs};
    if (destroyed) x11::LetGoOfDestroyed(windows_.Find(w));
    windows_.Destroy(w);
    given_.erase(w);
    {
      std::lock_guard<std::mutex> hold(lock_);
      changed_.insert(w);
    }
    PostMessage(w, WM_CLOSE, 0, 0);
  }

  // The main window shown again must be on the screen, or minimised by the
  // player, soon after it was taken away: a program at a table never plays
  // on with no window. One that did not come back leaves as its close
  // would, without asking, as nobody can answer.
  void LookAtReshownMain() {
    if (!reshown_.window || GetTickCount64() < reshown_.due) return;
    const HWND w = reshown_.window;
    SDL_Window* sdl = windows_.Find(w);
    if (!IsTopLevelShown(w) || (sdl && x11::OnScreen(sdl))) {
      reshown_ = {};  // back, or hidden or closed by the program itself
      return;
    }
    LoseMain("is not on the screen");
  }

  void LoseMain(const char* why) {
    std::fprintf(stderr, "display: the main window taken away %s; leaving\n", why);
    PostMessage(reshown_.window, WM_WINDOW_LOST, 0, 0);
    reshown_ = {};
  }

  // What the input method composes (UTF-8, the caret counted in
  // characters) reaches the focused window in GBK; an empty text ends it.
  static void Compose(const char* utf8, int caret_characters) {
    const std::string text = utf8 ? utf8 : "";
    size_t before = 0;
    for (int n = 0; before < text.size() && n < caret_characters; ++n) {
      ++before;
      while (before < text.size() && (static_cast<unsigned char>(text[before]) & 0xC0) == 0x80) ++before;
    }
    win::InjectComposition(Utf8ToGbk(text), Utf8ToGbk(text.substr(0, before)).size());
  }

  // The input method's candidate window opens at the focused control's
  // caret: its place, in the shown window's coordinates, goes to SDL.
  void PlaceTextInput() {
    win::CompositionPlace place;
    if (!win::CompositionArea(&place) || place.generation == placed_generation_) return;
    placed_generation_ = place.generation;
    HWND root = place.window;
    while (root && (DWORD(GetWindowLong(root, GWL_STYLE)) & WS_CHILD)) root = GetParent(root);
    if (!windows_.Find(root)) return;
    RECT r{};
    GetWindowRect(root, &r);
    text_input_ = RECT{place.screen.left - r.left, place.screen.top - r.top, place.screen.right - r.left,
                       place.screen.bottom - r.top};
    SDL_Rect rect{int(text_input_.left), int(text_input_.top), int(text_input_.right - text_input_.left),
                  int(text_input_.bottom - text_input_.top)};
    SDL_SetTextInputRect(&rect);
    spoke_ = true;
  }

 public:
  RECT TextInputRect() const { return text_input_; }

 private:
  void UpdateCursor() {
    int id = win::CursorId(win::CurrentCursor());
    if (id == shown_cursor_) return;
    shown_cursor_ = id;
    SDL_Cursor*& c = cursors_[id];
    if (!c) c = SDL_CreateSystemCursor(SystemCursor(id));
    if (c) SDL_SetCursor(c);
  }

  // The main window shown again after another program took it away, and
  // when it must be on the screen.
  struct Reshown {
    HWND window = nullptr;
    ULONGLONG due = 0;
  };
  static constexpr ULONGLONG kReshownWithinMs = 10000;

  DWORD thread_;
  std::mutex lock_;
  Reshown reshown_;
  std::set<HWND> changed_, destroyed_;
  bool activation_changed_ = false, order_changed_ = false;  // under lock_
  SdlWindows windows_;
  std::map<HWND, RECT> given_;  // where the window manager or the program last put each shown window
  std::map<int, SDL_Cursor*> cursors_;
  int shown_cursor_ = -1;
  POINT pointer_{};
  std::vector<SDL_Rect> parts_;
  bool spoke_ = false;  // the display was asked something since events were last read
  std::unique_ptr<ConnectionWatch> watch_;  // null: the pump polls
  std::atomic<bool> pushed_{false};  // an event was put on SDL's queue
  unsigned placed_generation_ = 0;  // the caret's place last given to SDL
  RECT text_input_{};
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
  if (!SDL_WasInit(SDL_INIT_VIDEO)) x11::LetErrorsPass();
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
  // SDL's raw X events tell of a window destroyed by another client.
  SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
  SDL_Rect bounds{};
  if (SDL_GetDisplayBounds(0, &bounds) == 0) gdi::SetScreenSize(bounds.w, bounds.h);
  if (SDL_GetDisplayUsableBounds(0, &bounds) == 0) {
    gdi::SetWorkArea(RECT{bounds.x, bounds.y, bounds.x + bounds.w, bounds.y + bounds.h});
  }
  // An input method's composition comes whole, however long.
  SDL_SetHint(SDL_HINT_IME_SUPPORT_EXTENDED_TEXT, "1");
  // A click that brings a window to the front acts too, as on Windows.
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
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

RECT SdlTextInputRect() { return g_backend ? g_backend->TextInputRect() : RECT{}; }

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
