// DrawText: lines, word wrapping, alignment in a rectangle, mnemonics and
// the end ellipsis.
#include <algorithm>
#include <cstring>
#include <cwchar>
#include <optional>

#include "platform/gdi/text.h"
#include "platform/gdi/text_render.h"

using namespace gdi;

namespace {

// The flags in underline run parallel to text, one per character, so code that cuts or extends one
// must do the same to the other. The width is measured separately and goes stale when the text
// changes.
struct Line {
  std::u32string text;
  std::vector<bool> underline;
  int width = 0;
};

// A coarse test by code point: anything from 0x2E80 up counts as wide. It only decides where Wrap
// may break a line, not how far a character advances.
bool IsWide(char32_t ch) { return ch >= 0x2E80; }

// Takes out mnemonic ampersands: "&x" underlines x, "&&" is one ampersand.
void StripPrefixes(std::u32string& text, std::vector<bool>& underline, bool hide) {
  // Text and marks are rebuilt in step, so "a&&b&c" becomes "a&bc" with only the c marked. With
  // hide set the ampersands still go, but nothing is marked.
  std::u32string out;
  std::vector<bool> marks;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == U'&' && i + 1 < text.size()) {
      ++i;
      out.push_back(text[i]);
      marks.push_back(text[i] != U'&' && !hide);
      continue;
    }
    // Only an ampersand at the very end of the text gets here; it has nothing to mark and is
    // dropped.
    if (text[i] == U'&') continue;
    out.push_back(text[i]);
    marks.push_back(false);
  }
  text = std::move(out);
  underline = std::move(marks);
}

int Width(DcObject& dc, RealizedFont& font, std::u32string_view text) { return RunWidth(dc, font, text); }

// Splits one paragraph into lines no wider than `limit`, breaking after
// spaces or between wide (CJK) characters; a word too long stays whole.
void Wrap(DcObject& dc, RealizedFont& font, const Line& para, int limit, std::vector<Line>& out) {
  // With 10 units per character and a limit of 50, "ab cdefgh" gives "ab" and then "cdefgh", which
  // is 60 wide but has no place to break.
  size_t start = 0;
  const size_t n = para.text.size();
  while (start < n) {
    int64_t w = 0;
    size_t i = start, last_break = std::string::npos;
    for (; i < n; ++i) {
      int64_t a = int64_t(font.Advance(para.text[i])) + dc.attr.char_extra;
      // The test i > start lets the first character through whatever its width, so each pass takes
      // at least one character and the loop ends.
      if (w + a > limit && i > start) break;
      w += a;
      // The break position is the index after this character, so a blank stays with the line it
      // ends until it is trimmed below.
      if (para.text[i] == U' ' || IsWide(para.text[i]) || (i + 1 < n && IsWide(para.text[i + 1]))) last_break = i + 1;
    }
    size_t end = i;
    if (i < n && last_break != std::string::npos && last_break > start) end = last_break;
    if (i < n && last_break == std::string::npos) {
      // No place to break: the word runs on to its end.
      while (end < n && para.text[end] != U' ' && !IsWide(para.text[end])) ++end;
    }
    Line line;
    line.text = para.text.substr(start, end - start);
    line.underline.assign(para.underline.begin() + long(start), para.underline.begin() + long(end));
    while (!line.text.empty() && line.text.back() == U' ') {  // trailing blanks take no room
      line.text.pop_back();
      line.underline.pop_back();
    }
    line.width = Width(dc, font, line.text);
    out.push_back(std::move(line));
    // Blanks at the break are skipped as well, so a continuation line does not begin with them.
    start = end;
    while (start < n && para.text[start] == U' ') ++start;
  }
  // An empty paragraph can arrive here when the rectangle has a negative width; it must still
  // yield a line to keep its height.
  if (n == 0) out.push_back(para);
}

// Takes characters off the end until the rest and the dots fit together. At 10 units per character
// and a limit of 50, "abcdefgh" becomes "ab...". When the dots alone are too wide, they remain as
// the whole line.
void AddEllipsis(DcObject& dc, RealizedFont& font, Line& line, int limit) {
  if (line.width <= limit) return;
  static const std::u32string kDots = U"...";
  int dots = Width(dc, font, kDots);
  while (!line.text.empty() && int64_t(Width(dc, font, line.text)) + dots > limit) {
    line.text.pop_back();
    line.underline.pop_back();
  }
  line.text += kDots;
  line.underline.resize(line.text.size(), false);
  // Measured again because centring and right alignment place the line by this width.
  line.width = Width(dc, font, line.text);
}

