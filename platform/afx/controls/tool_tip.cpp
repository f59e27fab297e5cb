// The tool tip: a small top-level window in the info colours that shows a
// tool's text once the mouse has rested over the tool (mouse messages are
// relayed to it with TTM_RELAYEVENT), and hides when the mouse leaves.
#include <algorithm>
#include <vector>

#include "platform/afx/common_controls.h"
#include "platform/afx/controls/classes.h"
#include "platform/afx/controls/control_base.h"
#include "platform/core/tip_placement.h"

namespace afx::controls {

namespace {

constexpr UINT_PTR kShowTimer = 1;
constexpr UINT_PTR kHideTimer = 2;

struct Tool {
  HWND window;
  // With TTF_IDISHWND this is the handle of a window that is the tool as a whole, and rect plays
  // no part; otherwise rect, in the client coordinates of the window above, bounds the tool.
  UINT_PTR id;
  UINT flags;
  RECT rect;
  std::string text;
};

class TipState final : public ControlState {
 public:
  using ControlState::ControlState;
  LRESULT Handle(UINT message, WPARAM wparam, LPARAM lparam) override;

 private:
  void Paint(HDC dc) override;
  Tool* Find(const TOOLINFO& info);
  Tool* ToolAt(HWND window, POINT client);
  void Show();
  void Hide();

