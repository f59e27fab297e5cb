/*
 * Makes a static control behave like a link, with a hover colour, a tooltip and its own cursor.
 * PreSubclassWindow prepares the font, cursor and tooltip when the control is attached to its
 * window. After that OnMouseMove switches mouse_over_ and repaints, and CtlColor picks the text
 * colour from that state.
 */
#include "framework/uikit/hyperlink_static.h"

BEGIN_MESSAGE_MAP(CHyperLinkStatic, CStatic)
  ON_WM_CTLCOLOR_REFLECT()
  ON_WM_MOUSEMOVE()
  ON_WM_SETCURSOR()
END_MESSAGE_MAP()

CHyperLinkStatic::CHyperLinkStatic() : hover_colour_(::GetSysColor(COLOR_HIGHLIGHT)) {}

void CHyperLinkStatic::SetColours(COLORREF link, COLORREF visited, COLORREF hover) {
  link_colour_ = link;
  visited_colour_ = visited;
  // The system colour is looked up now, so a later change of it is not followed.
  hover_colour_ = hover == kUseHighlight ? ::GetSysColor(COLOR_HIGHLIGHT) : hover;
  if (m_hWnd) Invalidate();
}

void CHyperLinkStatic::PreSubclassWindow() {
  // Without SS_NOTIFY a static sends its parent no STN_CLICKED and gets no mouse messages, so
  // neither clicks nor hovering would work.
  ModifyStyle(0, SS_NOTIFY);
  if (target_.empty()) {
    CString text;
    GetWindowText(text);
    target_ = std::string(text);
  }
  if (CFont* font = GetFont()) {
    LOGFONT log{};
    font->GetLogFont(&log);
    // The new font copies the control's current one and differs only in the underline.
    log.lfUnderline = BYTE(underline_);
    link_font_.DeleteObject();
    link_font_.CreateFontIndirect(&log);
    SetFont(&link_font_, TRUE);
  }
  // Our platform has a hand among its standard cursors.
  if (!cursor_) cursor_ = ::LoadCursor(nullptr, IDC_HAND);
  if (tooltip_.Create(this)) {
    CRect client;
    GetClientRect(&client);
    tooltip_.AddTool(this, target_.c_str(), &client, kToolId);
  }
  CStatic::PreSubclassWindow();
}

BOOL CHyperLinkStatic::PreTranslateMessage(MSG* msg) {
  if (tooltip_.m_hWnd) tooltip_.RelayEvent(msg);
  return CStatic::PreTranslateMessage(msg);
}

HBRUSH CHyperLinkStatic::CtlColor(CDC* dc, UINT) {
  // Hovering wins over visited, and visited over the plain link colour.
  dc->SetTextColor(mouse_over_ ? hover_colour_ : visited_ ? visited_colour_ : link_colour_);
  dc->SetBkMode(TRANSPARENT);
  return static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
}

void CHyperLinkStatic::Redraw() { RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW); }

void CHyperLinkStatic::OnMouseMove(UINT flags, CPoint point) {
  CStatic::OnMouseMove(flags, point);
  if (!mouse_over_) {
    mouse_over_ = TRUE;
    Redraw();
    // With the capture, moves outside the label still arrive here, and that is how leaving is
    // noticed: on a label 60 pixels wide, x = 60 or x = -1 is outside and ends the hover.
    SetCapture();
    return;
  }
  CRect client;
  GetClientRect(&client);
  if (!client.PtInRect(point)) {
    mouse_over_ = FALSE;
    ReleaseCapture();
    Redraw();
  }
}

BOOL CHyperLinkStatic::OnSetCursor(CWnd*, UINT, UINT) {
  if (!cursor_) return FALSE;
  ::SetCursor(cursor_);
  return TRUE;
}
