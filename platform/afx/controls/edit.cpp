// The "Edit" class: single- and multi-line text fields with a byte limit
// (GBK characters are never split), read-only mode, selection, the caret,
// line scrolling, and a single line scrolled sideways to follow the caret.
#include <algorithm>
#include <vector>

#include "platform/afx/controls/classes.h"
#include "platform/afx/controls/control_base.h"
#include "platform/afx/controls/scroll_bar.h"
#include "platform/core/gbk.h"
#include "platform/win/imm.h"

namespace afx::controls {

namespace {

constexpr size_t kDefaultLimit = 30000;
constexpr int kInset = 3;  // room for the sunken border
constexpr int kEdge = 2;   // the sunken border itself

// Byte offsets into the string that was given to Lines, not pointers, so a row can describe text_
// or Paint's temporary copy alike.
struct Line {
  size_t start;
  size_t length;  // without the line break
};

// Keeps the text as one byte string and works out its rows anew whenever they are needed, so there
// is no row table to keep in step. Edits by typing, deletion and EM_REPLACESEL meet in Replace;
// painting also updates the sideways scroll and the input method's position.
class EditState final : public ControlState {
 public:
  using ControlState::ControlState;
  LRESULT Handle(UINT message, WPARAM wparam, LPARAM lparam) override;

 private:
  bool Multi() const { return (style() & ES_MULTILINE) != 0; }
  bool ReadOnly() const { return (style() & ES_READONLY) != 0; }
  bool Bordered() const { return (style() & WS_BORDER) || (GetWindowLong(window(), GWL_EXSTYLE) & WS_EX_CLIENTEDGE); }
  // A multi-line edit with WS_VSCROLL keeps its bar at the right edge.
  bool HasBar() const { return Multi() && (style() & WS_VSCROLL); }
  // The bar stands inside the border; without a bar the rectangle is empty.
  RECT BarRect() const {
    if (!HasBar()) return RECT{};
    RECT r = Client();
    if (Bordered()) InflateRect(&r, -kEdge, -kEdge);
    return VScrollBar::Place(r);
  }
  // The right edge moves to the bar before the inset is taken, so text keeps its distance from the
  // bar too. In a bordered field whose bar begins at x = 81, text ends at 78.
  RECT TextArea() const {
    RECT r = Client();
    if (HasBar()) r.right = BarRect().left;
    if (Bordered()) InflateRect(&r, -kInset, -kInset);
    return r;
  }
  // Gives the row count, the whole rows that fit and the top row. An area 50 pixels high with
  // 16-pixel rows counts 3; a very low field still counts 1.
  ScrollRange Range() const {
    RECT area = TextArea();
    return ScrollRange{int(Lines().size()), std::max(1, int(area.bottom - area.top) / LineHeight()), first_line_};
  }
  int LineHeight() const;
  std::vector<Line> Lines() const { return Lines(text_); }
  std::vector<Line> Lines(const std::string& text) const;
  size_t LineOf(size_t position) const;
  // Replaces the selection, keeping to the limit; true when anything changed.
  bool Replace(std::string_view with, bool notify);
  // Unlike Windows' edit, the field holds no more than its limit however
  // the text comes (typed, set whole, or there before the limit): its
  // owner reads at most the limit back, and would cut the rest unseen.
  std::string Limited(std::string_view text) const { return std::string(text.substr(0, GbkCutLength(text, limit_))); }
  // Clamps both ends to the text but does not order them: the anchor may lie after the caret, so
  // users of the selection take min and max.
  void Select(size_t start, size_t end) {
    start_ = std::min(start, text_.size());
    end_ = std::min(end, text_.size());
    Redraw();
  }
  size_t Previous(size_t at) const;
  // Steps over one whole character, one or two bytes, and stays put at the end of the text.
  size_t Next(size_t at) const { return at >= text_.size() ? at : at + GbkCharLength(text_, at); }
  size_t HitTest(POINT p) const;
  // A single line left as it comes scrolls sideways to keep its caret in
  // view; centred or right-aligned text and multi-line edits do not.
  bool ScrollsSideways() const { return !Multi() && !(style() & (ES_CENTER | ES_RIGHT)); }
  // Scrolls the line so that the caret, `caret_x` pixels into text
  // `text_width` wide, stands inside `width`.
  void FollowCaret(int caret_x, int text_width, int width);
  void Paint(HDC dc) override;
  void KeyDown(UINT key);
  // The input method's text being composed, read from the window's context.
  void TakeComposition(LPARAM changed);
  // The input method's window goes where the caret is drawn.
  void PlaceComposition(const RECT& caret);

