/*
 * Draws a push button or check box entirely by itself: face, border, icon, caption and focus mark.
 * PreSubclassWindow notes the original button type and then makes the control owner-drawn, so
 * check and default state live in members from there on. Mouse, focus, enable and click handlers
 * only change such state and invalidate the window; DrawItem later turns it into pixels. Colours
 * come from a table by index, and the icons given to the button are its own to destroy.
 */
#include "framework/uikit/skin_button.h"

#include <algorithm>

#include "platform/afx/resources.h"

namespace {

constexpr UINT_PTR kToolId = 1;
constexpr int kMaxTipWidth = 400;
constexpr int kFocusInset = 3;

// All components move by the same amount, limited by the one that reaches its bound first, which
// keeps their differences. RGB(200, 100, 50) shifted by 80 moves by 55 only and gives (255, 155,
// 105); by -80 it moves by -50 and gives (150, 50, 0).
COLORREF Shifted(COLORREF colour, int offset) {
  int r = GetRValue(colour), g = GetGValue(colour), b = GetBValue(colour);
  int amount = offset > 0 ? std::min({offset, 255 - r, 255 - g, 255 - b}) : std::max({offset, -r, -g, -b});
  return RGB(r + amount, g + amount, b + amount);
}

}  // namespace

// The check messages are answered here because an owner-drawn button keeps no check state in the
// system control.
BEGIN_MESSAGE_MAP(CSkinButton, CButton)
  ON_WM_MOUSEMOVE()
  ON_WM_MOUSELEAVE()
  ON_WM_KILLFOCUS()
  ON_WM_ACTIVATE()
  ON_WM_ENABLE()
  ON_WM_GETDLGCODE()
  ON_WM_CTLCOLOR_REFLECT()
  ON_BN_CLICKED_REFLECT(OnClicked)
  ON_WM_CANCELMODE()
  ON_MESSAGE(BM_SETSTYLE, OnSetStyle)
  ON_MESSAGE(BM_SETCHECK, OnSetCheck)
  ON_MESSAGE(BM_GETCHECK, OnGetCheck)
END_MESSAGE_MAP()

CSkinButton::CSkinButton() { SetDefaultColors(FALSE); }

CSkinButton::~CSkinButton() {
  FreeIcons();
  if (tooltip_ && tooltip_->m_hWnd) tooltip_->DestroyWindow();
}

void CSkinButton::Repaint(BOOL repaint) {
  if (repaint && m_hWnd) Invalidate();
}

void CSkinButton::FreeIcons() {
  for (Icon& icon : icons_) {
    if (icon.handle) DestroyIcon(icon.handle);
    icon = {};
  }
}

// Takes ownership of both icons, even on failure. The old ones are freed first, so a failed call
// leaves the button without icons.
DWORD CSkinButton::SetIcon(HICON icon, HICON idle_icon) {
  FreeIcons();
  HICON given[] = {icon, idle_icon};
  for (size_t i = 0; i < icons_.size(); ++i) {
    // An empty second slot is allowed; DrawTheIcon then uses the first icon for the idle state
    // too.
    if (!given[i]) continue;
    SIZE size = IconSize(given[i]);
    if (size.cx <= 0 || size.cy <= 0) {
      DestroyIcon(icon);
      if (idle_icon) DestroyIcon(idle_icon);
      // Cleared directly and not through FreeIcons, which would destroy the first icon a second
      // time.
      icons_ = {};
      return kIconFailed;
    }
    icons_[i] = {given[i], int(size.cx), int(size.cy)};
  }
  Repaint(TRUE);
  return kOk;
}

DWORD CSkinButton::SetColor(int index, COLORREF colour, BOOL repaint) {
  if (index < 0 || index >= kColorCount) return kBadIndex;
  colours_[size_t(index)] = colour;
  Repaint(repaint);
  return kOk;
}

DWORD CSkinButton::OffsetColor(int index, int offset, BOOL repaint) {
  if (index < 0 || index >= kColorCount) return kBadIndex;
  if (offset < -255 || offset > 255) return kBadOffset;
  // Works on the present colour, so repeated calls add up.
  colours_[size_t(index)] = Shifted(colours_[size_t(index)], offset);
  Repaint(repaint);
  return kOk;
}

