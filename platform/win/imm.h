// The input method's side of typing, as an edit control sees it: the text
// being composed (before the input method commits it as WM_CHAR and
// WM_IME_CHAR) and where the control's caret is, so that the input method's
// candidate window opens beside it. The display backend feeds the
// composition in (win::InjectComposition) and reads the caret's place
// (win::CompositionArea).
#pragma once

#include <cstddef>
#include <string>

#include "platform/win/window.h"

struct InputContext;
using HIMC = InputContext*;

// WM_IME_COMPOSITION's lParam: what changed; also ImmGetCompositionString's index.
constexpr DWORD GCS_COMPSTR = 0x0008;
constexpr DWORD GCS_CURSORPOS = 0x0080;
constexpr DWORD GCS_RESULTSTR = 0x0800;
// COMPOSITIONFORM styles.
constexpr DWORD CFS_RECT = 0x0001;
constexpr DWORD CFS_POINT = 0x0002;

struct COMPOSITIONFORM {
  DWORD dwStyle = 0;
  POINT ptCurrentPos{};  // client coordinates of the window whose context it is
  RECT rcArea{};
};

// The window's input context; null for no window.
HIMC ImmGetContext(HWND window);
BOOL ImmReleaseContext(HWND window, HIMC context);
// GCS_COMPSTR: the composition's bytes (GBK) copied into `buffer`, the
// count returned; with no buffer the count needed. GCS_CURSORPOS: the
// caret's byte offset in the composition.
LONG ImmGetCompositionString(HIMC context, DWORD index, LPVOID buffer, DWORD length);
// Where the composition sits: the point (CFS_POINT) and, with CFS_RECT, the
// area the input method keeps clear (the caret's line).
BOOL ImmSetCompositionWindow(HIMC context, const COMPOSITIONFORM* form);

namespace win {

// The place the focused control last gave for its composition, in screen
// coordinates, with the window that gave it; `generation` grows with each
// change. False before any.
struct CompositionPlace {
  HWND window = nullptr;
  RECT screen{};
  unsigned generation = 0;
};
bool CompositionArea(CompositionPlace* place);

namespace detail {
// The composition as the input method last gave it; empty when none runs.
// Returns whether one ran before.
bool SetComposition(std::string gbk, size_t caret);
}  // namespace detail

}  // namespace win
