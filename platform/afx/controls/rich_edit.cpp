// The rich-text control's window: the messages that edit, format, scroll
// and hit-test its text (rich_text.h), and its painting, which draws only
// the lines in view.
#include "platform/afx/rich_edit.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/afx/controls/classes.h"
#include "platform/afx/controls/control_base.h"
#include "platform/afx/controls/rich_text.h"
#include "platform/afx/controls/scroll_bar.h"
#include "platform/afx/controls/shared_pictures.h"
#include "platform/core/gbk.h"

namespace afx::controls {

namespace {

// Blank pixels around the text. Paint, HitTest and PositionOf start from this same offset, and
// Lines takes it off both sides of the width, so what is drawn and what is hit agree.
constexpr int kMargin = 2;

// Positions here are element indexes into text_, where a picture or a line break counts as one
// element, not byte offsets into the GBK text that callers send and receive. Code that needs lines
// goes through Lines(), which lays the text out first if an edit or a resize made it stale.
class RichState final : public ControlState {
 public:
  explicit RichState(HWND window) : ControlState(window) {}
  LRESULT Handle(UINT message, WPARAM wparam, LPARAM lparam) override;

 private:
  // Puts `text` in place of the selection and leaves a caret just after it. Typing, pasting,
  // clearing and setting the whole text come through here, so link detection, redrawing and
  // EN_CHANGE happen in one place.
  void Replace(const std::u32string& text, size_t format);
  // What `cf` makes of `old`.
  RichFormat Changed(const RichFormat& old, const CHARFORMAT& cf) const;
  void ApplyFormat(size_t from, size_t to, const CHARFORMAT& cf);
  // While automatic link detection is on: web addresses around [from, to)
  // take the link effect, whatever format was set on them.
  void DetectUrls(size_t from, size_t to);
  // Number of elements in the address that starts exactly at `at`, or 0 if none does; `end` is
  // never read.
  size_t UrlLengthAt(size_t at, size_t end) const;
  void ReadFormat(const RichFormat& f, CHARFORMAT& cf) const;
  // The lines at the present width, laid out where an edit left them stale.
  const std::vector<RichLine>& Lines();
  void DropOldest(size_t keep, size_t keep_bytes);
  // With WS_VSCROLL the bar takes the right edge; the text the rest.
  RECT BarRect() const { return (style() & WS_VSCROLL) ? VScrollBar::Place(Client()) : RECT{}; }
  RECT TextClient() const {
    RECT r = Client();
    if (style() & WS_VSCROLL) r.right = BarRect().left;
    return r;
  }
  // Lines in all, those of the last screenful, the first shown.
  ScrollRange Range(const std::vector<RichLine>& lines) const;
  void Paint(HDC dc) override;
  // Index of the element under `p`, or -1 when the point is in the margin, right of a line's last
  // element, or below the text.
  long HitTest(POINT p);
  // Top left corner, in client pixels, of element `index`. False when it lies above the first
  // shown line; a position below the window's bottom is still reported.
  bool PositionOf(size_t index, POINT* out);

