// The "Button" class: push buttons (the default one framed in black),
// check boxes, radio buttons, group boxes and owner-drawn buttons.
#include "platform/afx/controls/classes.h"

#include <strings.h>

#include "platform/afx/controls/control_base.h"
#include "platform/afx/resources.h"

namespace afx::controls {

namespace {

// Draws and runs the button control family from one state object, with the low style bits picking
// the behaviour at each step. Mouse, keyboard and BM_ messages enter through Handle, which changes
// the pressed, focus and check state and asks for a redraw; Paint later turns that state into
// pixels through one of three painters, or hands the drawing to the parent. A completed press ends
// in Click, which updates the check mark of the automatic types before it notifies the parent. The
// pressed flag is shared by mouse, Space and BM_SETSTATE, while a separate flag remembers that a
// mouse press is under way.
constexpr int kBoxSide = 13;

class ButtonState final : public ControlState {
 public:
  using ControlState::ControlState;
  LRESULT Handle(UINT message, WPARAM wparam, LPARAM lparam) override;

 private:
  DWORD Type() const { return style() & BS_TYPEMASK; }
  bool IsPush() const { return Type() == BS_PUSHBUTTON || Type() == BS_DEFPUSHBUTTON; }
  bool IsCheck() const {
    DWORD t = Type();
    return t == BS_CHECKBOX || t == BS_AUTOCHECKBOX || t == BS_3STATE || t == BS_AUTO3STATE;
  }
  bool IsRadio() const { return Type() == BS_RADIOBUTTON || Type() == BS_AUTORADIOBUTTON; }
  void Paint(HDC dc) override;
  void PaintPush(HDC dc, RECT r);
  void PaintMark(HDC dc, RECT r);
  void PaintGroup(HDC dc, RECT r);
  void Click();
  // Redraws on a real change only, so mouse moves during a press and a repeating Space key cause
  // no extra painting.
  void SetPushed(bool pushed) {
    if (pushed_ != pushed) {
      pushed_ = pushed;
      Redraw();
    }
  }

