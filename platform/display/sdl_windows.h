// The SDL windows that show the program's top-level windows, one each: made
// with the type, owner and frame a Linux desktop expects of the window's
// kind (window_kind.h), stacked as the windows' z order says, and with the
// keyboard focus and the activation following each other: a window the
// window manager focuses becomes active, the program leaving the desktop
// deactivates it, and a window the program activates gets the focus while
// the program holds it: a program in the background takes neither the
// focus nor the top of the screen from the one in use when it shows or
// closes a dialog.
// Without a window manager the program's z order and activation stand
// alone: the X stacking follows them, and the focus too while one of the
// program's windows holds it (a click on one takes it back). UI thread only.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "platform/core/wintypes.h"
#include "platform/display/window_kind.h"
#include "platform/display/x11_window.h"

namespace display {

class SdlWindows {
 public:
  SdlWindows() = default;
  ~SdlWindows();
  SdlWindows(const SdlWindows&) = delete;
  SdlWindows& operator=(const SdlWindows&) = delete;

  SDL_Window* Find(HWND window) const;
  // Whether a window manager places, frames and maximises the windows.
  bool WindowManagerRuns() const { return window_manager_; }
  HWND WindowOf(Uint32 sdl_id) const;
  // Whether the window is the program's main window: its oldest normal one.
  bool IsMain(HWND window) const;
  // The window shown in the X window `x_window`, or null.
  HWND WindowOfX(unsigned long x_window) const;

  // Makes the SDL windows of shown top-level windows that have none, at
  // their places, not mapped yet: owners first, so that each knows whom it
  // stands above. Returns those made, in that order.
  std::vector<HWND> Create(const std::vector<HWND>& windows);
  // Maps a window made: under a window manager its own corner, not its
  // frame's, stands where the window is (so that a window shown again
  // comes back where it stood), and it takes the focus only while the
  // program holds it. False when it was not mapped in time: it stays off
  // the screen until the window manager maps it.
  bool Map(HWND window);
  void Destroy(HWND window);
  // The shown window takes the window's title.
  void FollowTitle(HWND window);

  // SDL's focus events, as they come; then, once the events are read, what
  // they mean for the activation.
  void OnFocusEvent(Uint32 sdl_id, bool gained);
  void AfterEvents();
  // A button pressed in one of the program's windows.
  void OnClick(Uint32 sdl_id);
  // After the program changed the activation, the stacking or the windows:
  // the X side follows.
  void Follow(bool activation_changed, bool order_changed);

 private:
  struct Shown {
    SDL_Window* sdl = nullptr;
    WindowKind kind = WindowKind::kNormal;
    uint64_t made = 0;  // order of making: the oldest normal window is the main one
  };

  // What decides the frame a window manager gives a window: its kind, its
  // frame and its sizing border.
  struct FrameKind {
    WindowKind kind;
    bool framed, sizable;
    auto operator<=>(const FrameKind&) const = default;
  };

  SDL_Window* MainWindow() const;
  // The frame windows of this kind get, as the window manager answered for
  // the first of them; nothing when it does not answer.
  std::optional<x11::FrameExtents> FrameFor(SDL_Window* window, const FrameKind& kind);
  // The SDL window that holds the keyboard focus for the active window: its
  // own, else its owner's, else (a notice) the main window's.
  SDL_Window* FocusHolder(HWND active) const;
  void Restack();

  std::map<HWND, Shown> windows_;
  uint64_t made_ = 0;
  bool window_manager_ = false;
  HWND focus_gained_ = nullptr;  // the last window the focus came to in this read
  bool focus_lost_ = false;      // one of ours lost it in this read
  SDL_Window* focus_asked_ = nullptr;  // given the focus by us, not yet seen to have it
  // The program holds the keyboard focus, or has not lost it since it
  // started: only then does it move the focus to the windows it activates
  // and maps, as on Windows only the foreground program may.
  bool foreground_ = true;
  std::map<FrameKind, x11::FrameExtents> frames_;
  bool frames_told_ = true;  // false once the window manager let a request go unanswered
};

}  // namespace display