// The text passes through fixed stages: mnemonics, tabs, paragraphs, wrapping, ellipsis. Only then
// is it measured or drawn, so DT_CALCRECT reports the size of the same lines that drawing would
// use.
int DrawChars(HDC h, std::u32string text, LPRECT rect, UINT format) {
  auto dc = LookupDc(h);
  if (!dc || !rect) return 0;
  auto font = FontOf(*dc);
  const int line_height = font->metrics().tmHeight;
  const int limit = Saturate(int64_t(rect->right) - rect->left);

  std::vector<bool> underline(text.size(), false);
  if (!(format & DT_NOPREFIX)) StripPrefixes(text, underline, (format & DT_HIDEPREFIX) != 0);
  if (format & DT_EXPANDTABS) {
    std::u32string out;
    std::vector<bool> marks;
    for (size_t i = 0; i < text.size(); ++i) {
      if (text[i] == U'\t') {
        // A tab becomes eight blanks wherever it stands, not a jump to the next column stop. The
        // marks get eight entries too, to stay aligned with the text.
        out.append(8, U' ');
        marks.insert(marks.end(), 8, false);
      } else {
        out.push_back(text[i]);
        marks.push_back(underline[i]);
      }
    }
    text = std::move(out);
    underline = std::move(marks);
  }

  // Paragraphs: the whole text on one line, or split at line breaks.
  std::vector<Line> paragraphs(1);
  for (size_t i = 0; i < text.size(); ++i) {
    char32_t ch = text[i];
    if (ch == U'\r' || ch == U'\n') {
      // In single-line mode the break characters are dropped without a blank in their place, so
      // "a\r\nb" reads "ab".
      if (format & DT_SINGLELINE) continue;
      if (ch == U'\r' && i + 1 < text.size() && text[i + 1] == U'\n') ++i;
      paragraphs.emplace_back();
      continue;
    }
    paragraphs.back().text.push_back(ch);
    paragraphs.back().underline.push_back(underline[i]);
  }
  std::vector<Line> lines;
  for (Line& p : paragraphs) {
    p.width = Width(*dc, *font, p.text);
    if ((format & DT_WORDBREAK) && !(format & DT_SINGLELINE) && p.width > limit) {
      // A limit of at least 1 is passed on, since the rectangle may be empty or reversed.
      Wrap(*dc, *font, p, std::max(limit, 1), lines);
    } else {
      lines.push_back(std::move(p));
    }
  }
  // Runs after wrapping, so a word that Wrap left too long is cut here.
  if (format & (DT_END_ELLIPSIS | DT_WORD_ELLIPSIS | DT_PATH_ELLIPSIS)) {
    for (Line& l : lines) AddEllipsis(*dc, *font, l, limit);
  }

  int widest = 0;
  for (const Line& l : lines) widest = std::max(widest, l.width);
  const int64_t height = int64_t(line_height) * int64_t(lines.size());
  // Only right and bottom are rewritten and nothing is drawn. Three lines of height 16 from top 10
  // give bottom 58 and a result of 48.
  if (format & DT_CALCRECT) {
    rect->right = Saturate(int64_t(rect->left) + widest);
    rect->bottom = Saturate(rect->top + height);
    return Saturate(height);
  }

  int64_t top = rect->top;
  if (format & DT_SINGLELINE) {
    // A line of height 16 in a rectangle from 0 to 40 starts at 12. If the line is taller than the
    // rectangle the offset is negative, and it overhangs at both ends.
    if (format & DT_VCENTER) top = rect->top + (int64_t(rect->bottom) - rect->top - line_height) / 2;
    else if (format & DT_BOTTOM) top = int64_t(rect->bottom) - line_height;
  }
  // A copy of the caller's clip, empty if there was none, is kept so that it can be put back after
  // drawing.
  std::optional<RegionData> saved = dc->attr.clip;
  if (!(format & DT_NOCLIP)) {
    const WidePoint a = ToDevice(*dc, rect->left, rect->top), b = ToDevice(*dc, rect->right, rect->bottom);
    RegionData box = RegionData::FromRect(WideRect{a.x, a.y, b.x, b.y});
    dc->attr.clip = saved ? RegionData::Combine(*saved, box, RegionOp::And) : box;
    InvalidateClip(*dc);
  }
  // Only the lines that may reach the clip's box are drawn.
  const WideRect shown = ClipBoxOf(*dc);
  // The margin of one em beyond the line height keeps lines whose glyphs may stick out of their
  // row from being skipped too early.
  const int64_t reach = int64_t(line_height) + font->em();
  int64_t y = top;
  for (const Line& l : lines) {
    const WidePoint at = ToSurface(*dc, 0, y);
    if (at.y + reach > shown.top && at.y - font->em() < shown.bottom) {
      int64_t x = rect->left;
      if (format & DT_CENTER) x = rect->left + (int64_t(limit) - l.width) / 2;
      else if (format & DT_RIGHT) x = int64_t(rect->right) - l.width;
      // The alignment is already worked into x, so the run is placed by its left and top.
      DrawRun(*dc, *font, x, y, TA_LEFT | TA_TOP, l.text, nullptr, &l.underline);
    }
    y += line_height;
  }
  if (!(format & DT_NOCLIP)) {
    dc->attr.clip = std::move(saved);
    InvalidateClip(*dc);
  }
  // For centred or bottom text the result runs from the rectangle's top to the end of the line:
  // the example above, starting at 12, returns 28.
  return Saturate((format & (DT_VCENTER | DT_BOTTOM)) && (format & DT_SINGLELINE) ? top - rect->top + height
                                                                                     : height);
}

}  // namespace

int DrawText(HDC h, LPCSTR text, int length, LPRECT rect, UINT format) {
  if (!text) return 0;
  // A negative length means the text ends at its NUL; otherwise exactly length bytes are decoded,
  // not characters.
  size_t n = length < 0 ? std::strlen(text) : size_t(length);
  return DrawChars(h, DecodeGbk(text, n), rect, format);
}

int DrawTextW(HDC h, const wchar_t* text, int length, LPRECT rect, UINT format) {
  if (!text) return 0;
  size_t n = length < 0 ? std::wcslen(text) : size_t(length);
  std::u32string chars;
  // Each wchar_t is taken as a whole code point, which fits platforms where it is 32 bits wide,
  // such as Linux.
  for (size_t i = 0; i < n; ++i) chars.push_back(char32_t(text[i]));
  return DrawChars(h, std::move(chars), rect, format);
}