  WPARAM check_ = BST_UNCHECKED;
  bool pushed_ = false;
  // True from mouse down until release or loss of capture. It can't be merged with pushed_, which
  // goes false while the pointer is dragged off the button with the mouse still held.
  bool tracking_ = false;
  bool focused_ = false;
  // Borrowed from whoever sent BM_SETIMAGE: nothing here deletes it, and the previous handle is
  // returned to the sender when it is replaced.
  HANDLE image_ = nullptr;
  WPARAM image_type_ = IMAGE_BITMAP;
};

// The types without AUTO keep their check_ here; their parent gets BN_CLICKED and can answer with
// BM_SETCHECK.
void ButtonState::Click() {
  DWORD t = Type();
  if (t == BS_AUTOCHECKBOX) check_ = check_ == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED;
  // Steps through unchecked, checked and indeterminate, which are 0, 1 and 2, then wraps: (2 + 1)
  // % 3 is 0.
  if (t == BS_AUTO3STATE) check_ = (check_ + 1) % 3;
  if (t == BS_AUTORADIOBUTTON) {
    // Clear the other radio buttons of the group, then check this one.
    HWND p = parent();
    for (HWND s = GetWindow(p, GW_CHILD); s; s = GetWindow(s, GW_HWNDNEXT)) {
      if (s == window()) continue;
      char name[16];
      // The class must be tested before the style, because the low style bits mean something else
      // in a window of another class. Class names ignore case, hence strcasecmp.
      if (GetClassName(s, name, sizeof name) && strcasecmp(name, WC_BUTTON) == 0 &&
          (DWORD(GetWindowLong(s, GWL_STYLE)) & BS_TYPEMASK) == BS_AUTORADIOBUTTON) {
        // A message rather than a direct change, so the sibling updates its own state and redraws
        // itself. It sends no BN_CLICKED.
        SendMessage(s, BM_SETCHECK, BST_UNCHECKED, 0);
      }
    }
    check_ = BST_CHECKED;
  }
  Redraw();
  // Comes last, so a parent that asks for BM_GETCHECK while handling the click reads the new
  // state.
  Notify(BN_CLICKED);
}

void ButtonState::PaintPush(HDC dc, RECT r) {
  bool is_default = Type() == BS_DEFPUSHBUTTON;
  if (is_default) {
    FrameRect(dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    InflateRect(&r, -1, -1);
  }
  if (pushed_) {
    FrameRect(dc, &r, GetSysColorBrush(COLOR_BTNSHADOW));
    InflateRect(&r, -1, -1);
  } else {
    DrawFrame(dc, r, false);
  }
  std::string text = Text();
  RECT inner = r;
  // Shifts the picture or text one pixel right and down while pressed. The focus rectangle below
  // is built from r and stays put.
  if (pushed_) OffsetRect(&inner, 1, 1);
  if (image_ && image_type_ == IMAGE_ICON) {
    SIZE s = IconSize(static_cast<HICON>(image_));
    DrawIcon(dc, (inner.left + inner.right - s.cx) / 2, (inner.top + inner.bottom - s.cy) / 2, static_cast<HICON>(image_));
  } else if (image_) {
    // Zeroed first, so if GetObject fails the copy below is 0 by 0 and draws nothing.
    BITMAP info{};
    GetObject(image_, sizeof info, &info);
    HDC memory = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(memory, image_);
    BitBlt(dc, (inner.left + inner.right - info.bmWidth) / 2, (inner.top + inner.bottom - info.bmHeight) / 2,
           info.bmWidth, info.bmHeight, memory, 0, 0, SRCCOPY);
    // The bitmap has to leave the memory DC before that DC is deleted; it outlives this call.
    SelectObject(memory, old);
    DeleteDC(memory);
  } else {
    UINT format = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
    // DT_VCENTER works with DT_SINGLELINE only, so wrapped text starts at the top of the
    // rectangle.
    if (style() & BS_MULTILINE) format = DT_CENTER | DT_WORDBREAK;
    if (IsWindowEnabled(window())) {
      DrawText(dc, text.c_str(), int(text.size()), &inner, format);
    } else {
      DrawDisabledText(dc, text, inner, format);
    }
  }
  if (focused_) {
    RECT focus = r;
    InflateRect(&focus, -3, -3);
    DrawFocusRect(dc, &focus);
  }
}

void ButtonState::PaintMark(HDC dc, RECT r) {
  // Centres the box vertically: in a client area 20 high, top is (0 + 20 - 13) / 2 = 3 and the box
  // ends at 16.
  int top = (r.top + r.bottom - kBoxSide) / 2;
  RECT box{r.left, top, r.left + kBoxSide, top + kBoxSide};
  bool left_text = (style() & BS_LEFTTEXT) != 0;
  if (left_text) OffsetRect(&box, (r.right - r.left) - kBoxSide, 0);
  HBRUSH field = GetSysColorBrush(pushed_ || !IsWindowEnabled(window()) ? COLOR_BTNFACE : COLOR_WINDOW);
  if (IsRadio()) {
    HGDIOBJ old_brush = SelectObject(dc, field);
    HPEN pen = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
    HGDIOBJ old_pen = SelectObject(dc, pen);
    Ellipse(dc, box.left, box.top, box.right - 1, box.bottom - 1);
    if (check_ == BST_CHECKED) {
      SelectObject(dc, GetStockObject(BLACK_BRUSH));
      SelectObject(dc, GetStockObject(NULL_PEN));
      Ellipse(dc, box.left + 4, box.top + 4, box.right - 4, box.bottom - 4);
    }
    // Puts back the objects that were selected on entry, whichever stock objects the dot selected
    // since. The pen must be out of the DC before it is deleted; the field brush belongs to the
    // system and isn't deleted.
    SelectObject(dc, old_pen);
    SelectObject(dc, old_brush);
    DeleteObject(pen);
  } else {
    RECT inner = box;
    DrawFrame(dc, inner, true);
    FillRect(dc, &inner, field);
    if (check_ != BST_UNCHECKED) {
      HPEN pen = CreatePen(PS_SOLID, 1, GetSysColor(check_ == BST_INDETERMINATE ? COLOR_GRAYTEXT : COLOR_WINDOWTEXT));
      HGDIOBJ old = SelectObject(dc, pen);
      // LineTo leaves out its end point, so one pass covers columns 1 to 7 of the inner box, going
      // down to column 3 and up again. The next passes repeat it one pixel lower.
      for (int k = 0; k < 3; ++k) {  // a tick three pixels thick
        MoveToEx(dc, inner.left + 1, inner.top + 3 + k, nullptr);
        LineTo(dc, inner.left + 3, inner.top + 5 + k);
        LineTo(dc, inner.left + 8, inner.top + k);
      }
      SelectObject(dc, old);
      DeleteObject(pen);
    }
  }
  std::string text = Text();
  RECT label = r;
  // The label gives up the box and a gap of 4, 17 pixels in total, on whichever side the box
  // stands.
  if (left_text) {
    label.right -= kBoxSide + 4;
  } else {
    label.left += kBoxSide + 4;
  }
  UINT format = DT_VCENTER | DT_SINGLELINE | (left_text ? DT_RIGHT : DT_LEFT);
  if (IsWindowEnabled(window())) {
    DrawText(dc, text.c_str(), int(text.size()), &label, format);
  } else {
    DrawDisabledText(dc, text, label, format);
  }
  if (focused_ && !text.empty()) {
    RECT measure = label;
    DrawText(dc, text.c_str(), int(text.size()), &measure, format | DT_CALCRECT);
    InflateRect(&measure, 1, 1);
    DrawFocusRect(dc, &measure);
  }
}

void ButtonState::PaintGroup(HDC dc, RECT r) {
  std::string text = Text();
  TEXTMETRIC metrics;
  GetTextMetrics(dc, &metrics);
  // The top edge runs through the middle of the caption's height: with a 16 pixel font it lies 8
  // below the top. The metrics depend on Paint having selected the control's font.
  RECT frame{r.left, r.top + metrics.tmHeight / 2, r.right, r.bottom};
  DrawEdge(dc, &frame, EDGE_ETCHED, BF_RECT);
  if (text.empty()) return;
  RECT label{r.left + 8, r.top, r.right - 8, r.top + metrics.tmHeight};
  // Shrinks label to the text's real size, so the fill below interrupts the etched line just
  // behind the caption, with 2 pixels to spare at either end.
  DrawText(dc, text.c_str(), int(text.size()), &label, DT_SINGLELINE | DT_CALCRECT);
  RECT back = label;
  InflateRect(&back, 2, 0);
  FillRect(dc, &back, GetSysColorBrush(COLOR_BTNFACE));
  SetBkMode(dc, TRANSPARENT);
  if (IsWindowEnabled(window())) {
    DrawText(dc, text.c_str(), int(text.size()), &label, DT_SINGLELINE);
  } else {
    DrawDisabledText(dc, text, label, DT_SINGLELINE);
  }
}

void ButtonState::Paint(HDC dc) {
  RECT r = Client();
  // Returns before any background, font or colour is set up: the parent draws the whole button
  // from the state passed here.
  if (Type() == BS_OWNERDRAW) {
    DRAWITEMSTRUCT draw;
    draw.CtlType = ODT_BUTTON;
    draw.CtlID = UINT(id());
    draw.itemAction = ODA_DRAWENTIRE;
    draw.itemState = (pushed_ ? ODS_SELECTED : 0) | (focused_ ? ODS_FOCUS : 0) |
                     (IsWindowEnabled(window()) ? 0 : ODS_DISABLED);
    draw.hwndItem = window();
    draw.hDC = dc;
    draw.rcItem = r;
    SendMessage(parent(), WM_DRAWITEM, WPARAM(id()), reinterpret_cast<LPARAM>(&draw));
    return;
  }
  HGDIOBJ old_font = SelectObject(dc, font());
  HBRUSH back = ParentBrush(dc, IsPush() ? WM_CTLCOLORBTN : WM_CTLCOLORSTATIC);
  if (IsPush()) back = GetSysColorBrush(COLOR_BTNFACE);  // push buttons keep the face colour
  // A group box encloses other controls, and filling its rectangle would paint over what lies
  // inside the frame.
  if (Type() != BS_GROUPBOX) FillRect(dc, &r, back);
  if (IsPush()) SetBkMode(dc, TRANSPARENT);
  if (IsPush()) {
    SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    PaintPush(dc, r);
  } else if (Type() == BS_GROUPBOX) {
    PaintGroup(dc, r);
  } else {
    PaintMark(dc, r);
  }
  SelectObject(dc, old_font);
}

LRESULT ButtonState::Handle(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_LBUTTONDOWN:
    // The second press of a fast pair arrives as a double click; treating it as a plain press
    // keeps both clicks.
    case WM_LBUTTONDBLCLK:
      if (Type() == BS_GROUPBOX) return 0;
      SetFocus(window());
      SetCapture(window());
      tracking_ = true;
      SetPushed(true);
      return 0;
    case WM_MOUSEMOVE:
      if (tracking_) {
        // With the mouse captured, the pointer can be left of or above the window. SHORT keeps the
        // sign: 0xFFFB is read as -5, not 65531.
        POINT p{SHORT(LOWORD(uintptr_t(lparam))), SHORT(HIWORD(uintptr_t(lparam)))};
        RECT r = Client();
        SetPushed(PtInRect(&r, p) != 0);
      }
      return 0;
    case WM_LBUTTONUP:
      if (tracking_) {
        tracking_ = false;
        // Read before SetPushed clears it. tracking_ is already false, so the WM_CAPTURECHANGED
        // caused by ReleaseCapture finds nothing to cancel, and Click runs last, with the mouse
        // free for whatever the parent does.
        bool inside = pushed_;
        SetPushed(false);
        if (GetCapture() == window()) ReleaseCapture();
        if (inside) Click();
      }
      return 0;
    case WM_CAPTURECHANGED:
      // Another window took the mouse in mid-press, so the press is dropped without a click.
      if (tracking_ && reinterpret_cast<HWND>(lparam) != window()) {
        tracking_ = false;
        SetPushed(false);
      }
      return 0;
    case WM_KEYDOWN:
      if (wparam == VK_SPACE) SetPushed(true);
      return 0;
    case WM_KEYUP:
      // Needs pushed_, so a Space released after the focus was lost and regained doesn't click.
      if (wparam == VK_SPACE && pushed_) {
        SetPushed(false);
        Click();
      }
      return 0;
    case WM_SETFOCUS:
      focused_ = true;
      Redraw();
      return 0;
    case WM_KILLFOCUS:
      focused_ = false;
      SetPushed(false);
      Redraw();
      return 0;
    case WM_GETDLGCODE:
      if (IsRadio()) return DLGC_BUTTON | DLGC_RADIOBUTTON;
      if (Type() == BS_DEFPUSHBUTTON) return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
      if (IsPush() || Type() == BS_OWNERDRAW) return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
      return DLGC_BUTTON;
    case WM_SETTEXT: {
      LRESULT r = DefWindowProc(window(), message, wparam, lparam);
      Redraw();
      return r;
    }
    case BM_GETCHECK:
      return LRESULT(check_);
    case BM_SETCHECK:
      if (IsCheck() || IsRadio()) {
        // Indeterminate is accepted by the three-state types alone: sent to a BS_AUTOCHECKBOX it
        // becomes unchecked. Types without a mark skip this and keep check_ at zero.
        check_ = wparam == BST_CHECKED || (wparam == BST_INDETERMINATE && (Type() == BS_3STATE || Type() == BS_AUTO3STATE))
                     ? wparam
                     : BST_UNCHECKED;
        Redraw();
      }
      return 0;
    case BM_GETSTATE:
      // The check value stays within 0 to 2, below the other flags, so they combine: a checked,
      // focused box returns 1 | 8 = 9.
      return LRESULT(check_) | (pushed_ ? BST_PUSHED : 0) | (focused_ ? BST_FOCUS : 0);
    case BM_SETSTATE:
      SetPushed(wparam != 0);
      return 0;
    case BM_SETSTYLE:
      // Replaces the low 16 bits, where button styles live, and keeps the general window styles
      // above them.
      SetWindowLong(window(), GWL_STYLE, LONG((style() & ~0xFFFFu) | (DWORD(wparam) & 0xFFFF)));
      if (LOWORD(uintptr_t(lparam))) Redraw();
      return 0;
    case BM_CLICK:
      Click();
      return 0;
    case BM_SETIMAGE: {
      HANDLE old = image_;
      image_ = reinterpret_cast<HANDLE>(lparam);
      image_type_ = wparam;
      Redraw();
      return reinterpret_cast<LRESULT>(old);
    }
    case BM_GETIMAGE:
      return reinterpret_cast<LRESULT>(image_);
    default:
      return ControlState::Handle(message, wparam, lparam);
  }
}

}  // namespace

void RegisterButton() { RegisterControl<ButtonState>(WC_BUTTON); }

}  // namespace afx::controls
