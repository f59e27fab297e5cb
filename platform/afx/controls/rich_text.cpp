/*
 * Holds the text as one flat array of elements, each with a character, a cached advance and
 * indexes into shared tables of formats and pictures. Edits mark the text stale from the first
 * element they touch, and LayOut rebuilds the lines from there for a given width. Fonts are found
 * through the formats, and their handles are made on demand and trimmed after use. DropOldest
 * shortens a long text at a line start and needs the lines laid out first. Compact then renumbers
 * the tables to what is still used, so a format index kept outside does not survive it.
 */
#include "platform/afx/controls/rich_text.h"

#include <algorithm>
#include <cstring>
#include <unordered_set>

#include "platform/core/gbk.h"

namespace afx::controls {

namespace {

bool IsBreak(char32_t c) { return c == U'\r' || c == U'\n'; }

std::string Utf32ToGbk(std::u32string_view text) { return Utf8ToGbk(Utf32ToUtf8(text)); }

// What the allocator takes for a block of `n` bytes: a word of its own,
// rounded up to 16 bytes, 32 at the least.
constexpr size_t HeapBlock(size_t n) { return std::max<size_t>(32, (n + sizeof(size_t) + 15) / 16 * 16); }

size_t StringBytes(const std::string& s) {
  // Only a capacity above that of an empty string means a heap block. On a 64-bit build a capacity
  // of 30 asks for 31 bytes and counts as 48.
  return s.capacity() > std::string().capacity() ? HeapBlock(s.capacity() + 1) : 0;
}

// A tree node: colour and three links beside its value.
constexpr size_t TreeNode(size_t value) { return HeapBlock(4 * sizeof(void*) + value); }
// A hash node: its link, its value, and its share of the buckets.
constexpr size_t HashNode(size_t value) { return HeapBlock(sizeof(void*) + value) + sizeof(void*); }

// A font: its node, and each advance measured in it.
constexpr size_t kFontBytes = 2 * sizeof(void*) + HeapBlock(0);  // the list node of its handle's use
constexpr size_t kAdvanceBytes = HashNode(sizeof(std::pair<const char32_t, int32_t>));

// Room for `more` in `v`, a quarter more than it holds at the most: the
// text and its lines are most of what a long history keeps, and doubling
// would hold up to twice that.
template <class T>
void GrowFor(std::vector<T>& v, size_t more) {
  // A full vector of 1000 that needs one more gets room for 1251 rather than 2000.
  if (v.size() + more > v.capacity()) v.reserve(v.size() + more + v.size() / 4);
}

}  // namespace

// Makes index 0 the plain format, which Compact relies on.
RichText::RichText() { FormatIndex(RichFormat{}); }

// A format is held twice, in the table and as the index's key, with its
// face name's heap where the name is too long to stand in place.
size_t RichText::FormatBytes(const RichFormat& format) {
  return sizeof(RichFormat) + sizeof(Font*) + TreeNode(sizeof(std::pair<const RichFormat, size_t>)) +
         2 * StringBytes(format.face);
}

// The picture, its index entry, its bitmap and the bitmap's pixels, drawn
// at 32 bits.
size_t RichText::PictureBytes(const RichPicture& picture) {
  return sizeof(RichPicture) + HashNode(sizeof(std::pair<const void* const, uint32_t>)) + HeapBlock(sizeof(BITMAP)) +
         HeapBlock(size_t(std::max(0, picture.width)) * size_t(std::max(0, picture.height)) * 4);
}

size_t RichText::KeptBytes() const {
  // Adds up counts and running totals without walking the text, so the edits that change the
  // tables must keep format_bytes_, picture_bytes_ and advances_ in step.
  return text_.size() * sizeof(RichElement) + lines_.size() * sizeof(RichLine) + format_bytes_ + picture_bytes_ +
         fonts_.size() * (TreeNode(sizeof(std::pair<const uint64_t, Font>)) + kFontBytes) + advances_ * kAdvanceBytes;
}

RichText::~RichText() {
  for (auto& [key, font] : fonts_)
    if (font.handle) DeleteObject(font.handle);
}

std::string RichText::Text(size_t from, size_t to) const {
  std::u32string plain;
  // A picture turns into a space, so the text keeps one character for each element; a `to` past
  // the end just stops there.
  for (size_t i = from; i < to && i < text_.size(); ++i) plain.push_back(text_[i].ch == kRichPicture ? U' ' : text_[i].ch);
  return Utf32ToGbk(plain);
}

size_t RichText::FormatIndex(const RichFormat& format) {
  // An equal format that is already known keeps its index and nothing is added. Otherwise the new
  // index is the table's old size, and format_fonts_ grows with it so that both tables share
  // indexes.
  auto [it, added] = format_index_.emplace(format, formats_.size());
  if (added) {
    formats_.push_back(format);
    format_fonts_.push_back(nullptr);
    format_bytes_ += FormatBytes(format);
  }
  return it->second;
}

size_t RichText::Replace(size_t from, size_t to, std::u32string_view text, size_t format) {
  from = std::min(from, text_.size());
  to = std::clamp(to, from, text_.size());
  const auto at = [this](size_t i) { return text_.begin() + std::ptrdiff_t(i); };
  // Only the difference in length is erased or inserted, then the new text is written over the
  // rest. Putting 5 characters over 2 to 5 inserts 2 elements at 5, fills 2 to 6 and returns 7.
  if (text.size() < to - from) {
    text_.erase(at(from + text.size()), at(to));
  } else if (text.size() > to - from) {
    const size_t more = text.size() - (to - from);
    GrowFor(text_, more);
    text_.insert(at(to), more, RichElement{});
  }
  for (size_t k = 0; k < text.size(); ++k) text_[from + k] = RichElement{text[k], RichElement::kUnmeasured, uint32_t(format), 0};
  MarkStale(from);
  return from + text.size();
}

void RichText::SetFormat(size_t i, size_t format) {
  RichElement& e = text_[i];
  // Leaving early keeps the layout valid when nothing changes.
  if (e.format == format) return;
  e.format = uint32_t(format);
  // A picture is as wide as its bitmap whatever its format, so its measure stands.
  if (e.ch != kRichPicture) e.advance = RichElement::kUnmeasured;
  MarkStale(i);
}

void RichText::SetPicture(size_t i, RichPicture picture) {
  // A face shown a thousand times is one picture.
  auto [kept, added] = picture_index_.try_emplace(picture.bitmap.get(), uint32_t(pictures_.size()));
  // The key is the bitmap's handle, so elements given the same bitmap share one entry and its
  // pixels are counted once.
  if (added) {
    picture_bytes_ += PictureBytes(picture);
    pictures_.push_back(std::move(picture));
  }
  text_[i].picture = kept->second;
  text_[i].advance = RichElement::kUnmeasured;
  MarkStale(i);
}

LOGFONT RichText::LogOf(const RichFormat& f) {
  LOGFONT log{};
  // Twips to pixels at 96 to the inch: 180 twips, or 9 points, give -12. The minus sign asks for
  // the height of the characters rather than of the cell.
  log.lfHeight = -MulDiv(int(f.height), 96, 1440);
  log.lfWeight = (f.effects & CFE_BOLD) ? FW_BOLD : FW_NORMAL;
  log.lfItalic = (f.effects & CFE_ITALIC) ? 1 : 0;
  log.lfUnderline = (f.effects & (CFE_UNDERLINE | CFE_LINK)) ? 1 : 0;
  log.lfCharSet = GB2312_CHARSET;
  std::strncpy(log.lfFaceName, f.face.c_str(), LF_FACESIZE - 1);
  return log;
}

// Formats that differ only in colour give the same LOGFONT and so share one font and its
// measurements. The pointer kept for each format stays good as fonts are added, because map nodes
// do not move.
RichText::Font& RichText::FontFor(size_t format) {
  Font*& font = format_fonts_[format];
  if (!font) {
    const LOGFONT log = LogOf(formats_[format]);
    const uint64_t identity = FontIdentity(log);
    auto [it, added] = fonts_.try_emplace(identity);
    if (added) {
      it->second.identity = identity;
      it->second.log = log;
    }
    font = &it->second;
  }
  return *font;
}

HFONT RichText::HandleOf(Font& font) {
  if (font.handle) {
    // Moves the font to the front of the list, which runs from latest to oldest use; splicing
    // keeps the `use` iterator valid.
    handle_use_.splice(handle_use_.begin(), handle_use_, font.use);
    return font.handle;
  }
  font.handle = CreateFontIndirect(&font.log);
  handle_use_.push_front(&font);
  font.use = handle_use_.begin();
  return font.handle;
}

HFONT RichText::FontOf(size_t format) { return HandleOf(FontFor(format)); }

// Deletes the handles unused for longest. The fonts' measurements stay, and HandleOf makes a
// handle again when one is needed. Call it only while none of these fonts is selected into a
// device context.
void RichText::ForgetOldFonts() {
  while (handle_use_.size() > kKeptFonts) {
    Font* font = handle_use_.back();
    DeleteObject(font->handle);
    font->handle = nullptr;
    handle_use_.pop_back();
  }
}

const RichText::Font& RichText::Measured(HDC dc, size_t format) {
  Font& font = FontFor(format);
  if (!font.measured) {
    HGDIOBJ old = SelectObject(dc, FontOf(format));
    TEXTMETRIC tm;
    GetTextMetrics(dc, &tm);
    SelectObject(dc, old);
    font.height = int(tm.tmHeight);
    font.ascent = int(tm.tmAscent);
    font.measured = true;
  }
  return font;
}

void RichText::ExtentOf(HDC dc, size_t i, int* height, int* ascent) {
  const RichElement& e = text_[i];
  // A picture stands wholly on the baseline, so its ascent equals its height.
  if (e.ch == kRichPicture) {
    *height = *ascent = pictures_[e.picture].height;
    return;
  }
  const Font& font = Measured(dc, e.format);
  *height = font.height;
  *ascent = font.ascent;
}

// Looks first at the element's own advance, then at the font's table, and asks the device only for
// a character not yet seen in that font.
int RichText::Measure(HDC dc, size_t i) {
  RichElement& e = text_[i];
  if (e.advance != RichElement::kUnmeasured) return e.advance;
  if (e.ch == kRichPicture) {
    e.advance = pictures_[e.picture].width;
    return e.advance;
  }
  Font& font = FontFor(e.format);
  // Bounds the tables by emptying them all at once. Elements already measured hold their own
  // advance, so lines laid out before are unaffected.
  if (advances_ >= kKeptAdvances) {
    for (auto& [key, each] : fonts_) each.advances.clear();
    advances_ = 0;
  }
  auto [known, added] = font.advances.emplace(e.ch, 0);
  advances_ += added ? 1 : 0;
  if (added) {
    HGDIOBJ old = SelectObject(dc, FontOf(e.format));
    wchar_t w = wchar_t(e.ch);
    SIZE s{};
    GetTextExtentPoint32W(dc, &w, 1, &s);
    SelectObject(dc, old);
    known->second = int32_t(s.cx);
  }
  e.advance = known->second;
  return e.advance;
}

bool RichText::LaidOutFor(int width) const {
  // The default format counts because its font gives each line its least height and ascent.
  return stale_from_ == kLaidOut && width == laid_width_ && default_format_ == laid_default_;
}

void RichText::LayOut(HDC dc, int width) {
  if (width != laid_width_ || default_format_ != laid_default_) {
    stale_from_ = 0;
    laid_width_ = width;
    laid_default_ = default_format_;
  }
  if (stale_from_ == kLaidOut) return;
  // A line ends where its own elements and the one after it say, so the
  // lines that end before the first change stand as they are.
  const size_t changed = std::min(stale_from_, text_.size());
  // With lines ending at 10, 20 and 30 and a change at 20, the layout restarts with the second
  // line, from 10. That line must be redone because the element now at 20 may fit on it.
  auto first = std::lower_bound(lines_.begin(), lines_.end(), changed,
                                [](const RichLine& line, size_t at) { return line.next < at; });
  size_t i = first == lines_.begin() ? 0 : std::prev(first)->next;
  lines_.erase(first, lines_.end());
  const Font& plain = Measured(dc, default_format_);
  const int base_height = plain.height, base_ascent = plain.ascent;
  // Runs at least once, so an empty text still has one line.
  do {
    RichLine line{i, i, i, base_height, base_ascent};
    int x = 0;
    size_t j = i;
    for (; j < text_.size() && !IsBreak(text_[j].ch); ++j) {
      const int w = Measure(dc, j);
      // The first element of a line is placed even when it is too wide; otherwise a picture of 150
      // in a width of 100 would never let the loop move on.
      if (x + w > width && j > i) break;
      x += w;
      int h = 0, a = 0;
      ExtentOf(dc, j, &h, &a);
      // Keeps the greatest depth below the baseline and the greatest ascent. A line of height 16
      // and ascent 13 that meets a picture 24 high becomes 27 high with ascent 24, its depth of 3
      // unchanged.
      line.height = std::max(line.height, h - a + line.ascent);
      if (a > line.ascent) {
        line.height += a - line.ascent;
        line.ascent = a;
      }
    }
    // `end` stops before the line break and `next` after it, so the two are equal where a line
    // merely wrapped; DropOldest tells paragraphs by that.
    line.end = j;
    if (j < text_.size()) {
      // "\r\n", "\r" and "\n" each end a line.
      if (text_[j].ch == U'\r' && j + 1 < text_.size() && text_[j + 1].ch == U'\n') ++j;
      if (IsBreak(text_[j].ch)) ++j;
    }
    line.next = j;
    GrowFor(lines_, 1);
    lines_.push_back(line);
    i = j;
  } while (i < text_.size());
  // Text ending in a break has one more, empty line: "ab" and a newline give a line from 0 to 2
  // and a blank one at 3.
  if (!text_.empty() && IsBreak(text_.back().ch)) {
    const RichLine& last = lines_.back();
    lines_.push_back(RichLine{text_.size(), text_.size(), text_.size(), last.height, last.ascent});
  }
  stale_from_ = kLaidOut;
  ForgetOldFonts();
}

size_t RichText::StartOfNewest(size_t keep_bytes) const {
  // From the newest line back, each element, format, font and picture
  // counted the first time it is seen, as Compact would leave them.
  std::vector<bool> format_seen(formats_.size()), picture_seen(pictures_.size());
  std::unordered_set<const Font*> fonts_seen;
  size_t bytes = 0;
  auto see_format = [&](size_t f) {
    if (format_seen[f]) return;
    format_seen[f] = true;
    bytes += FormatBytes(formats_[f]);
    const Font* font = format_fonts_[f];
    if (!font || !fonts_seen.insert(font).second) return;
    bytes += TreeNode(sizeof(std::pair<const uint64_t, Font>)) + kFontBytes + font->advances.size() * kAdvanceBytes;
  };
  // Counted up front, because Compact keeps these two even when no element uses them.
  see_format(0);
  see_format(default_format_);
  for (size_t n = lines_.size(); n-- > 0;) {
    const RichLine& line = lines_[n];
    bytes += sizeof(RichLine) + (line.next - line.start) * sizeof(RichElement);
    for (size_t i = line.start; i < line.next; ++i) {
      const RichElement& e = text_[i];
      see_format(e.format);
      if (e.ch == kRichPicture && e.picture < pictures_.size() && !picture_seen[e.picture]) {
        picture_seen[e.picture] = true;
        bytes += PictureBytes(pictures_[e.picture]);
      }
    }
    // The line that goes over the limit is left out, so the answer is the start of the next newer
    // one. The newest line is kept even when it is too big by itself.
    if (bytes > keep_bytes) return n + 1 < lines_.size() ? lines_[n + 1].start : line.start;
  }
  return 0;
}

RichText::Dropped RichText::DropOldest(size_t keep, size_t keep_bytes) {
  if (lines_.empty()) return {};
  size_t need = text_.size() > keep ? text_.size() - keep : 0;
  // The stricter limit wins: with 1000 elements and 600 to keep, `need` is 400 unless the byte
  // limit asks for more.
  if (keep_bytes < KeptBytes()) need = std::max(need, StartOfNewest(keep_bytes));
  if (need == 0) return {};
  // The first line starting at or after `need`, then on to a paragraph's start.
  auto line = std::lower_bound(lines_.begin(), lines_.end(), need,
                               [](const RichLine& l, size_t at) { return l.start < at; });
  // When `need` lies past the last line's start, that line stays, so the text is not emptied.
  if (line == lines_.end()) --line;
  auto paragraph = line;
  // A line before this one that ended without a break means this one is still inside a paragraph.
  // If no later paragraph starts, the cut stays at the line found first.
  while (paragraph != lines_.end() && paragraph != lines_.begin() && std::prev(paragraph)->next == std::prev(paragraph)->end)
    ++paragraph;
  if (paragraph != lines_.end()) line = paragraph;
  const size_t cut = line->start;
  Dropped dropped{cut, size_t(line - lines_.begin())};
  if (cut == 0) return {};
  text_.erase(text_.begin(), text_.begin() + std::ptrdiff_t(cut));
  lines_.erase(lines_.begin(), line);
  // The remaining lines keep their breaks and heights, so moving their positions is enough and no
  // new layout is needed.
  for (RichLine& l : lines_) {
    l.start -= cut;
    l.end -= cut;
    l.next -= cut;
  }
  Compact();
  return dropped;
}

void RichText::Compact() {
  std::vector<size_t> format_map(formats_.size(), SIZE_MAX);
  std::vector<RichFormat> formats;
  auto keep_format = [&](size_t f) {
    // The first use of a format moves it to the new table and notes its new index; later uses only
    // read the note, as the old entry is then empty.
    if (format_map[f] == SIZE_MAX) {
      format_map[f] = formats.size();
      formats.push_back(std::move(formats_[f]));
    }
    return format_map[f];
  };
  std::vector<size_t> picture_map(pictures_.size(), SIZE_MAX);
  std::vector<RichPicture> pictures;
  keep_format(0);  // the plain format stays first
  default_format_ = keep_format(default_format_);
  // Follows the renumbering, so that LaidOutFor does not take it for a changed default; the check
  // skips a value that is no index yet.
  if (laid_default_ < format_map.size()) laid_default_ = keep_format(laid_default_);
  for (RichElement& e : text_) {
    e.format = uint32_t(keep_format(e.format));
    if (e.ch != kRichPicture) continue;
    if (picture_map[e.picture] == SIZE_MAX) {
      picture_map[e.picture] = pictures.size();
      pictures.push_back(std::move(pictures_[e.picture]));
    }
    e.picture = uint32_t(picture_map[e.picture]);
  }
  formats_ = std::move(formats);
  pictures_ = std::move(pictures);
  format_index_.clear();
  format_bytes_ = 0;
  for (size_t f = 0; f < formats_.size(); ++f) {
    format_index_.emplace(formats_[f], f);
    format_bytes_ += FormatBytes(formats_[f]);
  }
  picture_index_.clear();
  picture_bytes_ = 0;
  for (size_t p = 0; p < pictures_.size(); ++p) {
    picture_index_.emplace(pictures_[p].bitmap.get(), uint32_t(p));
    picture_bytes_ += PictureBytes(pictures_[p]);
  }
  // The fonts of the formats left, with what was measured in them.
  std::vector<Font*> old_fonts(formats_.size(), nullptr);
  for (size_t f = 0; f < format_map.size(); ++f)
    if (format_map[f] != SIZE_MAX) old_fonts[format_map[f]] = format_fonts_[f];
  std::map<uint64_t, Font> fonts;
  // Its entries point into the old map, so it is built again as the fonts move over.
  handle_use_.clear();
  format_fonts_.assign(formats_.size(), nullptr);
  for (size_t f = 0; f < formats_.size(); ++f) {
    Font* old = old_fonts[f];
    if (!old) continue;
    // Several formats may share a font: the first one moves it, and the others find it by its
    // identity, a plain number that the move leaves readable.
    auto [kept, added] = fonts.try_emplace(old->identity);
    if (added) {
      kept->second = std::move(*old);
      if (kept->second.handle) {
        handle_use_.push_back(&kept->second);
        kept->second.use = std::prev(handle_use_.end());
      }
    }
    format_fonts_[f] = &kept->second;
  }
  // Handles that moved over now belong to the new map, so only those of fonts left behind are
  // deleted, before the old map goes.
  for (auto& [identity, font] : fonts_)
    if (font.handle && !fonts.contains(identity)) DeleteObject(font.handle);
  // Moving a map keeps its nodes in place, so the pointers just stored in format_fonts_ and
  // handle_use_ remain good.
  fonts_ = std::move(fonts);
  advances_ = 0;
  for (auto& [key, font] : fonts_) advances_ += font.advances.size();
}

}  // namespace afx::controls
