// The rich-text control: one character per element, each with an index into
// a table of formats; pictures are elements of their own. Layout wraps at
// the width and breaks at line ends; painting draws runs of one format.
#include "platform/afx/rich_edit.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/afx/controls/classes.h"
#include "platform/afx/controls/control_base.h"
#include "platform/afx/controls/scroll_bar.h"
#include "platform/core/gbk.h"

namespace afx::controls {

namespace {

constexpr char32_t kPicture = 0xFFFC;  // the object replacement character
constexpr int kMargin = 2;

struct Format {
  DWORD effects = 0;
  LONG height = 180;  // twips
  COLORREF color = 0;
  std::string face = "宋体";
  bool operator==(const Format& o) const {
    return effects == o.effects && height == o.height && color == o.color && face == o.face;
  }
};

struct Picture {
  std::shared_ptr<void> bitmap;  // deleted with the last element that shows it
  int width = 0;
  int height = 0;
};

struct Element {
  char32_t ch;
  size_t format;
  size_t picture;  // for kPicture: index into pictures_
};

struct Line {
  size_t start;
  size_t end;  // one past the last element shown (line breaks excluded)
  size_t next;  // where the following line starts
  int height;
  int ascent;
};

std::string Utf32ToGbk(std::u32string_view text) {
  std::string utf8;
  for (char32_t c : text) {
    if (c < 0x80) {
      utf8.push_back(char(c));
    } else if (c < 0x800) {
      utf8.push_back(char(0xC0 | (c >> 6)));
      utf8.push_back(char(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
      utf8.push_back(char(0xE0 | (c >> 12)));
      utf8.push_back(char(0x80 | ((c >> 6) & 0x3F)));
      utf8.push_back(char(0x80 | (c & 0x3F)));
    } else {
      utf8.push_back(char(0xF0 | (c >> 18)));
      utf8.push_back(char(0x80 | ((c >> 12) & 0x3F)));
      utf8.push_back(char(0x80 | ((c >> 6) & 0x3F)));
      utf8.push_back(char(0x80 | (c & 0x3F)));
    }
  }
  return Utf8ToGbk(utf8);
}

class RichState final : public ControlState {
 public:
  explicit RichState(HWND window) : ControlState(window) { formats_.push_back(Format{}); }
  ~RichState() override;
  LRESULT Handle(UINT message, WPARAM wparam, LPARAM lparam) override;

 private:
  size_t FormatIndex(const Format& f);
  HFONT FontOf(size_t format);
  void Replace(const std::u32string& text, size_t format);
  void ApplyFormat(size_t from, size_t to, const CHARFORMAT& cf);
  // While automatic link detection is on: web addresses around [from, to)
  // take the link effect, whatever format was set on them.
  void DetectUrls(size_t from, size_t to);
  size_t UrlLengthAt(size_t at, size_t end) const;
  void ReadFormat(const Format& f, CHARFORMAT& cf) const;
  int Advance(HDC dc, const Element& e, int* height, int* ascent);
  std::vector<Line> Layout();
  // With WS_VSCROLL the bar takes the right edge; the text the rest.
  RECT BarRect() const { return (style() & WS_VSCROLL) ? VScrollBar::Place(Client()) : RECT{}; }
  RECT TextClient() const {
    RECT r = Client();
    if (style() & WS_VSCROLL) r.right = BarRect().left;
    return r;
  }
  // Lines in all, those of the last screenful, the first shown.
  ScrollRange Range(const std::vector<Line>& lines) const;
  void Paint(HDC dc) override;
  long HitTest(POINT p);
  bool PositionOf(size_t index, POINT* out);
  std::string Text(size_t from, size_t to) const;

  std::vector<Element> text_;
  std::vector<Format> formats_;
  std::vector<Picture> pictures_;
  std::vector<HFONT> fonts_;  // by format index, made on first use
  size_t default_format_ = 0;
  size_t sel_start_ = 0, sel_end_ = 0;
  bool hide_selection_ = false;
  DWORD event_mask_ = 0;
  int first_line_ = 0;
  VScrollBar scroll_;
  COLORREF back_ = GetSysColor(COLOR_WINDOW);
  bool auto_url_ = false;
};

RichState::~RichState() {
  for (HFONT font : fonts_) {
    if (font) DeleteObject(font);
  }
}

size_t RichState::FormatIndex(const Format& f) {
  for (size_t i = 0; i < formats_.size(); ++i) {
    if (formats_[i] == f) return i;
  }
  formats_.push_back(f);
  return formats_.size() - 1;
}

HFONT RichState::FontOf(size_t format) {
  if (fonts_.size() < formats_.size()) fonts_.resize(formats_.size(), nullptr);
  if (!fonts_[format]) {
    const Format& f = formats_[format];
    LOGFONT log{};
    log.lfHeight = -MulDiv(int(f.height), 96, 1440);
    log.lfWeight = (f.effects & CFE_BOLD) ? FW_BOLD : FW_NORMAL;
    log.lfItalic = (f.effects & CFE_ITALIC) ? 1 : 0;
    log.lfUnderline = (f.effects & (CFE_UNDERLINE | CFE_LINK)) ? 1 : 0;
    log.lfCharSet = GB2312_CHARSET;
    std::strncpy(log.lfFaceName, f.face.c_str(), LF_FACESIZE - 1);
    fonts_[format] = CreateFontIndirect(&log);
  }
  return fonts_[format];
}

void RichState::Replace(const std::u32string& text, size_t format) {
  size_t a = std::min(sel_start_, sel_end_), b = std::max(sel_start_, sel_end_);
  a = std::min(a, text_.size());
  b = std::min(b, text_.size());
  std::vector<Element> inserted;
  for (char32_t c : text) inserted.push_back(Element{c, format, 0});
  text_.erase(text_.begin() + std::ptrdiff_t(a), text_.begin() + std::ptrdiff_t(b));
  text_.insert(text_.begin() + std::ptrdiff_t(a), inserted.begin(), inserted.end());
  sel_start_ = sel_end_ = a + inserted.size();
  DetectUrls(a, sel_end_);
  Redraw();
  if (event_mask_ & ENM_CHANGE) Notify(EN_CHANGE);
}

void RichState::ReadFormat(const Format& f, CHARFORMAT& cf) const {
  cf.dwMask = CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_LINK | CFM_SIZE | CFM_COLOR | CFM_FACE | CFM_CHARSET;
  cf.dwEffects = f.effects;
  cf.yHeight = f.height;
  cf.crTextColor = f.color;
  cf.bCharSet = GB2312_CHARSET;
  std::memset(cf.szFaceName, 0, sizeof cf.szFaceName);
  std::strncpy(cf.szFaceName, f.face.c_str(), LF_FACESIZE - 1);
}

void RichState::ApplyFormat(size_t from, size_t to, const CHARFORMAT& cf) {
  auto change = [&](const Format& old) {
    Format f = old;
    DWORD effect_bits = cf.dwMask & (CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT | CFM_LINK);
    f.effects = (f.effects & ~effect_bits) | (cf.dwEffects & effect_bits);
    if (cf.dwMask & CFM_COLOR) {
      f.color = (cf.dwEffects & CFE_AUTOCOLOR) ? GetSysColor(COLOR_WINDOWTEXT) : cf.crTextColor;
    }
    if (cf.dwMask & CFM_SIZE) f.height = std::clamp<LONG>(cf.yHeight, 20, 32000);
    if (cf.dwMask & CFM_FACE) f.face.assign(cf.szFaceName, strnlen(cf.szFaceName, LF_FACESIZE - 1));
    return FormatIndex(f);
  };
  for (size_t i = from; i < to && i < text_.size(); ++i) text_[i].format = change(formats_[text_[i].format]);
  DetectUrls(from, to);
  Redraw();
}

namespace {

// What ends a detected address: blanks, controls, quotes and angle
// brackets, pictures and text that is not ASCII.
bool EndsUrl(char32_t c) {
  return c <= U' ' || c >= 0x7F || c == U'<' || c == U'>' || c == U'"' || c == U'\'' || c == kPicture;
}

constexpr std::u32string_view kUrlStarts[] = {U"http://", U"https://", U"ftp://", U"file://", U"mailto:", U"www."};

}  // namespace

size_t RichState::UrlLengthAt(size_t at, size_t end) const {
  if (at > 0 && !EndsUrl(text_[at - 1].ch)) return 0;  // only where a word starts
  for (std::u32string_view start : kUrlStarts) {
    if (end - at <= start.size()) continue;
    bool same = true;
    for (size_t k = 0; k < start.size() && same; ++k) {
      char32_t c = text_[at + k].ch;
      if (c >= U'A' && c <= U'Z') c += U'a' - U'A';
      same = c == start[k];
    }
    if (!same) continue;
    size_t length = start.size();
    while (at + length < end && !EndsUrl(text_[at + length].ch)) ++length;
    // Closing punctuation belongs to the sentence, not the address.
    while (length > start.size() && std::u32string_view(U".,;:!?)").find(text_[at + length - 1].ch) != std::u32string_view::npos)
      --length;
    return length > start.size() ? length : 0;
  }
  return 0;
}

void RichState::DetectUrls(size_t from, size_t to) {
  if (!auto_url_) return;
  to = std::min(to, text_.size());
  while (from > 0 && !EndsUrl(text_[from - 1].ch)) --from;
  while (to < text_.size() && !EndsUrl(text_[to].ch)) ++to;
  for (size_t i = from; i < to;) {
    const size_t length = UrlLengthAt(i, to);
    if (!length) {
      ++i;
      continue;
    }
    for (size_t k = i; k < i + length; ++k) {
      Format linked = formats_[text_[k].format];
      linked.effects |= CFE_LINK;
      text_[k].format = FormatIndex(linked);
    }
    i += length;
  }
}

int RichState::Advance(HDC dc, const Element& e, int* height, int* ascent) {
  if (e.ch == kPicture) {
    const Picture& p = pictures_[e.picture];
    *height = p.height;
    *ascent = p.height;
    return p.width;
  }
  SelectObject(dc, FontOf(e.format));
  TEXTMETRIC m;
  GetTextMetrics(dc, &m);
  *height = m.tmHeight;
  *ascent = m.tmAscent;
  wchar_t w = wchar_t(e.ch);
  SIZE s{};
  GetTextExtentPoint32W(dc, &w, 1, &s);
  return s.cx;
}

std::vector<Line> RichState::Layout() {
  std::vector<Line> lines;
  RECT area = TextClient();
  int width = std::max(1, int(area.right - area.left) - 2 * kMargin);
  HDC dc = GetDC(window());
  HGDIOBJ old = SelectObject(dc, font());
  size_t i = 0;
  do {
    Line line{i, i, i, 0, 0};
    int x = 0;
    int default_height = 0, default_ascent = 0;
    Advance(dc, Element{U' ', default_format_, 0}, &default_height, &default_ascent);
    line.height = default_height;
    line.ascent = default_ascent;
    size_t j = i;
    for (; j < text_.size(); ++j) {
      char32_t c = text_[j].ch;
      if (c == U'\r' || c == U'\n') break;
      int h = 0, a = 0;
      int w = Advance(dc, text_[j], &h, &a);
      if (x + w > width && j > i) break;
      x += w;
      line.height = std::max(line.height, h - a + line.ascent);
      if (a > line.ascent) {
        line.height += a - line.ascent;
        line.ascent = a;
      }
    }
    line.end = j;
    if (j < text_.size() && (text_[j].ch == U'\r' || text_[j].ch == U'\n')) {
      // "\r\n", "\r" and "\n" each end a line.
      ++j;
      if (text_[j - 1].ch == U'\r' && j < text_.size() && text_[j].ch == U'\n') ++j;
    }
    line.next = j;
    lines.push_back(line);
    i = j;
  } while (i < text_.size());
  if (!text_.empty() && (text_.back().ch == U'\n' || text_.back().ch == U'\r')) {
    Line empty{text_.size(), text_.size(), text_.size(), lines.back().height, lines.back().ascent};
    lines.push_back(empty);
  }
  SelectObject(dc, old);
  ReleaseDC(window(), dc);
  return lines;
}

ScrollRange RichState::Range(const std::vector<Line>& lines) const {
  const int count = int(lines.size());
  // How many lines fit from the bottom up: the last screenful.
  int room = int(Client().bottom) - 2 * kMargin, fit = 0;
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
  std::vector<Line> lines = Layout();
  SetBkMode(dc, TRANSPARENT);
  size_t a = std::min(sel_start_, sel_end_), b = std::max(sel_start_, sel_end_);
  int y = kMargin;
  for (size_t n = size_t(std::max(0, first_line_)); n < lines.size() && y < r.bottom; ++n) {
    const Line& line = lines[n];
    int x = kMargin;
    for (size_t i = line.start; i < line.end; ++i) {
      const Element& e = text_[i];
      int h = 0, asc = 0;
      int w = Advance(dc, e, &h, &asc);
      bool selected = !hide_selection_ && i >= a && i < b;
      if (selected) {
        RECT mark{x, y, x + w, y + line.height};
        FillRect(dc, &mark, GetSysColorBrush(COLOR_HIGHLIGHT));
      }
      if (e.ch == kPicture) {
        const Picture& p = pictures_[e.picture];
        HDC memory = CreateCompatibleDC(dc);
        HGDIOBJ old = SelectObject(memory, p.bitmap.get());
        BitBlt(dc, x, y + line.ascent - p.height, p.width, p.height, memory, 0, 0, SRCCOPY);
        SelectObject(memory, old);
        DeleteDC(memory);
      } else {
        const Format& f = formats_[e.format];
        SetTextColor(dc, selected ? GetSysColor(COLOR_HIGHLIGHTTEXT) : f.color);
        SelectObject(dc, FontOf(e.format));
        wchar_t ch = wchar_t(e.ch);
        TextOutW(dc, x, y + line.ascent - asc, &ch, 1);
      }
      x += w;
    }
    y += line.height;
  }
  if (style() & WS_VSCROLL) VScrollBar::Draw(dc, BarRect(), Range(lines));
}

long RichState::HitTest(POINT p) {
  std::vector<Line> lines = Layout();
  HDC dc = GetDC(window());
  HGDIOBJ old = SelectObject(dc, font());
  long found = -1;
  int y = kMargin;
  for (size_t n = size_t(std::max(0, first_line_)); n < lines.size() && found < 0; ++n) {
    const Line& line = lines[n];
    if (p.y >= y && p.y < y + line.height) {
      int x = kMargin;
      for (size_t i = line.start; i < line.end; ++i) {
        int h = 0, a = 0;
        int w = Advance(dc, text_[i], &h, &a);
        if (p.x >= x && p.x < x + w) found = long(i);
        x += w;
      }
      break;
    }
    y += line.height;
  }
  SelectObject(dc, old);
  ReleaseDC(window(), dc);
  return found;
}

bool RichState::PositionOf(size_t index, POINT* out) {
  std::vector<Line> lines = Layout();
  HDC dc = GetDC(window());
  HGDIOBJ old = SelectObject(dc, font());
  bool found = false;
  int y = kMargin;
  for (size_t n = size_t(std::max(0, first_line_)); n < lines.size() && !found; ++n) {
    const Line& line = lines[n];
    if (index >= line.start && index < std::max(line.end, line.start + 1)) {
      int x = kMargin;
      for (size_t i = line.start; i < index; ++i) {
        int h = 0, a = 0;
        x += Advance(dc, text_[i], &h, &a);
      }
      *out = POINT{x, y};
      found = true;
    }
    y += line.height;
  }
  SelectObject(dc, old);
  ReleaseDC(window(), dc);
  return found;
}

std::string RichState::Text(size_t from, size_t to) const {
  std::u32string plain;
  for (size_t i = from; i < to && i < text_.size(); ++i) plain.push_back(text_[i].ch == kPicture ? U' ' : text_[i].ch);
  return Utf32ToGbk(plain);
}

LRESULT RichState::Handle(UINT message, WPARAM wparam, LPARAM lparam) {
  if (scroll_.Takes(message, lparam, BarRect())) {
    LRESULT result = 0;
    if (scroll_.Handle(window(), message, wparam, lparam, BarRect(), Range(Layout()), &result)) return result;
  }
  switch (message) {
    case WM_NCCREATE: {
      auto* cs = reinterpret_cast<const CREATESTRUCT*>(lparam);
      if (cs && cs->lpszName) Replace(GbkToUtf32(cs->lpszName), default_format_);
      return ControlState::Handle(message, wparam, lparam);
    }
    case WM_SETTEXT:
      sel_start_ = 0;
      sel_end_ = text_.size();
      Replace(GbkToUtf32(lparam ? reinterpret_cast<const char*>(lparam) : ""), default_format_);
      sel_start_ = sel_end_ = 0;
      first_line_ = 0;
      return TRUE;
    case WM_GETTEXT:
      return CopyText(Text(0, text_.size()), reinterpret_cast<char*>(lparam), size_t(wparam));
    case WM_GETTEXTLENGTH:
      return LRESULT(Text(0, text_.size()).size());
    case EM_GETTEXTLENGTHEX: {
      auto* ask = reinterpret_cast<const GETTEXTLENGTHEX*>(wparam);
      if (ask && (ask->flags & GTL_NUMCHARS)) return LRESULT(text_.size());
      return LRESULT(Text(0, text_.size()).size());
    }
    case EM_GETTEXTRANGE: {
      auto* range = reinterpret_cast<TEXTRANGE*>(lparam);
      if (!range || !range->lpstrText) return 0;
      size_t from = size_t(std::max<LONG>(0, range->chrg.cpMin));
      size_t to = range->chrg.cpMax < 0 ? text_.size() : size_t(range->chrg.cpMax);
      std::string s = Text(from, to);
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
      auto clamp = [this](LONG v) { return v < 0 ? text_.size() : std::min(size_t(v), text_.size()); };
      if (from == -1) {
        sel_start_ = sel_end_;
      } else {
        sel_start_ = clamp(from);
        sel_end_ = clamp(to);
      }
      Redraw();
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
      return MAKELONG(WORD(std::min<size_t>(a, 0xFFFF)), WORD(std::min<size_t>(b, 0xFFFF)));
    }
    case EM_REPLACESEL: {
      // The new text takes the format of the character before it (the
      // default format at the start).
      size_t at = std::min(sel_start_, sel_end_);
      size_t format = at > 0 && at <= text_.size() ? text_[at - 1].format : default_format_;
      if (at == 0 && !text_.empty()) format = text_[0].format;
      Replace(GbkToUtf32(lparam ? reinterpret_cast<const char*>(lparam) : ""), format);
      return 0;
    }
    case EM_INSERTPICTURE: {
      auto bitmap = reinterpret_cast<HBITMAP>(wparam);
      BITMAP info{};
      if (!bitmap || !GetObject(bitmap, sizeof info, &info) || info.bmWidth <= 0) return FALSE;
      // A copy of its own, so the caller keeps its bitmap.
      HBITMAP copy = CreateCompatibleBitmap(nullptr, info.bmWidth, info.bmHeight);
      HDC source = CreateCompatibleDC(nullptr), target = CreateCompatibleDC(nullptr);
      HGDIOBJ old_source = SelectObject(source, bitmap), old_target = SelectObject(target, copy);
      BitBlt(target, 0, 0, info.bmWidth, info.bmHeight, source, 0, 0, SRCCOPY);
      SelectObject(source, old_source);
      SelectObject(target, old_target);
      DeleteDC(source);
      DeleteDC(target);
      Picture picture{std::shared_ptr<void>(copy, [](void* b) { DeleteObject(b); }), int(info.bmWidth), int(info.bmHeight)};
      pictures_.push_back(picture);
      size_t at = std::min(sel_start_, sel_end_);
      Replace(std::u32string(1, kPicture), at > 0 ? text_[at - 1].format : default_format_);
      text_[sel_end_ - 1].picture = pictures_.size() - 1;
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
        Format f = formats_[default_format_];
        text_.push_back(Element{U' ', default_format_, 0});  // a carrier to reuse ApplyFormat
        ApplyFormat(text_.size() - 1, text_.size(), *cf);
        default_format_ = text_.back().format;
        text_.pop_back();
        (void)f;
      }
      return TRUE;
    }
    case EM_GETCHARFORMAT: {
      auto* cf = reinterpret_cast<CHARFORMAT*>(lparam);
      if (!cf) return 0;
      size_t a = std::min(sel_start_, sel_end_);
      size_t format = (wparam & SCF_SELECTION) && a < text_.size() ? text_[a].format : default_format_;
      ReadFormat(formats_[format], *cf);
      return LRESULT(cf->dwMask);
    }
    case EM_HIDESELECTION:
      hide_selection_ = wparam != 0;
      Redraw();
      return 0;
    case EM_SETREADONLY:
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
      return LRESULT(Layout().size());
    case EM_POSFROMCHAR: {
      auto* out = reinterpret_cast<POINT*>(wparam);
      if (!out || lparam < 0 || size_t(lparam) >= text_.size()) return 0;
      return PositionOf(size_t(lparam), out) ? 1 : 0;
    }
    case EM_GETFIRSTVISIBLELINE:
      return first_line_;
    case EM_LINESCROLL: {
      int count = int(Layout().size());
      first_line_ = std::clamp(first_line_ + int(lparam), 0, std::max(0, count - 1));
      Redraw();
      return TRUE;
    }
    case WM_VSCROLL: {
      const int before = first_line_;
      first_line_ = ApplyScrollCode(LOWORD(wparam), HIWORD(wparam), Range(Layout()));
      if (first_line_ != before) Redraw();
      return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP: {
      if (message == WM_LBUTTONDOWN) SetFocus(window());
      POINT p{SHORT(LOWORD(uintptr_t(lparam))), SHORT(HIWORD(uintptr_t(lparam)))};
      long at = HitTest(p);
      if (at < 0 || !(event_mask_ & ENM_LINK)) return 0;
      if (!(formats_[text_[size_t(at)].format].effects & CFE_LINK)) return 0;
      size_t from = size_t(at), to = size_t(at) + 1;
      auto is_link = [this](size_t i) { return (formats_[text_[i].format].effects & CFE_LINK) != 0; };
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
        if (sel_start_ == sel_end_ && sel_start_ > 0) --sel_start_;
        Replace(U"", default_format_);
      } else if (c >= 0x20 || c == U'\r') {
        size_t at = std::min(sel_start_, sel_end_);
        Replace(std::u32string(1, c), at > 0 ? text_[at - 1].format : default_format_);
      }
      return 0;
    }
    case WM_GETDLGCODE:
      return DLGC_WANTCHARS | DLGC_WANTARROWS | DLGC_HASSETSEL;
    default:
      return ControlState::Handle(message, wparam, lparam);
  }
}

}  // namespace

void RegisterRichEdit() { RegisterControl<RichState>(RICHEDIT_CLASS); }

}  // namespace afx::controls