void CSkinButton::SetDefaultColors(BOOL repaint) {
  // Relies on the colour indices alternating, background at even and text at odd positions.
  for (int i = 0; i < kColorCount; ++i) colours_[size_t(i)] = ::GetSysColor(i % 2 == 0 ? COLOR_BTNFACE : COLOR_BTNTEXT);
  Repaint(repaint);
}

void CSkinButton::SetTooltipText(LPCSTR text, BOOL activate) {
  // The tooltip needs an existing window as its parent, so a text given earlier is ignored.
  if (!text || !m_hWnd) return;
  if (!tooltip_) {
    tooltip_ = std::make_unique<CToolTipCtrl>();
    tooltip_->Create(this);
    tooltip_->Activate(FALSE);
    tooltip_->SetMaxTipWidth(kMaxTipWidth);
  }
  // The tool is added once, covering the client area of that moment; later calls merely replace
  // its text.
  if (tooltip_->GetToolCount() == 0) {
    CRect client;
    GetClientRect(&client);
    tooltip_->AddTool(this, text, &client, kToolId);
  }
  tooltip_->UpdateTipText(text, this, kToolId);
  tooltip_->Activate(activate);
}

void CSkinButton::SetCheck(int check, BOOL repaint) {
  // A push button has no check state, so the call is ignored there.
  if (!check_box_) return;
  check_ = check ? 1 : 0;
  Repaint(repaint);
}

// Chooses how far icon and caption move while a push button is down; a check box does not shift
// them.
DWORD CSkinButton::SetPressedStyle(int style, BOOL repaint) {
  switch (style) {
    case 0: pressed_offset_ = CPoint(1, 1); break;
    case 1: pressed_offset_ = CPoint(0, 2); break;
    default: return kBadStyle;
  }
  Repaint(repaint);
  return kOk;
}

void CSkinButton::PreSubclassWindow() {
  // Must be read before ModifyStyle below overwrites the type bits.
  UINT type = UINT(GetStyle() & BS_TYPEMASK);
  // The bit is set in both BS_CHECKBOX (2) and BS_AUTOCHECKBOX (3).
  check_box_ = (type & BS_CHECKBOX) != 0;
  default_ = type == BS_DEFPUSHBUTTON;
  ModifyStyle(BS_TYPEMASK, BS_OWNERDRAW, SWP_FRAMECHANGED);
  CButton::PreSubclassWindow();
}

BOOL CSkinButton::PreTranslateMessage(MSG* msg) {
  // The tooltip sees the message before a double click is rewritten below.
  if (tooltip_ && tooltip_->m_hWnd) tooltip_->RelayEvent(msg);
  // A double click acts as a second click.
  if (msg->message == WM_LBUTTONDBLCLK) msg->message = WM_LBUTTONDOWN;
  return CButton::PreTranslateMessage(msg);
}

UINT CSkinButton::OnGetDlgCode() {
  // The style no longer tells whether this is the default button, so the dialog is told from
  // default_.
  return UINT(Default()) | (default_ ? DLGC_DEFPUSHBUTTON : DLGC_UNDEFPUSHBUTTON);
}

// Dialogs send this message to move the default button. The wish is noted in default_, and the
// type bits are forced back to BS_OWNERDRAW, or the system would take over the drawing.
LRESULT CSkinButton::OnSetStyle(WPARAM style, LPARAM redraw) {
  UINT type = UINT(style & BS_TYPEMASK);
  if (type == BS_DEFPUSHBUTTON) default_ = TRUE;
  if (type == BS_PUSHBUTTON) default_ = FALSE;
  return DefWindowProc(BM_SETSTYLE, (style & ~WPARAM(BS_TYPEMASK)) | BS_OWNERDRAW, redraw);
}

LRESULT CSkinButton::OnSetCheck(WPARAM check, LPARAM) {
  // There is no third state: indeterminate is stored as checked.
  SetCheck(check == BST_CHECKED || check == BST_INDETERMINATE);
  return 0;
}