  // GBK bytes, never longer than limit_. Positions in this class are byte offsets into it and must
  // fall on character boundaries.
  std::string text_;
  size_t start_ = 0;  // selection: anchor
  size_t end_ = 0;    // and caret
  size_t limit_ = kDefaultLimit;
  // Counts rows as Lines returns them, so a wrapped paragraph takes up several.
  int first_line_ = 0;
  // Set by Paint and read by HitTest, which must use the same shift to find the character under
  // the mouse.
  int scrolled_x_ = 0;  // a single line's pixels scrolled out at the left
  VScrollBar scroll_;
  bool modified_ = false;
  bool focused_ = false;
  bool selecting_ = false;
  int pending_lead_ = -1;  // the first byte of a two-byte character typed as two WM_CHARs
  // What an input method composes, shown at the caret until it commits
  // (then it comes as typed characters) or cancels; the caret's offset in it.
  std::string composition_;
  size_t composition_caret_ = 0;
  // The caret rectangle last given to the input method; empty means it must be told again.
  RECT placed_caret_{};
};

// At least 1, because row calculations divide by it.
int EditState::LineHeight() const { return std::max<int>(1, Metrics().tmHeight); }

// Returns at least one row, even for empty text, so callers may index the result with LineOf
// unchecked. Rows of a multi-line edit are measured with the control's font and current width, so
// a resize or new font changes them without any further step.
std::vector<Line> EditState::Lines(const std::string& text) const {
  std::vector<Line> lines;
  if (!Multi()) {
    lines.push_back({0, text.size()});
    return lines;
  }
  // With ES_AUTOHSCROLL a paragraph stays one row, however wide.
  bool wrap = !(style() & ES_AUTOHSCROLL);
  RECT area = TextArea();
  int width = area.right - area.left;
  HDC dc = GetDC(window());
  HGDIOBJ old = SelectObject(dc, font());
  size_t at = 0;
  for (;;) {
    // Only the pair "\r\n" breaks a line; a lone '\r' or '\n' stays within its row.
    size_t end = text.find("\r\n", at);
    size_t stop = end == std::string::npos ? text.size() : end;
    // Wrap the paragraph [at, stop) at the width, on character boundaries.
    size_t line_start = at;
    while (wrap && line_start < stop) {
      size_t fit = line_start;
      size_t last_space = std::string::npos;
      for (size_t i = line_start; i < stop;) {
        size_t next = i + GbkCharLength(text, i);
        SIZE s{};
        GetTextExtentPoint32(dc, text.data() + line_start, int(next - line_start), &s);
        // The first character of a row is accepted even if it is too wide; otherwise line_start
        // would not advance and the loop would not end.
        if (s.cx > width && i > line_start) break;
        if (text[i] == ' ') last_space = next;
        fit = next;
        i = next;
      }
      if (fit >= stop) break;
      // Breaks after the last space that fitted, which stays at the end of its row. With room for
      // four characters, "ab cd" has fit 4 and last_space 3, giving rows {0,3} and {3,2}. A word
      // without a space is cut at the width.
      if (last_space != std::string::npos && last_space > line_start && last_space < fit) fit = last_space;
      lines.push_back({line_start, fit - line_start});
      line_start = fit;
    }
    // Adds the paragraph's last row, or an empty one for an empty paragraph: "a\r\n" gives {0,1}
    // and {3,0}.
    lines.push_back({line_start, stop - line_start});
    if (end == std::string::npos) break;
    at = end + 2;
  }
  SelectObject(dc, old);
  ReleaseDC(window(), dc);
  return lines;
}

// Searches from the last row back, so an offset where a row was wrapped belongs to the later row:
// with rows {0,3} and {3,2}, offset 3 is in row 1. An offset inside a line break belongs to the
// row before it, and one beyond the text to the last row.
size_t EditState::LineOf(size_t position) const {
  std::vector<Line> lines = Lines();
  for (size_t i = lines.size(); i-- > 0;) {
    if (position >= lines[i].start) return i;
  }
  return 0;
}

size_t EditState::Previous(size_t at) const {
  if (at == 0) return 0;
  // Walk from the start so a trail byte is never taken for a character.
  size_t i = 0, previous = 0;
  while (i < at) {
    previous = i;
    i += GbkCharLength(text_, i);
  }
  // A line break counts as one step, so the caret does not stop between its two bytes.
  if (at >= 2 && text_.compare(at - 2, 2, "\r\n") == 0) return at - 2;
  return previous;
}

// Inserts at the selection as much as the limit allows, or deletes the selection when nothing is
// inserted. Both selection ends then stand after the new bytes. Callers check for read-only
// themselves.
bool EditState::Replace(std::string_view with, bool notify) {
  size_t a = std::min(start_, end_), b = std::max(start_, end_);
  // The selected bytes are about to go, so they count as room: a full field with a limit of 10 and
  // 3 bytes selected accepts 3. The comparison comes first because the unsigned subtraction would
  // wrap if the remaining text exceeded the limit.
  size_t room = limit_ > text_.size() - (b - a) ? limit_ - (text_.size() - (b - a)) : 0;
  std::string insert(with.substr(0, GbkCutLength(with, room)));
  bool cut = insert.size() < with.size();
  // Nothing to delete and nothing to insert: the text stays unmodified, and at most EN_MAXTEXT is
  // sent.
  if (a == b && insert.empty()) {
    if (cut && notify) Notify(EN_MAXTEXT);
    return false;
  }
  text_.replace(a, b - a, insert);
  start_ = end_ = a + insert.size();
  modified_ = true;
  Redraw();
  // Notifications come last because SendMessage runs the parent's code at once, and it may read
  // the text or selection back.
  if (notify) {
    if (cut) Notify(EN_MAXTEXT);
    Notify(EN_UPDATE);
    Notify(EN_CHANGE);
  }
  return true;
}

// Finds the last character boundary at or left of the point. A click anywhere on a character
// therefore gives the offset before it, and one beyond the row's text gives the row's end.
size_t EditState::HitTest(POINT p) const {
  std::vector<Line> lines = Lines();
  RECT area = TextArea();
  int row = Multi() ? first_line_ + (p.y - area.top) / LineHeight() : 0;
  // A drag can leave the field above or below, and first_line_ can exceed a text that became
  // shorter; both land on an existing row.
  row = std::clamp(row, 0, int(lines.size()) - 1);
  const Line& line = lines[size_t(row)];
  HDC dc = GetDC(window());
  HGDIOBJ old = SelectObject(dc, font());
  size_t best = line.start;
  for (size_t i = line.start; i <= line.start + line.length;) {
    SIZE s{};
    GetTextExtentPoint32(dc, text_.data() + line.start, int(i - line.start), &s);
    if (area.left - scrolled_x_ + s.cx > p.x) break;
    best = i;
    // The row's end is a valid answer, but there is no character of this row to step over from it.
    if (i == line.start + line.length) break;
    i += GbkCharLength(text_, i);
  }
  SelectObject(dc, old);
  ReleaseDC(window(), dc);
  return best;
}

// With width 100, text 300 and no scroll, a caret at 210 gives 210 - 100 + 1 + 25 = 136 and is
// drawn at 74. Moving back to 120 then gives 120 - 25 = 95. At the text's end the clamp limits the
// scroll to 201, which puts the caret on the last pixel, 99.
void EditState::FollowCaret(int caret_x, int text_width, int width) {
  // Past an edge the line jumps a quarter of the field, as edits do, so
  // that typing on does not scroll it at every character.
  const int jump = width / 4;
  // Strictly less, since the caret needs a pixel of its own after the text.
  if (text_width < width) {
    scrolled_x_ = 0;
  } else if (caret_x - scrolled_x_ >= width) {
    scrolled_x_ = caret_x - width + 1 + jump;
  } else if (caret_x < scrolled_x_) {
    scrolled_x_ = caret_x - jump;
  }
  // No more blank after the text's end than the caret needs.
  scrolled_x_ = std::clamp(scrolled_x_, 0, std::max(0, text_width - width + 1));
}

// Draws everything in one pass: background, border, then each visible row with its selection,
// text, composition underline and caret, and the scroll bar last. It also changes state, since the
// sideways scroll follows the caret here and the input method learns the caret's place.
void EditState::Paint(HDC dc) {
  RECT r = Client();
  HGDIOBJ old_font = SelectObject(dc, font());
  bool plain = ReadOnly() || !IsWindowEnabled(window());
  // Read-only and disabled fields ask for the static colours, which gives them another background
  // than an editable one.
  HBRUSH back = ParentBrush(dc, plain ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT);
  FillRect(dc, &r, back);
  if (Bordered()) {
    RECT edge = r;
    DrawEdge(dc, &edge, EDGE_SUNKEN, BF_RECT);
  }
  RECT area = TextArea();
  HRGN clip = CreateRectRgnIndirect(&area);
  SelectClipRgn(dc, clip);
  // SelectClipRgn works on a copy of the region, so the handle can be deleted at once.
  DeleteObject(clip);
  // Must follow ParentBrush, which sets the text colour itself.
  if (!IsWindowEnabled(window())) SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
  SetBkMode(dc, TRANSPARENT);
  int height = LineHeight();
  size_t a = std::min(start_, end_), b = std::max(start_, end_);
  // A copy, because the composition and the password stars are for display only and must not reach
  // text_.
  std::string shown = text_;
  size_t caret = end_;
  // A composition stands in for the selection, underlined, its caret inside.
  const bool composing = focused_ && !composition_.empty();
  const size_t composed_end = a + composition_.size();
  // With "abcd", bytes 1 to 3 selected and "xyz" composed with its caret at 3, the field shows
  // "axyzd", underlines 1 to 4 and puts the caret at 4. Setting b to a turns the selection mark
  // off; text_ keeps its selected bytes until the input is committed.
  if (composing) {
    shown.replace(a, b - a, composition_);
    caret = a + composition_caret_;
    b = a;
  }
  // The composed copy needs rows of its own, as the inserted text moves offsets and wrapping.
  std::vector<Line> lines = composing ? Lines(shown) : Lines();
  // Each byte becomes a star, so the row offsets stay valid, and a two-byte character shows two.
  // This must follow Lines, because it overwrites line breaks as well.
  if (style() & ES_PASSWORD) std::fill(shown.begin(), shown.end(), '*');
  if (ScrollsSideways()) {
    SIZE whole{}, before{};
    GetTextExtentPoint32(dc, shown.data(), int(shown.size()), &whole);
    GetTextExtentPoint32(dc, shown.data(), int(std::min(caret, shown.size())), &before);
    FollowCaret(before.cx, whole.cx, area.right - area.left);
  } else {
    scrolled_x_ = 0;
  }
  int y = area.top;
  // A last row that fits only partly is still drawn; the clip region cuts it.
  for (size_t i = size_t(std::max(0, first_line_)); i < lines.size() && y < area.bottom; ++i, y += height) {
    const Line& line = lines[i];
    int x = area.left - scrolled_x_;
    SIZE whole{};
    GetTextExtentPoint32(dc, shown.data() + line.start, int(line.length), &whole);
    if (style() & ES_CENTER) x = (area.left + area.right - whole.cx) / 2;
    if (style() & ES_RIGHT) x = area.right - whole.cx;
    // Selected part first, then the text over it.
    size_t sa = std::clamp(a, line.start, line.start + line.length);
    size_t sb = std::clamp(b, line.start, line.start + line.length);
    // Clamping to the row leaves sa equal to sb where nothing is selected. With rows {0,3} and
    // {3,2} and a selection from 1 to 4, the first row marks 1 to 3 and the second 3 to 4.
    if (focused_ && sa < sb) {
      SIZE before{}, inside{};
      GetTextExtentPoint32(dc, shown.data() + line.start, int(sa - line.start), &before);
      GetTextExtentPoint32(dc, shown.data() + sa, int(sb - sa), &inside);
      RECT mark{x + before.cx, y, x + before.cx + inside.cx, y + height};
      FillRect(dc, &mark, GetSysColorBrush(COLOR_HIGHLIGHT));
    }
    TextOut(dc, x, y, shown.data() + line.start, int(line.length));
    // Draws the selected bytes again in the highlight colour over the ordinary text; the
    // transparent background mode keeps the mark beneath visible.
    if (focused_ && sa < sb) {
      SIZE before{};
      GetTextExtentPoint32(dc, shown.data() + line.start, int(sa - line.start), &before);
      COLORREF ink = SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
      TextOut(dc, x + before.cx, y, shown.data() + sa, int(sb - sa));
      SetTextColor(dc, ink);
    }
    if (composing) {
      // The composed part of the line is underlined.
      const size_t ca = std::clamp(a, line.start, line.start + line.length);
      const size_t cb = std::clamp(composed_end, line.start, line.start + line.length);
      if (ca < cb) {
        SIZE before{}, inside{};
        GetTextExtentPoint32(dc, shown.data() + line.start, int(ca - line.start), &before);
        GetTextExtentPoint32(dc, shown.data() + ca, int(cb - ca), &inside);
        RECT under{x + before.cx, y + height - 1, x + before.cx + inside.cx, y + height};
        FillRect(dc, &under, GetSysColorBrush(COLOR_WINDOWTEXT));
      }
    }
    // At a wrap the end of one row equals the start of the next. The second condition leaves the
    // caret to the later row, in agreement with LineOf, so it is drawn once.
    if (focused_ && caret >= line.start && caret <= line.start + line.length &&
        (i + 1 >= lines.size() || caret < lines[i + 1].start)) {
      SIZE before{};
      GetTextExtentPoint32(dc, shown.data() + line.start, int(caret - line.start), &before);
      RECT bar{x + before.cx, y, x + before.cx + 1, y + height};
      FillRect(dc, &bar, GetSysColorBrush(COLOR_WINDOWTEXT));
      PlaceComposition(bar);
    }
  }
  // The bar lies outside the text area, so the clip must be lifted before it is drawn.
  SelectClipRgn(dc, nullptr);
  if (HasBar()) VScrollBar::Draw(dc, BarRect(), Range());
  SelectObject(dc, old_font);
}

// Asks first for the length, then for the bytes. Errors come back as negative numbers, which max
// turns into an empty composition. When `changed` lacks GCS_COMPSTR, the composition is dropped.
void EditState::TakeComposition(LPARAM changed) {
  HIMC context = ImmGetContext(window());
  if (changed & GCS_COMPSTR) {
    composition_.assign(size_t(std::max<LONG>(0, ImmGetCompositionString(context, GCS_COMPSTR, nullptr, 0))), '\0');
    composition_.resize(size_t(std::max<LONG>(
        0, ImmGetCompositionString(context, GCS_COMPSTR, composition_.data(), DWORD(composition_.size())))));
    // The cursor position is held within the string, since Paint measures text up to it.
    composition_caret_ = std::min(size_t(std::max<LONG>(0, ImmGetCompositionString(context, GCS_CURSORPOS, nullptr, 0))),
                                  composition_.size());
  } else {
    composition_.clear();  // committed or cancelled
  }
  ImmReleaseContext(window(), context);
  Redraw();
}

void EditState::PlaceComposition(const RECT& caret) {
  // Paint calls this each time it draws the caret, so an unchanged place is not sent again. Focus
  // changes empty placed_caret_, and as a drawn caret is never empty, the next one gets through.
  if (EqualRect(&caret, &placed_caret_)) return;
  placed_caret_ = caret;
  HIMC context = ImmGetContext(window());
  COMPOSITIONFORM form;
  form.dwStyle = CFS_POINT | CFS_RECT;
  form.ptCurrentPos = {caret.left, caret.top};
  form.rcArea = caret;
  ImmSetCompositionWindow(context, &form);
  ImmReleaseContext(window(), context);
}

// Movement starts from the caret end of the selection. With Shift the anchor stays and the
// selection grows or shrinks; without it the anchor joins the caret.
void EditState::KeyDown(UINT key) {
  bool shift = GetKeyState(int(VK_SHIFT)) < 0;
  size_t caret = end_;
  switch (key) {
    case VK_LEFT: caret = Previous(end_); break;
    // The bounds test ensures two bytes are left to compare; a line break is then crossed in one
    // step.
    case VK_RIGHT: caret = end_ + 1 < text_.size() && text_.compare(end_, 2, "\r\n") == 0 ? end_ + 2 : Next(end_); break;
    case VK_HOME: {
      std::vector<Line> lines = Lines();
      caret = lines[LineOf(end_)].start;
      break;
    }
    case VK_END: {
      std::vector<Line> lines = Lines();
      const Line& line = lines[LineOf(end_)];
      caret = line.start + line.length;
      break;
    }
    case VK_DELETE:
      if (ReadOnly()) return;
      // With no selection, the caret end is moved over the next character or line break so that
      // Replace deletes it. At the end of the text the selection stays empty and Replace changes
      // nothing.
      if (start_ == end_) end_ = end_ + 1 < text_.size() && text_.compare(end_, 2, "\r\n") == 0 ? end_ + 2 : Next(end_);
      Replace("", true);
      return;
    default:
      return;
  }
  end_ = caret;
  if (!shift) start_ = caret;
  Redraw();
}

LRESULT EditState::Handle(UINT message, WPARAM wparam, LPARAM lparam) {
  // The scroll bar is part of this window, so its mouse messages arrive here and must be tried
  // before they are taken for clicks in the text.
  if (Multi() && scroll_.Takes(message, lparam, BarRect())) {
    LRESULT result = 0;
    if (scroll_.Handle(window(), message, wparam, lparam, BarRect(), Range(), &result)) return result;
  }
  switch (message) {
    case WM_NCCREATE: {
      auto* cs = reinterpret_cast<const CREATESTRUCT*>(lparam);
      // The creation text is cut to the default limit, as EM_LIMITTEXT cannot have arrived yet.
      if (cs && cs->lpszName) text_ = Limited(cs->lpszName);
      // The base class's answer must be returned: FALSE from WM_NCCREATE would stop the window's
      // creation.
      return ControlState::Handle(message, wparam, lparam);
    }
    case WM_SETTEXT:
      // A null pointer empties the field. Old offsets mean nothing in the new text, so selection
      // and scroll start again, and the text counts as unmodified.
      text_ = Limited(lparam ? reinterpret_cast<const char*>(lparam) : "");
      start_ = end_ = 0;
      first_line_ = 0;
      modified_ = false;
      Redraw();
      Notify(EN_UPDATE);
      Notify(EN_CHANGE);
      return TRUE;
    case WM_GETTEXT:
      return CopyText(text_, reinterpret_cast<char*>(lparam), size_t(wparam));
    case WM_GETTEXTLENGTH:
      return LRESULT(text_.size());
    case WM_SETFOCUS:
      focused_ = true;
      placed_caret_ = RECT{};  // the input method hears where the caret is at the next paint
      Redraw();
      Notify(EN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      focused_ = false;
      // A composition still open when the focus leaves is dropped, not inserted.
      composition_.clear();
      placed_caret_ = RECT{};
      Redraw();
      Notify(EN_KILLFOCUS);
      return 0;
    case WM_LBUTTONDOWN:
    // The class has CS_DBLCLKS, so a quick second press arrives as this message; treating it as a
    // plain press keeps fast clicking at work.
    case WM_LBUTTONDBLCLK: {
      SetFocus(window());
      POINT p{SHORT(LOWORD(uintptr_t(lparam))), SHORT(HIWORD(uintptr_t(lparam)))};
      size_t at = HitTest(p);
      // With Shift held the old anchor stays, so the click extends the selection.
      Select(GetKeyState(int(VK_SHIFT)) < 0 ? start_ : at, at);
      selecting_ = true;
      // Capture keeps mouse moves coming when the drag leaves the window.
      SetCapture(window());
      return 0;
    }
    case WM_MOUSEMOVE:
      if (selecting_) {
        // The SHORT casts keep the sign: left of the window 0xFFFB must read as -5, not 65531.
        POINT p{SHORT(LOWORD(uintptr_t(lparam))), SHORT(HIWORD(uintptr_t(lparam)))};
        Select(start_, HitTest(p));
      }
      return 0;
    case WM_LBUTTONUP:
      if (selecting_) {
        selecting_ = false;
        // Another window may have taken the capture meanwhile, and it must keep it.
        if (GetCapture() == window()) ReleaseCapture();
      }
      return 0;
    case WM_KEYDOWN:
      KeyDown(UINT(wparam));
      return 0;
    case WM_CHAR: {
      if (ReadOnly()) return 0;
      unsigned ch = unsigned(wparam);
      // The range of GBK trail bytes. Digits, space and control characters lie below it, so after
      // a lone lead byte they are handled as ordinary input.
      auto trail = [](unsigned c) { return c >= 0x40 && c <= 0xFE && c != 0x7F; };
      if (pending_lead_ >= 0 && !trail(ch)) pending_lead_ = -1;  // a lone lead byte is dropped
      if (ch == '\b') {
        // Without a selection, the anchor moves back one character or line break, and Replace
        // deletes what lies between.
        if (start_ == end_) start_ = Previous(end_);
        Replace("", true);
      } else if (ch == '\r') {
        if (Multi()) Replace("\r\n", true);
      } else if (pending_lead_ >= 0 || (ch > 0xFF && ch <= 0xFFFF)) {
        // Two bytes of one character: a lead byte before, or both in one
        // message (lead in the high byte).
        unsigned lead = pending_lead_ >= 0 ? unsigned(pending_lead_) : ch >> 8;
        // 0xC4 followed by 0xE3, or the single value 0xC4E3, both give the bytes C4 E3. This
        // branch stands before the lead byte test because a trail byte such as 0xE3 can itself
        // look like a lead byte.
        const char pair[2] = {char(lead), char(ch & 0xFF)};
        pending_lead_ = -1;
        // A pair that is no valid character is dropped, and a numeric field accepts no two-byte
        // character.
        if (IsDBCSLeadByte(static_cast<unsigned char>(lead)) && trail(ch & 0xFF) && !(style() & ES_NUMBER)) {
          Replace(std::string_view(pair, 2), true);
        }
      } else if (ch <= 0xFF && IsDBCSLeadByte(static_cast<unsigned char>(ch))) {
        pending_lead_ = int(ch);  // the trail byte follows
      } else if (ch >= 0x20 && ch != 0x7F && ch <= 0x80) {  // 0x80 is a one-byte character
        if ((style() & ES_NUMBER) && (ch < '0' || ch > '9')) return 0;
        char c = char(ch);
        // The cast to unsigned char matters for 0x80, which may be negative as a char, and toupper
        // is undefined for such values.
        if (style() & ES_UPPERCASE) c = char(toupper(static_cast<unsigned char>(c)));
        if (style() & ES_LOWERCASE) c = char(tolower(static_cast<unsigned char>(c)));
        Replace(std::string_view(&c, 1), true);
      }
      return 0;
    }
    case WM_IME_STARTCOMPOSITION:
      return 0;  // the control shows the composition itself
    case WM_IME_COMPOSITION:
      // These fields show no composition: one cannot be edited, the other must not reveal what is
      // typed.
      if (ReadOnly() || (style() & ES_PASSWORD)) return 0;
      TakeComposition(lparam);
      return 0;
    case WM_IME_ENDCOMPOSITION:
      // Passing 0 means no composition string, so leftovers of a cancelled composition are
      // cleared.
      if (!composition_.empty()) TakeComposition(0);
      return 0;
    case WM_GETDLGCODE: {
      LRESULT code = DLGC_HASSETSEL | DLGC_WANTCHARS | DLGC_WANTARROWS;
      auto* msg = reinterpret_cast<const MSG*>(lparam);
      // Only a multi-line edit with ES_WANTRETURN claims the Return key; otherwise the dialog may
      // use it for its default button.
      if (Multi() && (style() & ES_WANTRETURN) && msg && msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN) {
        code |= DLGC_WANTALLKEYS;
      }
      return code;
    }
    case EM_GETSEL: {
      size_t a = std::min(start_, end_), b = std::max(start_, end_);
      if (wparam) *reinterpret_cast<DWORD*>(wparam) = DWORD(a);
      if (lparam) *reinterpret_cast<DWORD*>(lparam) = DWORD(b);
      // The packed answer has 16 bits for each end and stops at 65535; the DWORDs written through
      // the pointers are not capped that way.
      return MAKELONG(WORD(std::min<size_t>(a, 0xFFFF)), WORD(std::min<size_t>(b, 0xFFFF)));
    }
    case EM_SETSEL: {
      // A negative position means the end of the text, so 0 and -1 select everything.
      auto clamp = [this](WPARAM v) { return intptr_t(v) < 0 ? text_.size() : std::min(size_t(v), text_.size()); };
      if (intptr_t(wparam) == -1) {
        Select(end_, end_);  // -1: no selection
      } else {
        Select(clamp(wparam), clamp(WPARAM(lparam)));
      }
      return 0;
    }
    case EM_REPLACESEL:
      // Unlike typing and WM_CLEAR, this message also changes a read-only edit.
      Replace(lparam ? reinterpret_cast<const char*>(lparam) : "", true);
      return 0;
    case WM_CLEAR:
      // Deletes the selection; a read-only edit keeps its text.
      if (!ReadOnly()) Replace("", true);
      return 0;
    case EM_LIMITTEXT:
      // Zero asks for the largest limit, not for an empty field.
      limit_ = wparam ? size_t(wparam) : size_t(0x7FFFFFFE);
      if (text_.size() > limit_) {
        text_ = Limited(text_);
        // Brings anchor and caret back inside the shortened text. The cut sends no notification
        // and leaves modified_ alone.
        Select(start_, end_);
      }
      return 0;
    case EM_GETLIMITTEXT:
      return LRESULT(limit_);
    case EM_SETREADONLY:
      // The style bit is the only record of read-only mode; ReadOnly reads it afresh each time.
      SetWindowLong(window(), GWL_STYLE, LONG(wparam ? (style() | ES_READONLY) : (style() & ~ES_READONLY)));
      Redraw();
      return TRUE;
    case EM_GETMODIFY:
      return modified_;
    case EM_SETMODIFY:
      modified_ = wparam != 0;
      return 0;
    case EM_GETLINECOUNT:
      return LRESULT(Lines().size());
    case EM_LINEINDEX: {
      std::vector<Line> lines = Lines();
      // A negative row means the caret's; a row beyond the last answers -1.
      size_t row = intptr_t(wparam) < 0 ? LineOf(end_) : size_t(wparam);
      return row < lines.size() ? LRESULT(lines[row].start) : -1;
    }
    case EM_LINELENGTH: {
      std::vector<Line> lines = Lines();
      // The parameter is a character offset, not a row number.
      return LRESULT(lines[LineOf(intptr_t(wparam) < 0 ? end_ : size_t(wparam))].length);
    }
    case EM_LINEFROMCHAR:
      return LRESULT(LineOf(intptr_t(wparam) < 0 ? end_ : size_t(wparam)));
    case EM_GETLINE: {
      std::vector<Line> lines = Lines();
      auto* buffer = reinterpret_cast<char*>(lparam);
      if (size_t(wparam) >= lines.size() || !buffer) return 0;
      WORD room = *reinterpret_cast<WORD*>(buffer);  // the buffer's first word holds its size
      // The size had to be read before this copy overwrites it. No terminator is added, so the
      // caller must rely on the returned length.
      size_t n = std::min<size_t>(room, lines[wparam].length);
      text_.copy(buffer, n, lines[wparam].start);
      return LRESULT(n);
    }
    case EM_GETFIRSTVISIBLELINE:
      return first_line_;
    case WM_VSCROLL: {
      if (!Multi()) return 0;
      const int before = first_line_;
      first_line_ = ApplyScrollCode(LOWORD(wparam), HIWORD(wparam), Range());
      if (first_line_ != before) Redraw();
      return 0;
    }
    case EM_LINESCROLL: {
      int count = int(Lines().size());
      // Moves by lparam rows, and even the last row may come to the top: of 10 rows, 7 plus 5
      // stops at 9.
      first_line_ = std::clamp(first_line_ + int(lparam), 0, std::max(0, count - 1));
      Redraw();
      return TRUE;
    }
    case EM_SCROLLCARET: {
      int row = int(LineOf(end_));
      RECT area = TextArea();
      int visible = std::max(1, (area.bottom - area.top) / LineHeight());
      // Scrolls no further than needed. With 3 visible rows from row 0, a caret in row 5 makes row
      // 3 the first, so 3 to 5 show.
      if (row < first_line_) first_line_ = row;
      if (row >= first_line_ + visible) first_line_ = row - visible + 1;
      Redraw();
      return TRUE;
    }
    default:
      return ControlState::Handle(message, wparam, lparam);
  }
}

}  // namespace

// May be called again: RegisterControl returns early when it finds the class already registered.
void RegisterEdit() { RegisterControl<EditState>(WC_EDIT); }

}  // namespace afx::controls