  std::vector<Tool> tools_;
  bool active_ = true;
  // The tool whose tip is waiting or on the screen; null again once Hide has run, even if the
  // mouse is still over that tool.
  Tool* pending_ = nullptr;
  std::string shown_;
  int max_width_ = 300;
  UINT initial_ms_ = 500;
  UINT autopop_ms_ = 5000;
  POINT pointer_{};  // where the mouse last moved over the pending tool, on the screen
};

Tool* TipState::Find(const TOOLINFO& info) {
  for (Tool& t : tools_) {
    if (t.window == info.hwnd && t.id == info.uId) return &t;
  }
  return nullptr;
}

Tool* TipState::ToolAt(HWND window, POINT client) {
  // Where tools overlap, the one added first wins.
  for (Tool& t : tools_) {
    if (t.flags & TTF_IDISHWND) {
      if (reinterpret_cast<HWND>(t.id) == window) return &t;
    } else if (t.window == window && PtInRect(&t.rect, client)) {
      return &t;
    }
  }
  return nullptr;
}

void TipState::Paint(HDC dc) {
  RECT r = Client();
  FillRect(dc, &r, GetSysColorBrush(COLOR_INFOBK));
  FrameRect(dc, &r, GetSysColorBrush(COLOR_INFOTEXT));
  HGDIOBJ old = SelectObject(dc, font());
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(COLOR_INFOTEXT));
  // These margins, 3 at the sides and 2 above and below, are the 6 and 4 that Show adds to the
  // measured text; they must change together, or the text wraps differently or is cut.
  InflateRect(&r, -3, -2);
  DrawText(dc, shown_.c_str(), int(shown_.size()), &r, DT_WORDBREAK | DT_NOPREFIX);
  SelectObject(dc, old);
}

// The window a tool lies in.
HWND ToolWindow(const Tool& tool) { return (tool.flags & TTF_IDISHWND) ? reinterpret_cast<HWND>(tool.id) : tool.window; }

// Where the tool is on the screen.
RECT ToolOnScreen(const Tool& tool) {
  RECT r{};
  if (tool.flags & TTF_IDISHWND) {
    GetWindowRect(ToolWindow(tool), &r);
    return r;
  }
  r = tool.rect;
  MapWindowPoints(tool.window, nullptr, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

void TipState::Show() {
  if (!pending_ || pending_->text.empty()) return;
  // The tool's window may have gone from the screen while the tip waited
  // (a face picked hides the picker).
  if (!IsWindowVisible(ToolWindow(*pending_))) {
    pending_ = nullptr;
    return;
  }
  // A copy, so TTM_UPDATETIPTEXT changes the tool's text but not a tip already on the screen; the
  // new text appears the next time the tip is shown.
  shown_ = pending_->text;
  HDC dc = GetDC(window());
  HGDIOBJ old = SelectObject(dc, font());
  RECT size{0, 0, max_width_, 0};
  // Only measures: the text wraps at max_width_ and size.bottom receives its height. The font and
  // the wrapping flags are those of Paint, so both break the lines alike. A text of 100 by 14
  // gives a window of 106 by 18.
  DrawText(dc, shown_.c_str(), int(shown_.size()), &size, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
  SelectObject(dc, old);
  ReleaseDC(window(), dc);
  // Where the pointer came to rest, as desktop tips stand.
  const SIZE tip{size.right + 6, size.bottom + 4};
  RECT work{};
  SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0);
  const RECT r = plat::PlaceTip(pointer_, tip, ToolOnScreen(*pending_), work);
  SetWindowPos(window(), HWND_TOPMOST, r.left, r.top, tip.cx, tip.cy, SWP_NOACTIVATE | SWP_SHOWWINDOW);
  InvalidateRect(window(), nullptr, TRUE);
  SetTimer(window(), kHideTimer, autopop_ms_, nullptr);
}

void TipState::Hide() {
  KillTimer(window(), kShowTimer);
  // A hide timer left over from the last tip could fire during the wait for the next one and
  // cancel it.
  KillTimer(window(), kHideTimer);
  pending_ = nullptr;
  ShowWindow(window(), SW_HIDE);
}

LRESULT TipState::Handle(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_TIMER:
      // A window timer repeats until it is killed; this makes both timers fire once.
      KillTimer(window(), wparam);
      if (wparam == kShowTimer) Show();
      if (wparam == kHideTimer) Hide();
      return 0;
    case TTM_ADDTOOL: {
      auto* info = reinterpret_cast<const TOOLINFO*>(lparam);
      if (!info || Find(*info)) return FALSE;
      tools_.push_back(Tool{info->hwnd, info->uId, info->uFlags, info->rect, info->lpszText ? info->lpszText : ""});
      return TRUE;
    }
    case TTM_DELTOOL:
    case TTM_UPDATETIPTEXT:
    case TTM_NEWTOOLRECT: {
      auto* info = reinterpret_cast<const TOOLINFO*>(lparam);
      Tool* tool = info ? Find(*info) : nullptr;
      if (!tool) return 0;
      if (message == TTM_UPDATETIPTEXT) tool->text = info->lpszText ? info->lpszText : "";
      if (message == TTM_NEWTOOLRECT) tool->rect = info->rect;
      if (message == TTM_DELTOOL) {
        // Done while the tool still exists: Hide takes its tip down, stops its timers and clears
        // pending_.
        if (pending_ == tool) Hide();
        tools_.erase(tools_.begin() + (tool - tools_.data()));
      }
      return 0;
    }
    case TTM_GETTOOLCOUNT:
      return LRESULT(tools_.size());
    case TTM_ACTIVATE:
      active_ = wparam != 0;
      if (!active_) Hide();
      return 0;
    case TTM_SETMAXTIPWIDTH: {
      int old = max_width_;
      max_width_ = std::max(1, int(lparam));
      return old;
    }
    case TTM_SETDELAYTIME:
      if (wparam == TTDT_INITIAL || wparam == TTDT_AUTOMATIC) initial_ms_ = UINT(LOWORD(uintptr_t(lparam)));
      if (wparam == TTDT_AUTOPOP) autopop_ms_ = UINT(LOWORD(uintptr_t(lparam)));
      return 0;
    case TTM_POP:
      Hide();
      return 0;
    case TTM_RELAYEVENT: {
      auto* msg = reinterpret_cast<const MSG*>(lparam);
      if (!msg || !active_) return 0;
      if (msg->message == WM_MOUSEMOVE) {
        POINT client{SHORT(LOWORD(uintptr_t(msg->lParam))), SHORT(HIWORD(uintptr_t(msg->lParam)))};
        Tool* tool = ToolAt(msg->hwnd, client);
        if (tool != pending_) {
          // Has to come before the assignment, since Hide clears pending_. It also covers a move
          // onto no tool at all.
          Hide();
          pending_ = tool;
          // The wait runs from entering the tool, and moves within it do not restart it: with 500
          // ms, a mouse that keeps moving inside still gets the tip after that time, placed by its
          // latest position.
          if (tool) SetTimer(window(), kShowTimer, initial_ms_, nullptr);
        }
        // Once the tip is visible the stored position stays as it is; until then it follows the
        // mouse.
        if (tool && !IsWindowVisible(window())) {
          pointer_ = client;
          ClientToScreen(msg->hwnd, &pointer_);
        }
      } else if (msg->message == WM_LBUTTONDOWN || msg->message == WM_RBUTTONDOWN || msg->message == WM_MOUSELEAVE) {
        Hide();
      }
      return 0;
    }
    default:
      return ControlState::Handle(message, wparam, lparam);
  }
}

}  // namespace

// CS_SAVEBITS asks the system to keep the screen the tip covers, so that the windows below need
// not repaint when it hides.
void RegisterToolTip() { RegisterControl<TipState>(TOOLTIPS_CLASS, CS_SAVEBITS); }

}  // namespace afx::controls