LRESULT CSkinButton::OnGetCheck(WPARAM, LPARAM) { return check_; }

// The empty brush leaves the background unpainted, as DrawItem fills the whole button itself.
HBRUSH CSkinButton::CtlColor(CDC*, UINT) { return static_cast<HBRUSH>(GetStockObject(NULL_BRUSH)); }

void CSkinButton::OnMouseMove(UINT flags, CPoint point) {
  CButton::OnMouseMove(flags, point);
  // A drag that began elsewhere with the left button held does not light the button.
  if ((flags & MK_LBUTTON) && !mouse_over_) return;
  if (!flat_) return;
  POINT screen = point;
  ClientToScreen(&screen);
  // While the mouse is captured, moves arrive from outside the button as well, so the window
  // really under the pointer is checked.
  bool under = ::WindowFromPoint(screen) == m_hWnd;
  bool active = always_track_ || (GetTopLevelParent() && ::GetActiveWindow() == GetTopLevelParent()->m_hWnd);
  if (under && active) {
    if (!mouse_over_) {
      mouse_over_ = TRUE;
      Invalidate();
      // A leave request ends once it has been delivered, so a new one is made at each entry.
      TRACKMOUSEEVENT track{sizeof(TRACKMOUSEEVENT), TME_LEAVE, m_hWnd, 0};
      ::TrackMouseEvent(&track);
    }
  } else {
    CancelHover();
  }
}

// Does nothing unless the button is lit, so the handlers can call it freely without needless
// repaints.
void CSkinButton::CancelHover() {
  if (flat_ && mouse_over_) {
    mouse_over_ = FALSE;
    Invalidate();
  }
}

void CSkinButton::OnMouseLeave() {
  CancelHover();
  Default();
}

void CSkinButton::OnKillFocus(CWnd* next) {
  CButton::OnKillFocus(next);
  CancelHover();
}

void CSkinButton::OnCancelMode() {
  CButton::OnCancelMode();
  CancelHover();
}

void CSkinButton::OnActivate(UINT state, CWnd* other, BOOL minimized) {
  CButton::OnActivate(state, other, minimized);
  if (state == WA_INACTIVE) CancelHover();
}

void CSkinButton::OnEnable(BOOL enable) {
  CButton::OnEnable(enable);
  // A disabled window gets no keyboard input, so the focus moves to the next tab stop, or to the
  // parent when there is no other.
  if (!enable) {
    if (CWnd* parent = GetParent()) {
      CWnd* next = parent->GetNextDlgTabItem(this);
      (next && next != this ? next : parent)->SetFocus();
    }
    CancelHover();
  }
}

void CSkinButton::OnClicked() {
  SetFocus();
  if (check_box_) {
    // The system does not toggle an owner-drawn button, so the click does it here.
    check_ = !check_;
    Invalidate();
  }
}

void CSkinButton::OnDrawBackground(CDC* dc, const CRect& rect) {
  // Hover or press takes precedence over focus.
  COLORREF colour = mouse_over_ || pressed_ ? colours_[kBkIn] : focused_ ? colours_[kBkFocus] : colours_[kBkOut];
  dc->FillSolidRect(&rect, colour);
}

void CSkinButton::DrawTheIcon(CDC* dc, BOOL has_caption, const CRect& item, CRect& caption) {
  // Hovering changes the icon of a push button only; a check box changes it when pressed or
  // checked.
  const bool idle = check_box_ ? !pressed_ : !pressed_ && !mouse_over_;
  const Icon& icon = idle && icons_[1].handle ? icons_[1] : icons_[0];
  CPoint at(has_caption ? item.left + image_origin_.x : item.left + (item.Width() - icon.width) / 2,
            item.top + (item.Height() - icon.height) / 2);
  // Narrows the caption area so that the text is centred in what the icon leaves free: with an
  // origin of 3 and a 16-pixel icon it starts 19 further right. Done before the pressed shift,
  // which DrawTheText applies to the caption itself.
  if (has_caption) caption.left += icon.width + image_origin_.x;
  if (pressed_ && !check_box_) at += pressed_offset_;
  ::DrawState(dc->m_hDC, nullptr, nullptr, reinterpret_cast<LPARAM>(icon.handle), 0, at.x, at.y, icon.width,
              icon.height, DST_ICON | (disabled_ ? DSS_DISABLED : DSS_NORMAL));
}

