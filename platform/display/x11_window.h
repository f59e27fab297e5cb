// What SDL does not tell the X server and the window manager about a shown
// window: its type, whom it belongs to, whether it takes the keyboard
// focus; and the focus and stacking the program wants where no window
// manager keeps them. Every call does nothing for a window that is not on
// X11.
#pragma once

#include <SDL.h>

#include <optional>
#include <span>

struct SDL_SysWMmsg;

#include "platform/display/window_kind.h"

namespace display::x11 {

// From now on an X error is logged and let pass instead of ending the
// program: the usual cause is a window another client destroyed, which the
// program still draws to until it hears of it. Called before SDL opens the
// display, so that SDL's own handler, which passes errors on to the one it
// found, passes them here.
void LetErrorsPass();

// The X window that shows `window`, or 0 off X11.
unsigned long WindowId(SDL_Window* window);

// Whether the window's X window is gone: destroyed by another client, whose
// unmapping SDL takes for a minimising.
bool Destroyed(SDL_Window* window);

// Whether the window, still there, is off the screen without the window
// manager having minimised it (WM_STATE iconic): another client unmapped
// it, which SDL takes for a minimising, and nobody can bring it back.
bool Withdrawn(SDL_Window* window);

// Whether the window is on the screen, or minimised by the window manager
// (the player's choice): neither gone nor taken off it by another client.
bool OnScreen(SDL_Window* window);

// Before SDL lets go of a window another client destroyed: SDL, when it
// takes the window for still shown, hides it first and waits for the X
// server to tell of its unmapping, which a destroyed window never brings.
// That word is put in its queue.
void LetGoOfDestroyed(SDL_Window* window);

// The X window whose destruction SDL's raw X event tells, or 0.
unsigned long DestroyedWindow(const SDL_SysWMmsg& message);

// Before the window is first mapped: its type, the window it stands above
// (may be null), what the window manager offers for a framed one (moving
// and closing, resizing with a sizing border, the boxes its style has) and,
// for a window that never holds the focus, the input hint that keeps the
// window manager from giving it.
void Describe(SDL_Window* window, const WindowTraits& traits, DWORD style, SDL_Window* transient_for);

// The window manager's frame round a window, side by side.
struct FrameExtents {
  int left = 0, right = 0, top = 0, bottom = 0;
};

// Before the window is first mapped: the frame the window manager will give
// it, as it answers the window's request (_NET_REQUEST_FRAME_EXTENTS) within
// `wait_ms`; nothing when it does not answer.
std::optional<FrameExtents> AskFrameExtents(SDL_Window* window, int wait_ms);

// Before the window is first mapped: a window manager puts the corner of
// its frame where the window stands (the gravity SDL leaves, and the one
// SDL's later moves count on), so the window goes up and left by the frame
// to be framed with its own corner at (x, y).
void MoveFrameCornerFor(SDL_Window* window, int x, int y, const FrameExtents& frame);

// Before the window is first mapped: the window manager is asked not to
// give it the keyboard focus then (_NET_WM_USER_TIME 0), as for a window
// the user did not ask for.
void AskNoFocusWhenMapped(SDL_Window* window);

// The title for the tools that read the legacy WM_NAME and WM_ICON_NAME,
// as compound text (SDL leaves its UTF-8 bytes there taken for Latin-1).
void SetLegacyTitle(SDL_Window* window, const char* utf8);

// Whether a window manager runs on the window's screen.
bool WindowManagerRuns(SDL_Window* window);

// The keyboard focus goes to the window (for a screen without a window
// manager, where nobody else moves it).
void Focus(SDL_Window* window);

// Stacks the windows, topmost first, in that order above the others.
void Restack(std::span<SDL_Window* const> topmost_first);

// Raises each window in turn, the last given ending on top.
void RaiseInTurn(std::span<SDL_Window* const> bottom_first);

}  // namespace display::x11
