/*
 * Keeps one process-wide record of screen size and work area behind a mutex and answers metric
 * queries from it. The display backend writes through the setters, which also pass the work area
 * on to the win layer. GetSystemMetrics reads the size and work area afresh on each call and
 * derives the full-screen and maximized sizes from them; its other nonzero answers are constants.
 * The mutex is not recursive, so code holding it must not call back into these functions.
 */
#include "platform/gdi/screen.h"

#include <atomic>
#include <cstring>
#include <mutex>

#include "platform/win/extension.h"

namespace {

struct ScreenState {
  std::mutex lock;
  SIZE size{1024, 768};
  RECT work{0, 0, 1024, 768};
  // Once true it stays true, and later size changes leave the work area alone.
  bool work_set = false;
};

ScreenState& State() {
  // Built on first use, so calls made during static initialization find it ready.
  static ScreenState state;
  return state;
}

void FillFont(LOGFONTA& lf, LONG height, LONG weight) {
  lf = LOGFONTA();
  // Negative heights ask for character height rather than cell height.
  lf.lfHeight = height;
  lf.lfWeight = weight;
  lf.lfCharSet = GB2312_CHARSET;
  std::strcpy(lf.lfFaceName, "宋体");
}

}  // namespace

namespace gdi {

void SetScreenSize(int width, int height) {
  ScreenState& s = State();
  std::lock_guard<std::mutex> hold(s.lock);
  // A size that is not positive changes nothing and forwards nothing.
  if (width <= 0 || height <= 0) return;
  s.size = SIZE{width, height};
  if (!s.work_set) s.work = RECT{0, 0, width, height};
  // Forwarded under the lock, so concurrent setters reach the win layer in the order they were
  // stored.
  win::SetWorkArea(s.work);
}

void SetWorkArea(const RECT& area) {
  ScreenState& s = State();
  std::lock_guard<std::mutex> hold(s.lock);
  s.work = area;
  s.work_set = true;
  win::SetWorkArea(area);
}

SIZE GetScreenSize() {
  ScreenState& s = State();
  std::lock_guard<std::mutex> hold(s.lock);
  return s.size;
}

}  // namespace gdi

int GetSystemMetrics(int index) {
  SIZE screen = gdi::GetScreenSize();
  // Each read takes and releases the lock by itself, so this function must not hold it.
  RECT work{};
  SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0);
  constexpr int kCaption = 19, kFrame = 4, kBorder = 1;
  switch (index) {
    case SM_CXSCREEN:
    case SM_CXVIRTUALSCREEN: return screen.cx;
    case SM_CYSCREEN:
    case SM_CYVIRTUALSCREEN: return screen.cy;
    case SM_XVIRTUALSCREEN:
    case SM_YVIRTUALSCREEN: return 0;
    case SM_CXFULLSCREEN: return work.right - work.left;
    // With the default area this is 768 - 0 - 19 = 749, while the maximized height adds a frame on
    // both sides: 768 + 8 = 776.
    case SM_CYFULLSCREEN: return work.bottom - work.top - kCaption;
    case SM_CXMAXIMIZED: return work.right - work.left + 2 * kFrame;
    case SM_CYMAXIMIZED: return work.bottom - work.top + 2 * kFrame;
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
    case SM_CYVSCROLL:
    case SM_CXHSCROLL:
    case SM_CYVTHUMB:
    case SM_CXHTHUMB: return 17;
    case SM_CYCAPTION: return kCaption;
    case SM_CYSMCAPTION: return 15;
    case SM_CXBORDER:
    case SM_CYBORDER: return kBorder;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME: return 3;
    case SM_CXFRAME:
    case SM_CYFRAME: return kFrame;
    case SM_CXEDGE:
    case SM_CYEDGE: return 2;
    case SM_CXICON:
    case SM_CYICON:
    case SM_CXCURSOR:
    case SM_CYCURSOR: return 32;
    case SM_CXSMICON:
    case SM_CYSMICON: return 16;
    case SM_CYMENU: return 20;
    case SM_CXMIN: return 112;
    case SM_CYMIN: return 27;
    case SM_CXSIZE:
    case SM_CYSIZE: return 18;
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK:
    case SM_CXDRAG:
    case SM_CYDRAG: return 4;
    case SM_CXMENUCHECK:
    case SM_CYMENUCHECK: return 13;
    case SM_CMOUSEBUTTONS: return 3;
    case SM_MOUSEWHEELPRESENT:
    case SM_CMONITORS: return 1;
    default: return 0;
  }
}

BOOL SystemParametersInfo(UINT action, UINT /*param*/, LPVOID out, UINT /*flags*/) {
  if (!out) return FALSE;
  switch (action) {
    case SPI_GETWORKAREA: {
      ScreenState& s = State();
      std::lock_guard<std::mutex> hold(s.lock);
      *static_cast<RECT*>(out) = s.work;
      return TRUE;
    }
    case SPI_GETWHEELSCROLLLINES:
      *static_cast<UINT*>(out) = 3;
      return TRUE;
    case SPI_GETNONCLIENTMETRICS: {
      auto* m = static_cast<NONCLIENTMETRICSA*>(out);
      // A zero size is accepted; a nonzero one that is too small fails before anything is written.
      if (m->cbSize != 0 && m->cbSize < sizeof(NONCLIENTMETRICSA)) return FALSE;
      m->cbSize = sizeof(NONCLIENTMETRICSA);
      m->iBorderWidth = 1;
      m->iScrollWidth = m->iScrollHeight = 17;
      m->iCaptionWidth = m->iCaptionHeight = 18;
      m->iSmCaptionWidth = m->iSmCaptionHeight = 12;
      m->iMenuWidth = m->iMenuHeight = 18;
      FillFont(m->lfCaptionFont, -12, 700);
      FillFont(m->lfSmCaptionFont, -12, 700);
      FillFont(m->lfMenuFont, -12, 400);
      FillFont(m->lfStatusFont, -12, 400);
      FillFont(m->lfMessageFont, -12, 400);
      return TRUE;
    }
    default:
      return FALSE;
  }
}