void CSkinButton::DrawTheText(CDC* dc, LPCSTR caption, CRect& rect) {
  if (pressed_ && !check_box_) rect.OffsetRect(pressed_offset_);
  CRect measured = rect;
  // Only measures. DrawText centres vertically for single lines alone, so wrapped text is placed
  // by hand: a 60 x 16 text in a 100 x 40 area moves by 20 and 12.
  dc->DrawText(caption, -1, &measured, DT_WORDBREAK | DT_CENTER | DT_CALCRECT);
  measured.OffsetRect(rect.left - measured.left + (rect.Width() - measured.Width()) / 2,
                      rect.top - measured.top + (rect.Height() - measured.Height()) / 2);
  if (disabled_) {
    // The highlight copy is drawn first, one pixel down and right, and the shadow-coloured text
    // over it in place.
    measured.OffsetRect(1, 1);
    dc->SetTextColor(::GetSysColor(COLOR_3DHILIGHT));
    dc->DrawText(caption, -1, &measured, DT_WORDBREAK | DT_CENTER);
    measured.OffsetRect(-1, -1);
    dc->SetTextColor(::GetSysColor(COLOR_3DSHADOW));
    dc->DrawText(caption, -1, &measured, DT_WORDBREAK | DT_CENTER);
    return;
  }
  const bool lit = mouse_over_ || pressed_;
  dc->SetTextColor(colours_[lit ? kFgIn : kFgOut]);
  dc->SetBkColor(colours_[lit ? kBkIn : kBkOut]);
  dc->DrawText(caption, -1, &measured, DT_WORDBREAK | DT_CENTER);
}

void CSkinButton::DrawItem(LPDRAWITEMSTRUCT item) {
  CDC* dc = CDC::FromHandle(item->hDC);
  // A checked check box is drawn as held down, so every later test of pressed_ covers both.
  pressed_ = (item->itemState & ODS_SELECTED) != 0 || (check_box_ && check_);
  focused_ = (item->itemState & ODS_FOCUS) != 0;
  disabled_ = (item->itemState & ODS_DISABLED) != 0;
  dc->SetBkMode(TRANSPARENT);
  CRect rect = item->rcItem;
  if (!flat_ && (focused_ || default_)) {
    CBrush black;
    black.CreateSolidBrush(RGB(0, 0, 0));
    dc->FrameRect(&rect, &black);
    // The face shrinks by the black frame, or the background fill would paint over it.
    rect.DeflateRect(1, 1);
  }
  OnDrawBackground(dc, rect);
  if (pressed_) {
    if (flat_ && draw_border_) OnDrawBorder(dc, rect);
    if (!flat_) {
      CBrush shadow;
      shadow.CreateSolidBrush(::GetSysColor(COLOR_BTNSHADOW));
      dc->FrameRect(&rect, &shadow);
    }
  } else if (!flat_) {
    dc->Draw3dRect(&rect, ::GetSysColor(COLOR_BTNHILIGHT), ::GetSysColor(COLOR_3DDKSHADOW));
    CRect inner = rect;
    inner.DeflateRect(1, 1);
    dc->Draw3dRect(&inner, ::GetSysColor(COLOR_3DLIGHT), ::GetSysColor(COLOR_BTNSHADOW));
  } else if (mouse_over_ && draw_border_) {
    OnDrawBorder(dc, rect);
  }
  CString caption;
  GetWindowText(caption);
  CRect caption_rect = item->rcItem;
  // Has to come before the text, because it moves the left edge of the caption area.
  if (icons_[0].handle) DrawTheIcon(dc, !caption.IsEmpty(), item->rcItem, caption_rect);
  if (!caption.IsEmpty()) DrawTheText(dc, caption, caption_rect);
  if (focused_ && (!flat_ || draw_flat_focus_)) {
    CRect focus = item->rcItem;
    focus.DeflateRect(kFocusInset, kFocusInset);
    dc->DrawFocusRect(&focus);
  }
}
