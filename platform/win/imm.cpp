/*
 * Keeps one process-wide record, behind one lock, of the text an input method is composing and of
 * where it is being typed. Text and caret come in through SetComposition and are read by
 * ImmGetCompositionString; the place goes the other way, from ImmSetCompositionWindow to
 * CompositionArea. A context is just the window handle cast to another type, so each context reads
 * the same composition.
 */
#include "platform/win/imm.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#include "platform/core/rect.h"
#include "platform/win/win.h"

namespace {

struct Composition {
  std::mutex lock;
  std::string text;  // GBK
  size_t caret = 0;
  win::CompositionPlace place;
};

Composition& State() {
  static Composition* state = new Composition;  // reached from threads that may outlive main
  return *state;
}

// A window's context is known by its window.
HWND WindowOf(HIMC context) { return reinterpret_cast<HWND>(context); }

}  // namespace

HIMC ImmGetContext(HWND window) { return IsWindow(window) ? reinterpret_cast<HIMC>(window) : nullptr; }

BOOL ImmReleaseContext(HWND, HIMC context) { return context != nullptr; }

LONG ImmGetCompositionString(HIMC context, DWORD index, LPVOID buffer, DWORD length) {
  if (!context) return 0;
  Composition& s = State();
  std::lock_guard<std::mutex> hold(s.lock);
  if (index == GCS_CURSORPOS) return LONG(s.caret);
  if (index != GCS_COMPSTR) return 0;
  if (!buffer || length == 0) return LONG(s.text.size());
  // No terminating zero is written, so the caller must go by the count: a buffer of 3 for a 4-byte
  // text gets 3 bytes.
  const size_t n = std::min<size_t>(length, s.text.size());
  std::memcpy(buffer, s.text.data(), n);
  return LONG(n);
}

BOOL ImmSetCompositionWindow(HIMC context, const COMPOSITIONFORM* form) {
  HWND window = WindowOf(context);
  if (!IsWindow(window) || !form) return FALSE;
  // Without CFS_RECT the point becomes a 1 by 1 area: (10, 20) gives {10, 20, 11, 21}.
  RECT area = (form->dwStyle & CFS_RECT) ? form->rcArea
                                          : RECT{form->ptCurrentPos.x, form->ptCurrentPos.y,
                                                 form->ptCurrentPos.x + 1, form->ptCurrentPos.y + 1};
  POINT origin{0, 0};
  ClientToScreen(window, &origin);
  OffsetRect(&area, origin.x, origin.y);
  Composition& s = State();
  std::lock_guard<std::mutex> hold(s.lock);
  // A repeated place leaves the generation alone, so a changed number means a changed place.
  if (s.place.window == window && EqualRect(&s.place.screen, &area)) return TRUE;
  s.place.window = window;
  s.place.screen = area;
  ++s.place.generation;
  return TRUE;
}

namespace win {

bool CompositionArea(CompositionPlace* place) {
  Composition& s = State();
  std::lock_guard<std::mutex> hold(s.lock);
  if (place) *place = s.place;
  return s.place.generation != 0;
}

namespace detail {

bool SetComposition(std::string gbk, size_t caret) {
  Composition& s = State();
  std::lock_guard<std::mutex> hold(s.lock);
  const bool was = !s.text.empty();
  // Clamped before the move, while `gbk` still has its size.
  s.caret = std::min(caret, gbk.size());
  s.text = std::move(gbk);
  return was;
}

}  // namespace detail
}  // namespace win