  RichText text_;
  SharedPictures pictures_;
  // The end set first and the end set last. They may be in either order, so readers take the
  // smaller and the larger; equal values mean a caret with nothing selected.
  size_t sel_start_ = 0, sel_end_ = 0;
  bool hide_selection_ = false;
  DWORD event_mask_ = 0;
  // Index into Lines() of the line drawn at the top; scrolling goes by whole lines, not pixels.
  int first_line_ = 0;
  VScrollBar scroll_;
  COLORREF back_ = GetSysColor(COLOR_WINDOW);
  bool auto_url_ = false;
};

void RichState::Replace(const std::u32string& text, size_t format) {
  size_t a = std::min(sel_start_, sel_end_), b = std::max(sel_start_, sel_end_);
  if (a == b && text.empty()) return;  // the chat's "<>" runs: nothing changes
  // Both ends move to the position after the new text. With 5 and 2 selected and "abcd" put in, a
  // is 2, b is 5 and the caret lands on 6.
  sel_start_ = sel_end_ = text_.Replace(a, b, text, format);
  DetectUrls(std::min(a, text_.size()), sel_end_);
  Redraw();
  if (event_mask_ & ENM_CHANGE) Notify(EN_CHANGE);
}

void RichState::ReadFormat(const RichFormat& f, CHARFORMAT& cf) const {
  cf.dwMask = CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_LINK | CFM_SIZE | CFM_COLOR | CFM_FACE | CFM_CHARSET;
  cf.dwEffects = f.effects;
  cf.yHeight = f.height;
  cf.crTextColor = f.color;
  cf.bCharSet = GB2312_CHARSET;
  // Zeroing the array first and copying at most LF_FACESIZE - 1 bytes keeps the name terminated
  // even when it is too long.
  std::memset(cf.szFaceName, 0, sizeof cf.szFaceName);
  std::strncpy(cf.szFaceName, f.face.c_str(), LF_FACESIZE - 1);
}

RichFormat RichState::Changed(const RichFormat& old, const CHARFORMAT& cf) const {
  RichFormat f = old;
  DWORD effect_bits = cf.dwMask & (CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT | CFM_LINK);
  // Only the effects named in the mask change. With CFM_BOLD in the mask and no CFE_BOLD in the
  // effects, bold is cleared while italic and the rest stay as they were.
  f.effects = (f.effects & ~effect_bits) | (cf.dwEffects & effect_bits);
  if (cf.dwMask & CFM_COLOR) {
    // The automatic colour is resolved now and stored as a plain colour, so text set this way does
    // not follow a later change of the system colours.
    f.color = (cf.dwEffects & CFE_AUTOCOLOR) ? GetSysColor(COLOR_WINDOWTEXT) : cf.crTextColor;
  }
  // Twips, twenty to a point: the limits are 1 and 1600 points, which keeps a zero or negative
  // height from reaching the font.
  if (cf.dwMask & CFM_SIZE) f.height = std::clamp<LONG>(cf.yHeight, 20, 32000);
  // strnlen stops inside the array, so a name that fills it without a terminator is cut rather
  // than read past.
  if (cf.dwMask & CFM_FACE) f.face.assign(cf.szFaceName, strnlen(cf.szFaceName, LF_FACESIZE - 1));
  return f;
}

void RichState::ApplyFormat(size_t from, size_t to, const CHARFORMAT& cf) {
  if (from >= std::min(to, text_.size())) return;
  // Runs of one format change alike: one look-up a run.
  size_t old_format = SIZE_MAX, new_format = 0;
  for (size_t i = from; i < to && i < text_.size(); ++i) {
    if (text_.at(i).format != old_format) {
      old_format = text_.at(i).format;
      new_format = text_.FormatIndex(Changed(text_.FormatAt(old_format), cf));
    }
    text_.SetFormat(i, new_format);
  }
  // Has to follow the loop, since `cf` may just have cleared CFE_LINK on an address.
  DetectUrls(from, to);
  Redraw();
}

namespace {

// What ends a detected address: blanks, controls, quotes and angle
// brackets, pictures and text that is not ASCII.
bool EndsUrl(char32_t c) {
  // The limit at 0x7F takes in Chinese text, so in an address followed directly by Chinese
  // characters the link stops at the first of them.
  return c <= U' ' || c >= 0x7F || c == U'<' || c == U'>' || c == U'"' || c == U'\'' || c == kRichPicture;
}

// Kept in lower case, because UrlLengthAt folds only the text it compares and not these.
constexpr std::u32string_view kUrlStarts[] = {U"http://", U"https://", U"ftp://", U"file://", U"mailto:", U"www."};

}  // namespace

size_t RichState::UrlLengthAt(size_t at, size_t end) const {
  if (at > 0 && !EndsUrl(text_.at(at - 1).ch)) return 0;  // only where a word starts
  for (std::u32string_view start : kUrlStarts) {
    // At least one element must follow the prefix; this also keeps the comparison below inside the
    // range.
    if (end - at <= start.size()) continue;
    bool same = true;
    for (size_t k = 0; k < start.size() && same; ++k) {
      char32_t c = text_.at(at + k).ch;
      if (c >= U'A' && c <= U'Z') c += U'a' - U'A';
      same = c == start[k];
    }
    if (!same) continue;
    size_t length = start.size();
    while (at + length < end && !EndsUrl(text_.at(at + length).ch)) ++length;
    // Closing punctuation belongs to the sentence, not the address.
    while (length > start.size() && std::u32string_view(U".,;:!?)").find(text_.at(at + length - 1).ch) != std::u32string_view::npos)
      --length;
    return length > start.size() ? length : 0;
  }
  return 0;
}

void RichState::DetectUrls(size_t from, size_t to) {
  if (!auto_url_) return;
  to = std::min(to, text_.size());
  while (from > 0 && !EndsUrl(text_.at(from - 1).ch)) --from;
  while (to < text_.size() && !EndsUrl(text_.at(to).ch)) ++to;
  // Moves on by one element where no address starts and by the whole address where one does, so no
  // element is linked twice.
  for (size_t i = from; i < to;) {
    const size_t length = UrlLengthAt(i, to);
    if (!length) {
      ++i;
      continue;
    }
    for (size_t k = i; k < i + length; ++k) {
      // Works on a copy, so colour, face and size survive. FormatIndex hands back the same index
      // for an equal format, so a long address adds one table entry for each distinct format in
      // it, not one for each character.
      RichFormat linked = text_.FormatOf(k);
      linked.effects |= CFE_LINK;
      text_.SetFormat(k, text_.FormatIndex(linked));
    }
    i += length;
  }
}

// The result refers to the text's own list of lines, so use it before the next edit changes that
// list.
const std::vector<RichLine>& RichState::Lines() {
  RECT area = TextClient();
  // At least 1, so that a window narrower than its margins still gets a layout. A client area 200
  // wide with no bar gives 196.
  const int width = std::max(1, int(area.right - area.left) - 2 * kMargin);
  if (!text_.LaidOutFor(width)) {
    // Character widths can only be measured with a device context, so one is borrowed just for the
    // layout and given back at once.
    HDC dc = GetDC(window());
    text_.LayOut(dc, width);
    ReleaseDC(window(), dc);
  }
  return text_.lines();
}

void RichState::DropOldest(size_t keep, size_t keep_bytes) {
  // The text is cut at line starts, so the lines must be current before anything is dropped.
  Lines();
  const RichText::Dropped dropped = text_.DropOldest(keep, keep_bytes);
  if (!dropped.elements) return;
  // A position inside the dropped part falls to the new start. With 100 elements gone, 130 becomes
  // 30 and 60 becomes 0.
  auto shift = [&](size_t at) { return at > dropped.elements ? at - dropped.elements : 0; };
  sel_start_ = shift(sel_start_);
  sel_end_ = shift(sel_end_);
  // Moves up by as many lines as were dropped, so the same text stays at the top of the window, or
  // the new first line if the old one is gone.
  first_line_ = std::max(0, first_line_ - int(dropped.lines));
  Redraw();
}

ScrollRange RichState::Range(const std::vector<RichLine>& lines) const {
  const int count = int(lines.size());
  // How many lines fit from the bottom up: the last screenful.
  int room = int(Client().bottom) - 2 * kMargin, fit = 0;
  // With a client height of 104 there is room for 100 pixels, so six lines of 16 fit and the
  // remaining 4 are left over. The page is at least 1 below, even when the last line alone is
  // taller than the window.
  for (int n = count - 1; n >= 0 && room >= lines[size_t(n)].height; --n, ++fit) room -= lines[size_t(n)].height;
  return ScrollRange{count, std::max(1, fit), first_line_};
}

void RichState::Paint(HDC dc) {
  RECT r = Client();
  HBRUSH back = CreateSolidBrush(back_);
  FillRect(dc, &r, back);
  DeleteObject(back);
  if (style() & WS_BORDER) {
    RECT edge = r;
    DrawEdge(dc, &edge, EDGE_SUNKEN, BF_RECT);
  }
  // Fetched before any font is selected into `dc`, because a layout ends by deleting font handles
  // that were not used lately.
  const std::vector<RichLine>& lines = Lines();
  SetBkMode(dc, TRANSPARENT);
  HGDIOBJ old_font = SelectObject(dc, font());
  size_t a = std::min(sel_start_, sel_end_), b = std::max(sel_start_, sel_end_);
  int y = kMargin;
  for (size_t n = size_t(std::max(0, first_line_)); n < lines.size() && y < r.bottom; ++n) {
    const RichLine& line = lines[n];
    int x = kMargin;
    for (size_t i = line.start; i < line.end; ++i) {
      const RichElement& e = text_.at(i);
      const int w = e.advance;
      int h = 0, asc = 0;
      text_.ExtentOf(dc, i, &h, &asc);
      bool selected = !hide_selection_ && i >= a && i < b;
      if (selected) {
        // The highlight takes the full height of the line, so a selection across small and large
        // text has an even edge.
        RECT mark{x, y, x + w, y + line.height};
        FillRect(dc, &mark, GetSysColorBrush(COLOR_HIGHLIGHT));
      }
      if (e.ch == kRichPicture) {
        const RichPicture& p = text_.PictureOf(i);
        HDC memory = CreateCompatibleDC(dc);
        HGDIOBJ old = SelectObject(memory, p.bitmap.get());
        // Pictures and characters share the line's baseline. In a line with ascent 24, a picture
        // 24 high starts at the top, and a character with ascent 13 starts 11 pixels lower.
        BitBlt(dc, x, y + line.ascent - p.height, p.width, p.height, memory, 0, 0, SRCCOPY);
        SelectObject(memory, old);
        DeleteDC(memory);
      } else {
        SetTextColor(dc, selected ? GetSysColor(COLOR_HIGHLIGHTTEXT) : text_.FormatOf(i).color);
        SelectObject(dc, text_.FontOf(e.format));
        wchar_t ch = wchar_t(e.ch);
        TextOutW(dc, x, y + line.ascent - asc, &ch, 1);
      }
      x += w;
    }
    y += line.height;
  }
  // The old font must be back in `dc` before ForgetOldFonts runs, as a font still selected into a
  // device context must not be deleted.
  SelectObject(dc, old_font);
  text_.ForgetOldFonts();
  if (style() & WS_VSCROLL) VScrollBar::Draw(dc, BarRect(), Range(lines));
}

long RichState::HitTest(POINT p) {
  const std::vector<RichLine>& lines = Lines();
  int y = kMargin;
  for (size_t n = size_t(std::max(0, first_line_)); n < lines.size(); ++n) {
    const RichLine& line = lines[n];
    // Walks the lines just as Paint does. With a margin of 2 and advances of 8, a point at x = 11
    // falls in the second element, which covers 10 to 17.
    if (p.y >= y && p.y < y + line.height) {
      int x = kMargin;
      for (size_t i = line.start; i < line.end; ++i) {
        const int w = text_.at(i).advance;
        if (p.x >= x && p.x < x + w) return long(i);
        x += w;
      }
      return -1;
    }
    y += line.height;
  }
  return -1;
}

bool RichState::PositionOf(size_t index, POINT* out) {
  const std::vector<RichLine>& lines = Lines();
  int y = kMargin;
  for (size_t n = size_t(std::max(0, first_line_)); n < lines.size(); ++n) {
    const RichLine& line = lines[n];
    // A blank line has its end equal to its start. Counting one element for it lets the line break
    // standing there be found.
    if (index >= line.start && index < std::max(line.end, line.start + 1)) {
      int x = kMargin;
      for (size_t i = line.start; i < index; ++i) x += text_.at(i).advance;
      *out = POINT{x, y};
      return true;
    }
    y += line.height;
  }
  return false;
}

LRESULT RichState::Handle(UINT message, WPARAM wparam, LPARAM lparam) {
  // The bar is part of this window's own client area, so it sees the mouse before the text does;
  // what it does not take goes on to the switch.
  if (scroll_.Takes(message, lparam, BarRect())) {
    LRESULT result = 0;
    if (scroll_.Handle(window(), message, wparam, lparam, BarRect(), Range(Lines()), &result)) return result;
  }
  switch (message) {
    case WM_NCCREATE: {
      auto* cs = reinterpret_cast<const CREATESTRUCT*>(lparam);
      if (cs && cs->lpszName) Replace(GbkToUtf32(cs->lpszName), text_.default_format());
      return ControlState::Handle(message, wparam, lparam);
    }
    case WM_SETTEXT:
      // Selecting everything first turns this into an ordinary replacement, with the same link
      // detection and EN_CHANGE as any edit.
      sel_start_ = 0;
      sel_end_ = text_.size();
      Replace(GbkToUtf32(lparam ? reinterpret_cast<const char*>(lparam) : ""), text_.default_format());
      // Frees formats and pictures that only the old text used, so it has to come after the
      // replacement.
      text_.Compact();
      sel_start_ = sel_end_ = 0;
      first_line_ = 0;
      return TRUE;
    case WM_GETTEXT:
      return CopyText(text_.Text(0, text_.size()), reinterpret_cast<char*>(lparam), size_t(wparam));
    case WM_GETTEXTLENGTH:
      // Counts GBK bytes, where a Chinese character takes two and a picture counts as one space.
      // EM_GETTEXTLENGTHEX with GTL_NUMCHARS counts elements instead: two letters and two Chinese
      // characters are 6 here and 4 there.
      return LRESULT(text_.Text(0, text_.size()).size());
    case EM_GETTEXTLENGTHEX: {
      auto* ask = reinterpret_cast<const GETTEXTLENGTHEX*>(wparam);
      if (ask && (ask->flags & GTL_NUMCHARS)) return LRESULT(text_.size());
      return LRESULT(text_.Text(0, text_.size()).size());
    }
    case EM_GETTEXTRANGE: {
      auto* range = reinterpret_cast<TEXTRANGE*>(lparam);
      if (!range || !range->lpstrText) return 0;
      size_t from = size_t(std::max<LONG>(0, range->chrg.cpMin));
      // A negative end means the end of the text. A range that is empty or reversed yields an
      // empty string, and only its terminator is written.
      size_t to = range->chrg.cpMax < 0 ? text_.size() : size_t(range->chrg.cpMax);
      std::string s = text_.Text(from, to);
      std::memcpy(range->lpstrText, s.c_str(), s.size() + 1);  // the caller sized it for the range
      return LRESULT(s.size());
    }
    case EM_SETSEL:
    case EM_EXSETSEL: {
      LONG from = LONG(intptr_t(wparam)), to = LONG(lparam);
      if (message == EM_EXSETSEL) {
        auto* range = reinterpret_cast<const CHARRANGE*>(lparam);
        if (!range) return 0;
        from = range->cpMin;
        to = range->cpMax;
      }
      // Any negative position stands for the end, so 0 and -1 select everything. A start of -1 is
      // handled apart below: it drops the selection and leaves the caret at sel_end_.
      auto clamp = [this](LONG v) { return v < 0 ? text_.size() : std::min(size_t(v), text_.size()); };
      const size_t was_start = sel_start_, was_end = sel_end_;
      if (from == -1) {
        sel_start_ = sel_end_;
      } else {
        sel_start_ = clamp(from);
        sel_end_ = clamp(to);
      }
      // A hidden selection moves unseen (the chat moves it a few times a line).
      if (!hide_selection_ && (sel_start_ != was_start || sel_end_ != was_end)) Redraw();
      return LRESULT(sel_end_);
    }
    case EM_GETSEL:
    case EM_EXGETSEL: {
      size_t a = std::min(sel_start_, sel_end_), b = std::max(sel_start_, sel_end_);
      if (message == EM_EXGETSEL) {
        if (auto* range = reinterpret_cast<CHARRANGE*>(lparam)) *range = CHARRANGE{LONG(a), LONG(b)};
        return 0;
      }
      if (wparam) *reinterpret_cast<DWORD*>(wparam) = DWORD(a);
      if (lparam) *reinterpret_cast<DWORD*>(lparam) = DWORD(b);
      // The return value has only 16 bits for each end, so larger positions read as 65535; the
      // pointers above carry the full values.
      return MAKELONG(WORD(std::min<size_t>(a, 0xFFFF)), WORD(std::min<size_t>(b, 0xFFFF)));
    }
    case EM_REPLACESEL: {
      // The new text takes the format of the character before it (the
      // default format at the start).
      size_t at = std::min(sel_start_, sel_end_);
      size_t format = at > 0 && at <= text_.size() ? text_.at(at - 1).format : text_.default_format();
      // With nothing before the caret, the first element's format is used; the default applies
      // only when the control is empty.
      if (at == 0 && text_.size()) format = text_.at(0).format;
      Replace(GbkToUtf32(lparam ? reinterpret_cast<const char*>(lparam) : ""), format);
      return 0;
    }
    case WM_CLEAR:
      // Deletes the selection; a read-only control keeps its text.
      if ((style() & ES_READONLY) || sel_start_ == sel_end_) return 0;
      Replace(U"", text_.default_format());
      text_.Compact();
      first_line_ = std::clamp(first_line_, 0, Range(Lines()).MaxPos());  // no view below the text
      return 0;
    case EM_INSERTPICTURE: {
      // A copy of its own, so the caller keeps its bitmap; shared with
      // the same picture shown before.
      RichPicture picture = pictures_.Of(reinterpret_cast<HBITMAP>(wparam));
      if (!picture.bitmap) return FALSE;
      size_t at = std::min(sel_start_, sel_end_);
      Replace(std::u32string(1, kRichPicture), at > 0 ? text_.at(at - 1).format : text_.default_format());
      // The placeholder went in as one element and the caret now stands just after it, so
      // inserting at 4 leaves the caret at 5 and the picture belongs to element 4.
      text_.SetPicture(sel_end_ - 1, std::move(picture));
      return TRUE;
    }
    case EM_SETCHARFORMAT: {
      auto* cf = reinterpret_cast<const CHARFORMAT*>(lparam);
      if (!cf) return FALSE;
      if (wparam & SCF_ALL) {
        ApplyFormat(0, text_.size(), *cf);
      } else if (wparam & SCF_SELECTION) {
        size_t a = std::min(sel_start_, sel_end_), b = std::max(sel_start_, sel_end_);
        ApplyFormat(a, b, *cf);
      } else {
        // Only text added later takes this format, since existing elements hold their own index.
        // The lines are still laid out anew, because the default font sets their least height.
        text_.SetDefaultFormat(text_.FormatIndex(Changed(text_.FormatAt(text_.default_format()), *cf)));
        Redraw();
      }
      return TRUE;
    }
    case EM_GETCHARFORMAT: {
      auto* cf = reinterpret_cast<CHARFORMAT*>(lparam);
      if (!cf) return 0;
      size_t a = std::min(sel_start_, sel_end_);
      size_t format = (wparam & SCF_SELECTION) && a < text_.size() ? text_.at(a).format : text_.default_format();
      ReadFormat(text_.FormatAt(format), *cf);
      return LRESULT(cf->dwMask);
    }
    case EM_HIDESELECTION:
      // A bare caret draws no highlight, so switching then needs no repaint.
      if (hide_selection_ != (wparam != 0) && sel_start_ != sel_end_) Redraw();
      hide_selection_ = wparam != 0;
      return 0;
    case EM_SETREADONLY:
      // The flag lives in the window style, where WM_CHAR and WM_CLEAR look for it; EM_REPLACESEL
      // does not check it, so the program can still add text.
      SetWindowLong(window(), GWL_STYLE, LONG(wparam ? (style() | ES_READONLY) : (style() & ~ES_READONLY)));
      return TRUE;
    case EM_SETEVENTMASK: {
      DWORD old = event_mask_;
      event_mask_ = DWORD(lparam);
      return LRESULT(old);
    }
    case EM_GETEVENTMASK:
      return LRESULT(event_mask_);
    case EM_AUTOURLDETECT:
      // Switching it on marks the addresses already there; switching it off
      // leaves the links it made.
      auto_url_ = wparam != 0;
      DetectUrls(0, text_.size());
      Redraw();
      return 0;
    case EM_SETBKGNDCOLOR: {
      COLORREF old = back_;
      back_ = wparam ? GetSysColor(COLOR_WINDOW) : COLORREF(lparam);
      Redraw();
      return LRESULT(old);
    }
    case EM_GETLINECOUNT:
      return LRESULT(Lines().size());
    case EM_POSFROMCHAR: {
      auto* out = reinterpret_cast<POINT*>(wparam);
      if (!out || lparam < 0 || size_t(lparam) >= text_.size()) return 0;
      return PositionOf(size_t(lparam), out) ? 1 : 0;
    }
    case EM_GETFIRSTVISIBLELINE:
      return first_line_;
    case EM_LINESCROLL: {
      int count = int(Lines().size());
      // The last line may be scrolled to the top, but not past it: with 50 lines, 45 plus 10 stops
      // at 49.
      first_line_ = std::clamp(first_line_ + int(lparam), 0, std::max(0, count - 1));
      Redraw();
      return TRUE;
    }
    case EM_DROPOLDESTLINES: {
      const size_t before = text_.size();
      // wparam is the number of elements to keep and lparam a limit in bytes, where zero or less
      // means no limit. The result is how many elements went.
      DropOldest(size_t(wparam), lparam > 0 ? size_t(lparam) : SIZE_MAX);
      return LRESULT(before - text_.size());
    }
    case EM_GETKEPTBYTES:
      Lines();  // the lines count with what they hold
      return LRESULT(text_.KeptBytes());
    case WM_VSCROLL: {
      const int before = first_line_;
      first_line_ = ApplyScrollCode(LOWORD(wparam), HIWORD(wparam), Range(Lines()));
      if (first_line_ != before) Redraw();
      return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP: {
      if (message == WM_LBUTTONDOWN) SetFocus(window());
      // Read as signed, since the coordinates are negative left of or above the client area.
      POINT p{SHORT(LOWORD(uintptr_t(lparam))), SHORT(HIWORD(uintptr_t(lparam)))};
      long at = HitTest(p);
      if (at < 0 || !(event_mask_ & ENM_LINK)) return 0;
      auto is_link = [this](size_t i) { return (text_.FormatOf(i).effects & CFE_LINK) != 0; };
      if (!is_link(size_t(at))) return 0;
      // Widens to the whole run of linked elements, even across formats. A click on 15 in a link
      // covering 10 to 24 reports 10 and 25, the end being one past the last.
      size_t from = size_t(at), to = size_t(at) + 1;
      while (from > 0 && is_link(from - 1)) --from;
      while (to < text_.size() && is_link(to)) ++to;
      ENLINK link;
      link.nmhdr.code = EN_LINK;
      link.msg = message;
      link.wParam = wparam;
      link.lParam = lparam;
      link.chrg = CHARRANGE{LONG(from), LONG(to)};
      NotifyHeader(link.nmhdr);
      return 0;
    }
    case WM_CHAR: {
      if (style() & ES_READONLY) return 0;
      char32_t c = char32_t(wparam);
      if (c == U'\b') {
        // Without a selection, backspace first selects the element before the caret, so the same
        // empty replacement removes it. At position 0 nothing is selected and Replace returns at
        // once.
        if (sel_start_ == sel_end_ && sel_start_ > 0) --sel_start_;
        Replace(U"", text_.default_format());
      } else if (c >= 0x20 || c == U'\r') {
        size_t at = std::min(sel_start_, sel_end_);
        Replace(std::u32string(1, c), at > 0 ? text_.at(at - 1).format : text_.default_format());
      }
      return 0;
    }
    case WM_GETDLGCODE:
      // Asks a dialog to pass on characters and arrow keys instead of using them to move between
      // controls.
      return DLGC_WANTCHARS | DLGC_WANTARROWS | DLGC_HASSETSEL;
    default:
      return ControlState::Handle(message, wparam, lparam);
  }
}

}  // namespace

void RegisterRichEdit() { RegisterControl<RichState>(RICHEDIT_CLASS); }

}  // namespace afx::controls
