#include "platform/display/sdl_windows.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>

#include "platform/core/gbk.h"
#include "platform/display/x11_map_watch.h"
#include "platform/display/x11_window.h"
#include "platform/win/input.h"
#include "platform/win/win.h"

namespace display {

namespace {

int OwnerDepth(HWND window) {
  int depth = 0;
  for (HWND owner = GetWindow(window, GW_OWNER); owner && depth < 64; owner = GetWindow(owner, GW_OWNER)) ++depth;
  return depth;
}

DWORD Style(HWND window) { return DWORD(GetWindowLong(window, GWL_STYLE)); }

// The window a disabled one stands for: the enabled window it owns on top
// (the dialog that keeps it disabled), or null.
HWND EnabledOwned(HWND disabled) {
  for (HWND t = GetTopWindow(nullptr); t; t = GetWindow(t, GW_HWNDNEXT)) {
    if (!IsWindowVisible(t) || !IsWindowEnabled(t)) continue;
    for (HWND owner = GetWindow(t, GW_OWNER); owner; owner = GetWindow(owner, GW_OWNER))
      if (owner == disabled) return t;
  }
  return nullptr;
}

// The window's title as the desktop shows it.
std::string TitleOf(HWND window) {
  char title[512] = {};
  GetWindowText(window, title, sizeof title);
  return GbkToUtf8(title);
}

}  // namespace

SdlWindows::~SdlWindows() {
  for (auto& [hwnd, shown] : windows_) SDL_DestroyWindow(shown.sdl);
}

SDL_Window* SdlWindows::Find(HWND window) const {
  auto it = windows_.find(window);
  return it == windows_.end() ? nullptr : it->second.sdl;
}

HWND SdlWindows::WindowOf(Uint32 sdl_id) const {
  for (const auto& [hwnd, shown] : windows_)
    if (SDL_GetWindowID(shown.sdl) == sdl_id) return hwnd;
  return nullptr;
}

HWND SdlWindows::WindowOfX(unsigned long x_window) const {
  if (!x_window) return nullptr;
  for (const auto& [hwnd, shown] : windows_)
    if (x11::WindowId(shown.sdl) == x_window) return hwnd;
  return nullptr;
}

bool SdlWindows::IsMain(HWND window) const {
  const SDL_Window* main = MainWindow();
  return main && main == Find(window);
}

SDL_Window* SdlWindows::MainWindow() const {
  const Shown* main = nullptr;
  for (const auto& [hwnd, shown] : windows_)
    if (shown.kind == WindowKind::kNormal && (!main || shown.made < main->made)) main = &shown;
  return main ? main->sdl : nullptr;
}

std::vector<HWND> SdlWindows::Create(const std::vector<HWND>& windows) {
  std::vector<HWND> order = windows;
  std::stable_sort(order.begin(), order.end(), [](HWND a, HWND b) { return OwnerDepth(a) < OwnerDepth(b); });
  std::vector<HWND> made;
  for (HWND w : order) {
    const DWORD style = Style(w), ex_style = DWORD(GetWindowLong(w, GWL_EXSTYLE));
    // A window shown maximised or minimised from the start is made where
    // it stands restored: that is where the window manager restores it to.
    RECT r{};
    if (style & (WS_MAXIMIZE | WS_MINIMIZE))
      r = win::RestoredRect(w);
    else
      GetWindowRect(w, &r);
    const int width = std::max<int>(1, r.right - r.left), height = std::max<int>(1, r.bottom - r.top);
    const WindowKind kind = KindOf(w);
    const WindowTraits traits = TraitsOf(kind, style);
    Uint32 flags = SDL_WINDOW_HIDDEN;
    if (traits.unmanaged) {
      // Override-redirect: the window manager neither frames, places,
      // stacks nor focuses it.
      flags |= kind == WindowKind::kTooltip ? SDL_WINDOW_TOOLTIP : SDL_WINDOW_POPUP_MENU;
    } else {
      // A window with a sizing border can be resized, and a maximised one
      // is fitted by the window manager into the screen beside its own
      // title bar and panels; the window follows what it is given.
      if (style & WS_THICKFRAME) flags |= SDL_WINDOW_RESIZABLE;
      if (style & WS_MAXIMIZE) flags |= SDL_WINDOW_MAXIMIZED;
      if (style & WS_MINIMIZE) flags |= SDL_WINDOW_MINIMIZED;
      if (!traits.framed) flags |= SDL_WINDOW_BORDERLESS;
      if (ex_style & WS_EX_TOPMOST) flags |= SDL_WINDOW_ALWAYS_ON_TOP;
      if (kind == WindowKind::kNotice || (ex_style & WS_EX_TOOLWINDOW)) flags |= SDL_WINDOW_SKIP_TASKBAR;
    }
    const std::string title = TitleOf(w);
    SDL_Window* sdl = SDL_CreateWindow(title.c_str(), r.left, r.top, width, height, flags);
    if (!sdl) continue;
    x11::SetLegacyTitle(sdl, title.c_str());
    // A notice belongs to nobody on Windows; here it stands above the
    // program's main window, as a dialog stands above its owner.
    x11::Describe(sdl, traits, style, kind == WindowKind::kNotice ? MainWindow() : Find(GetWindow(w, GW_OWNER)));
    windows_[w] = Shown{sdl, kind, ++made_};
    window_manager_ = x11::WindowManagerRuns(sdl);
    if (!window_manager_ && (style & (WS_MAXIMIZE | WS_MINIMIZE))) {
      // Nobody maximises it: it stands where the program put it.
      RECT placed{};
      GetWindowRect(w, &placed);
      SDL_SetWindowPosition(sdl, placed.left, placed.top);
      SDL_SetWindowSize(sdl, std::max<int>(1, placed.right - placed.left), std::max<int>(1, placed.bottom - placed.top));
    }
    made.push_back(w);
  }
  return made;
}

std::optional<x11::FrameExtents> SdlWindows::FrameFor(SDL_Window* window, const FrameKind& kind) {
  if (auto known = frames_.find(kind); known != frames_.end()) return known->second;
  // A window manager that answers does so within a moment, which a loaded
  // machine stretches (past a second, seen while it started many programs);
  // one that does not answer is not asked again.
  constexpr int kAnswerMs = 3000;
  if (!frames_told_) return std::nullopt;
  const std::optional<x11::FrameExtents> frame = x11::AskFrameExtents(window, kAnswerMs);
  if (frame)
    frames_[kind] = *frame;
  else
    frames_told_ = false;
  return frame;
}

bool SdlWindows::Map(HWND window) {
  auto it = windows_.find(window);
  if (it == windows_.end()) return false;
  SDL_Window* sdl = it->second.sdl;
  const DWORD style = Style(window);
  const WindowTraits traits = TraitsOf(it->second.kind, style);
  // A window manager does not focus a dialog of a program in the
  // background (one that asked not to be would be raised instead); a main
  // window of its own asks not to be.
  if (window_manager_ && !foreground_ && it->second.kind == WindowKind::kNormal && !GetWindow(window, GW_OWNER))
    x11::AskNoFocusWhenMapped(sdl);
  // A maximised or minimised window is placed by the window manager.
  if (window_manager_ && !traits.unmanaged && !(style & (WS_MAXIMIZE | WS_MINIMIZE))) {
    if (const auto frame = FrameFor(sdl, FrameKind{it->second.kind, traits.framed, (style & WS_THICKFRAME) != 0})) {
      RECT r{};
      GetWindowRect(window, &r);
      x11::MoveFrameCornerFor(sdl, r.left, r.top, *frame);
    }
  }
  // A window manager that stopped or ended before it mapped the window
  // would hold SDL's show for ever; one mapped late is shown when it is.
  constexpr int kMapWaitMs = 5000;
  x11::MapWatch watch(sdl, kMapWaitMs);
  SDL_ShowWindow(sdl);
  if (!watch.EndedTheWait()) return true;
  std::fprintf(stderr, "display: a window was not mapped within %d ms\n", kMapWaitMs);
  // SDL takes the window for hidden, as it is: it would otherwise take the
  // next look at its state for a minimising, and wait for ever to restore it.
  SDL_HideWindow(sdl);
  return false;
}

void SdlWindows::FollowTitle(HWND window) {
  SDL_Window* sdl = Find(window);
  if (!sdl) return;
  const std::string title = TitleOf(window);
  if (title == SDL_GetWindowTitle(sdl)) return;
  SDL_SetWindowTitle(sdl, title.c_str());
  x11::SetLegacyTitle(sdl, title.c_str());
}

void SdlWindows::Destroy(HWND window) {
  auto it = windows_.find(window);
  if (it == windows_.end()) return;
  if (focus_asked_ == it->second.sdl) focus_asked_ = nullptr;
  SDL_DestroyWindow(it->second.sdl);
  windows_.erase(it);
}

void SdlWindows::OnFocusEvent(Uint32 sdl_id, bool gained) {
  HWND w = WindowOf(sdl_id);
  if (!w) return;  // a window already gone
  focus_asked_ = nullptr;  // the focus moved: it may be asked for again
  if (gained)
    focus_gained_ = w;
  else
    focus_lost_ = true;
}

void SdlWindows::AfterEvents() {
  HWND gained = std::exchange(focus_gained_, nullptr);
  const bool lost = std::exchange(focus_lost_, false);
  // Where the focus ended after the read tells (it may have come and gone).
  if (gained || lost) foreground_ = SDL_GetKeyboardFocus() != nullptr;
  // Without a window manager the focus moves only when a program moves it
  // (SDL gives it to every window it maps): the activation leads.
  if (!window_manager_) return;
  if (gained && IsWindow(gained)) {
    if (FocusHolder(GetActiveWindow()) == Find(gained)) return;
    // A click on a window that a dialog keeps disabled activates the dialog.
    HWND target = IsWindowEnabled(gained) ? gained : EnabledOwned(gained);
    if (!target) return;
    SetActiveWindow(target);
    if (target != gained) {
      if (SDL_Window* holder = FocusHolder(target)) SDL_RaiseWindow(holder);
    }
    return;
  }
  // The focus went to another program: the program is no longer active.
  if (lost && !SDL_GetKeyboardFocus()) SetActiveWindow(nullptr);
}

void SdlWindows::OnClick(Uint32 sdl_id) {
  if (window_manager_ || SDL_GetKeyboardFocus()) return;
  // Without a window manager nobody gives the focus to the window clicked:
  // the program takes it back from the other program that holds it.
  if (HWND w = WindowOf(sdl_id)) {
    HWND target = IsWindowEnabled(w) ? w : EnabledOwned(w);
    if (SDL_Window* holder = FocusHolder(target ? target : w)) x11::Focus(holder);
  }
}

SDL_Window* SdlWindows::FocusHolder(HWND active) const {
  for (HWND h = active; h; h = GetWindow(h, GW_OWNER)) {
    auto it = windows_.find(h);
    if (it == windows_.end()) continue;
    if (TraitsOf(it->second.kind, Style(h)).focusable) return it->second.sdl;
    if (it->second.kind == WindowKind::kNotice) return MainWindow();
  }
  return nullptr;
}

void SdlWindows::Restack() {
  std::vector<SDL_Window*> topmost_first, unmanaged_bottom_first;
  for (HWND t = GetTopWindow(nullptr); t; t = GetWindow(t, GW_HWNDNEXT)) {
    auto it = windows_.find(t);
    if (it == windows_.end()) continue;
    topmost_first.push_back(it->second.sdl);
    if (TraitsOf(it->second.kind, Style(t)).unmanaged)
      unmanaged_bottom_first.insert(unmanaged_bottom_first.begin(), it->second.sdl);
  }
  if (topmost_first.empty()) return;
  if (!window_manager_) {
    x11::Restack(topmost_first);
  } else {
    // The window manager stacks what it frames (owned windows above their
    // owners); the windows it leaves alone go on top again after it.
    x11::RaiseInTurn(unmanaged_bottom_first);
  }
}

void SdlWindows::Follow(bool activation_changed, bool order_changed) {
  if (order_changed || activation_changed) Restack();
  SDL_Window* holder = FocusHolder(GetActiveWindow());
  if (!holder || holder == SDL_GetKeyboardFocus() || holder == focus_asked_) return;
  if (!window_manager_) {
    // Only among the program's own windows: the focus another program
    // holds is the user's to move, by a click on one of ours.
    if (!SDL_GetKeyboardFocus()) return;
    x11::Focus(holder);
  } else if (activation_changed && foreground_) {
    SDL_RaiseWindow(holder);  // asks the window manager to activate it
  } else {
    return;
  }
  focus_asked_ = holder;
}

}  // namespace display
