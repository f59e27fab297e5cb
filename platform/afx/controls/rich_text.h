// What the rich-text control holds: one element per character or picture,
// each with an index into a table of formats, and the text laid out in
// wrapped lines. The layout is kept and redone only from the first line an
// edit can have changed, so that appending costs what the appended text
// costs, whatever stands before it; each element's advance is measured once.
// The oldest lines can be dropped, leaving the rest laid out as it was.
// What it keeps is counted in bytes as it is made (elements, lines,
// formats with their face names and index, fonts with what was measured
// in them, pictures with their pixels), so that a bound can hold the
// heap it takes as well as the characters it shows.
#pragma once

#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/afx/rich_edit.h"
#include "platform/gdi/gdi.h"

namespace afx::controls {

inline constexpr char32_t kRichPicture = 0xFFFC;  // the object replacement character

struct RichFormat {
  DWORD effects = 0;
  LONG height = 180;  // twips
  COLORREF color = 0;
  std::string face = "宋体";
  auto operator<=>(const RichFormat&) const = default;
};

struct RichPicture {
  std::shared_ptr<void> bitmap;  // deleted with the last element that shows it
  int width = 0;
  int height = 0;
};

struct RichElement {
  static constexpr int32_t kUnmeasured = -1;
  char32_t ch;
  int32_t advance;  // pixels, once laid out
  uint32_t format;
  uint32_t picture;  // for kRichPicture: index into the pictures
};

struct RichLine {
  size_t start;
  size_t end;   // one past the last element shown (line breaks excluded)
  size_t next;  // where the following line starts
  int height;
  int ascent;
};

class RichText {
 public:
  // Font handles kept at once; more are made again when needed.
  static constexpr size_t kKeptFonts = 64;
  // Advances remembered over all fonts; past it they are measured anew.
  static constexpr size_t kKeptAdvances = 1 << 16;

  RichText();
  ~RichText();
  RichText(const RichText&) = delete;
  RichText& operator=(const RichText&) = delete;

  size_t size() const { return text_.size(); }
  const RichElement& at(size_t i) const { return text_[i]; }
  std::string Text(size_t from, size_t to) const;  // GBK; a picture reads as a blank

  size_t FormatIndex(const RichFormat& format);
  const RichFormat& FormatAt(size_t index) const { return formats_[index]; }
  const RichFormat& FormatOf(size_t i) const { return formats_[text_[i].format]; }
  size_t default_format() const { return default_format_; }
  void SetDefaultFormat(size_t index) { default_format_ = index; }

  // Puts `text` in place of [from, to), in `format`; answers where it ends.
  size_t Replace(size_t from, size_t to, std::u32string_view text, size_t format);
  void SetFormat(size_t i, size_t format);
  // Makes the element at `i` (a kRichPicture) show `picture`.
  void SetPicture(size_t i, RichPicture picture);
  const RichPicture& PictureOf(size_t i) const { return pictures_[text_[i].picture]; }

  // The font of a format, made on first use.
  HFONT FontOf(size_t format);
  // Deletes the font handles least recently used beyond kKeptFonts; none
  // may be selected into a device context then.
  void ForgetOldFonts();
  // Height and ascent of the element at `i`: its font's, or its picture's.
  void ExtentOf(HDC dc, size_t i, int* height, int* ascent);

  bool LaidOutFor(int width) const;
  // Lays out what an edit left stale, or everything for another width or
  // default format.
  void LayOut(HDC dc, int width);
  const std::vector<RichLine>& lines() const { return lines_; }

  struct Dropped {
    size_t elements = 0;
    size_t lines = 0;
  };
  // The heap the text keeps, in bytes (font handles aside: at most
  // kKeptFonts of them).
  size_t KeptBytes() const;
  // Drops the oldest lines until at most `keep` elements are left and what
  // is left keeps at most `keep_bytes`, cut where a paragraph starts when
  // one does in time, else where a line does; the last line always stays.
  // Needs the layout done; leaves it done.
  Dropped DropOldest(size_t keep, size_t keep_bytes = SIZE_MAX);
  // Forgets the formats, fonts and pictures nothing shows any more.
  void Compact();

 private:
  // One font the text draws with, shared by every format that draws with
  // it (formats that differ in a face name landing on one face share it):
  // what was measured with it stays, so that laying out its characters
  // again needs the font itself no more.
  struct Font {
    uint64_t identity = 0;  // FontIdentity
    LOGFONT log{};          // its handle's, the first format's
    HFONT handle = nullptr;  // made when needed, deleted when least used
    std::list<Font*>::iterator use;
    bool measured = false;
    int height = 0;
    int ascent = 0;
    std::unordered_map<char32_t, int32_t> advances;
  };

  static LOGFONT LogOf(const RichFormat& format);
  Font& FontFor(size_t format);
  HFONT HandleOf(Font& font);
  const Font& Measured(HDC dc, size_t format);
  int Measure(HDC dc, size_t i);
  void MarkStale(size_t from) { stale_from_ = std::min(stale_from_, from); }
  // Where the newest lines that keep at most `keep_bytes` start.
  size_t StartOfNewest(size_t keep_bytes) const;
  static size_t FormatBytes(const RichFormat& format);
  static size_t PictureBytes(const RichPicture& picture);

  std::vector<RichElement> text_;
  std::vector<RichFormat> formats_;
  std::map<RichFormat, size_t> format_index_;
  std::vector<Font*> format_fonts_;  // by format; null until first asked
  std::vector<RichPicture> pictures_;  // one for each bitmap shown
  std::unordered_map<const void*, uint32_t> picture_index_;  // bitmap to its picture
  size_t default_format_ = 0;
  size_t format_bytes_ = 0;   // FormatBytes of all formats
  size_t picture_bytes_ = 0;  // PictureBytes of all pictures

  std::map<uint64_t, Font> fonts_;  // by identity
  std::list<Font*> handle_use_;     // fonts with a handle, the most recently used first
  size_t advances_ = 0;  // remembered in all fonts

  static constexpr size_t kLaidOut = SIZE_MAX;
  std::vector<RichLine> lines_;
  size_t stale_from_ = 0;  // the first element whose line may have changed
  int laid_width_ = -1;
  size_t laid_default_ = SIZE_MAX;
};

}  // namespace afx::controls
