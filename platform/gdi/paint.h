// Painting: update regions, WM_PAINT and WM_ERASEBKGND, and device contexts
// on windows. Each top-level window draws into one 32-bit surface of its
// size; a child draws into its top-level window's surface, clipped to its
// own visible area, so children appear over their parent in z order.
#pragma once

#include <memory>
#include <vector>

#include "platform/gdi/gdi_types.h"
#include "platform/gdi/surface.h"
#include "platform/win/window.h"

struct PAINTSTRUCT {
  HDC hdc = nullptr;
  BOOL fErase = FALSE;  // TRUE: WM_ERASEBKGND did not erase; the painter must
  RECT rcPaint{};
  BOOL fRestore = FALSE;
  BOOL fIncUpdate = FALSE;
  BYTE rgbReserved[32] = {};
};
using LPPAINTSTRUCT = PAINTSTRUCT*;

constexpr UINT RDW_INVALIDATE = 0x0001;
constexpr UINT RDW_INTERNALPAINT = 0x0002;
constexpr UINT RDW_ERASE = 0x0004;
constexpr UINT RDW_VALIDATE = 0x0008;
constexpr UINT RDW_NOINTERNALPAINT = 0x0010;
constexpr UINT RDW_NOERASE = 0x0020;
constexpr UINT RDW_NOCHILDREN = 0x0040;
constexpr UINT RDW_ALLCHILDREN = 0x0080;
constexpr UINT RDW_UPDATENOW = 0x0100;
constexpr UINT RDW_ERASENOW = 0x0200;
constexpr UINT RDW_FRAME = 0x0400;
constexpr UINT RDW_NOFRAME = 0x0800;

// A null window invalidates every top-level window. Children are included
// unless the window has WS_CLIPCHILDREN.
BOOL InvalidateRect(HWND window, const RECT* rect, BOOL erase);
BOOL InvalidateRgn(HWND window, HRGN region, BOOL erase);
BOOL ValidateRect(HWND window, const RECT* rect);
BOOL ValidateRgn(HWND window, HRGN region);
BOOL GetUpdateRect(HWND window, LPRECT rect, BOOL erase);
int GetUpdateRgn(HWND window, HRGN region, BOOL erase);
// Sends WM_PAINT at once to the window (and its children) when invalid.
BOOL UpdateWindow(HWND window);
BOOL RedrawWindow(HWND window, const RECT* rect, HRGN region, UINT flags);

HDC BeginPaint(HWND window, LPPAINTSTRUCT paint);
BOOL EndPaint(HWND window, const PAINTSTRUCT* paint);
// The client area; GetDC(nullptr) is the whole screen as the display shows it.
HDC GetDC(HWND window);
HDC GetWindowDC(HWND window);
int ReleaseDC(HWND window, HDC dc);
HWND GetDesktopWindow();

namespace win {

// The picture of a top-level window (null before it was first drawn).
std::shared_ptr<const gdi::Surface> TopLevelSurface(HWND window);
// What was drawn on a top-level window's picture since the last call, for
// the display to show: rectangles of the picture, at most kMostDrawnRects.
struct DrawnArea {
  HWND window = nullptr;
  std::vector<RECT> rects;
};
inline constexpr size_t kMostDrawnRects = 64;
std::vector<DrawnArea> TakeDrawnAreas();
// The screen as composed from the visible top-level windows, back to front.
std::shared_ptr<gdi::Surface> ComposeScreen();

}  // namespace win
