/*
 * Turns litehtml's callbacks into GDI work, using only resources handed over beforehand. The owner
 * gives it the client size, base address and resources before layout; litehtml then asks for
 * fonts, text widths, picture sizes and style sheets, and later paints through the draw methods
 * into the context it passes. The clip calls get no context, so they act on the one BeginDraw
 * stored, and EndDraw undoes whatever clips are still open. Pictures and sheets are found by
 * resolved address in maps that SetResources fills, and a miss simply leaves them out. Font
 * creation, text and painting charge the shared budget before doing their work.
 */
#include "platform/web/gdi_container.h"

#include <algorithm>
#include <cstring>
#include <cctype>
#include <strings.h>

#include "platform/core/gbk.h"
#include "platform/web/budgeted_elements.h"

namespace web {
namespace {

constexpr int kDefaultFontPx = 12;  // the pages were made for 宋体 at 9 points
constexpr char kDefaultFace[] = "SimSun";
constexpr int kScreenDpi = 96;
// Copies of a background picture one box may draw; past that it draws none.
constexpr int64_t kMaxBackgroundTiles = 4096;
// What a call costs the page's budget, in its units (layout_budget.h):
// text is measured and drawn letter by letter, and a letter drawn costs
// its rendering, which grows with its area; a font is looked up among the
// system's.
constexpr uint64_t kTextCost = 16;
constexpr uint64_t kLetterCost = 1;
constexpr uint64_t kGlyphPixelsPerUnit = 64;
constexpr uint64_t kDrawCost = 8;
constexpr uint64_t kFontCost = 64;
// Boxes and pictures cost what they cover within the clip besides the
// call: a pixel filled or copied takes a few hundredths of a unit's time.
constexpr uint64_t kPixelsPerUnit = 16;

// How much of [start, start + length) lies within [low, high).
int64_t Overlap(int64_t start, int64_t length, int64_t low, int64_t high) {
  // For start 10, length 5, low 12 and high 100 this is min(15, 100) - max(10, 12) = 3. Ranges
  // that do not meet give a negative difference, which becomes 0. The 64-bit arguments keep start
  // + length from overflowing for int-sized input.
  return std::max<int64_t>(0, std::min(start + length, high) - std::max(start, low));
}

// What filling or copying the box (x, y, width, height) costs: the pixels
// of it the clip lets through. A box far larger than the page shows costs
// what shows; one cut to nothing, nothing.
uint64_t AreaCost(HDC dc, int64_t x, int64_t y, int64_t width, int64_t height) {
  RECT shown{};
  // The size test comes first, so an empty box never asks GDI for the clip. NULLREGION means that
  // nothing can be drawn at all.
  if (width <= 0 || height <= 0 || GetClipBox(dc, &shown) == NULLREGION) return 0;
  const int64_t covered = Overlap(x, width, shown.left, shown.right) * Overlap(y, height, shown.top, shown.bottom);
  // A fully visible box of 100 by 40 covers 4000 pixels and costs 250. Fewer than 16 pixels round
  // down to 0, which is why callers add a fixed cost for the call itself.
  return uint64_t(covered) / kPixelsPerUnit;
}

// A rectangle from a corner and a size as litehtml gives them, its far
// edges kept within int.
RECT FromCorner(int64_t x, int64_t y, int64_t width, int64_t height) {
  // The sums are made in 64 bits and only then narrowed, so a corner near the int limit does not
  // wrap round to a negative edge.
  return gdi::Saturate(gdi::WideRect{x, y, x + width, y + height});
}

COLORREF ToColorRef(const litehtml::web_color& c) { return RGB(c.red, c.green, c.blue); }

// UTF-8 to UTF-32; a bad or cut sequence becomes U+FFFD.
std::wstring Utf32(std::string_view text) {
  std::wstring out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    // The lead byte tells how many bytes follow: below 0x80 none, 110xxxxx one, 1110xxxx two,
    // 11110xxx three. Anything else, such as a stray continuation byte, gives -1 and is bad.
    int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
    // Keeps the payload bits of the lead byte. For E5 AE 8B, extra is 2 and the mask 0x0F, leaving
    // 5; the loop then makes 0x16E and 0x5B8B, which is U+5B8B.
    uint32_t code = extra > 0 ? c & (0x3F >> extra) : c;
    // The last byte of the sequence must lie within the text. This is tested before the loop reads
    // ahead, so a sequence cut off at the end is never read past.
    bool good = extra >= 0 && i + size_t(extra) < text.size();
    for (int k = 1; good && k <= extra; ++k) {
      unsigned char next = static_cast<unsigned char>(text[i + size_t(k)]);
      good = (next & 0xC0) == 0x80;
      code = (code << 6) | (next & 0x3F);
    }
    if (!good || code > 0x10FFFF) {
      out.push_back(L'\xFFFD');
      // Only one byte is skipped after an error, so decoding picks up again at the next valid lead
      // byte. A three-byte sequence cut after two bytes therefore yields two U+FFFD, one for each
      // byte.
      ++i;
    } else {
      out.push_back(wchar_t(code));
      i += size_t(extra) + 1;
    }
  }
  return out;
}

// The first family of a CSS font list, without quotes.
std::string FirstFamily(std::string_view list) {
  // Without a comma, find returns npos and substr takes the whole list.
  std::string_view first = list.substr(0, list.find(','));
  while (!first.empty() && (std::isspace(static_cast<unsigned char>(first.front())) || first.front() == '"' ||
                            first.front() == '\'')) {
    first.remove_prefix(1);
  }
  while (!first.empty() && (std::isspace(static_cast<unsigned char>(first.back())) || first.back() == '"' ||
                            first.back() == '\'')) {
    first.remove_suffix(1);
  }
  std::string face(first);
  // The lower-case copy serves only the comparison; the face is returned in the case the page
  // wrote. The generic names, and an empty list, fall back to the default face, so a null face in
  // create_font ends up there too.
  std::string lower = face;
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  if (lower.empty() || lower == "serif" || lower == "sans-serif" || lower == "monospace") return kDefaultFace;
  return face;
}

void FillSolid(HDC dc, int64_t x, int64_t y, int64_t width, int64_t height, COLORREF colour) {
  if (width <= 0 || height <= 0) return;
  RECT r = FromCorner(x, y, width, height);
  HBRUSH brush = CreateSolidBrush(colour);
  FillRect(dc, &r, brush);
  DeleteObject(brush);
}

void DrawDisc(HDC dc, const litehtml::position& p, COLORREF colour, bool filled) {
  // The stock null brush leaves the inside unpainted, so only the pen's outline shows. It belongs
  // to the system, hence the deletion below only when the disc is filled.
  HBRUSH brush = filled ? CreateSolidBrush(colour) : static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
  HPEN pen = CreatePen(PS_SOLID, 1, colour);
  HGDIOBJ old_brush = SelectObject(dc, brush);
  HGDIOBJ old_pen = SelectObject(dc, pen);
  const RECT box = FromCorner(p.x, p.y, p.width, p.height);
  Ellipse(dc, box.left, box.top, box.right, box.bottom);
  // The old objects go back first, because GDI objects must not be deleted while they are selected
  // into a context.
  SelectObject(dc, old_brush);
  SelectObject(dc, old_pen);
  if (filled) DeleteObject(brush);
  DeleteObject(pen);
}

}  // namespace

// Layout measures text before there is anything to draw on, so the container keeps a memory
// context of its own for text_width and for reading font metrics.
GdiContainer::GdiContainer(LayoutBudget& budget) : budget_(budget), measure_dc_(CreateCompatibleDC(nullptr)) {}

GdiContainer::~GdiContainer() { DeleteDC(measure_dc_); }

void GdiContainer::SetClientSize(int width, int height) {
  client_width_ = width;
  client_height_ = height;
}

std::string GdiContainer::Resolve(const std::string& href) const { return ResolveAddress(base_url_, href); }

// Runs when the last Font sharing the face is deleted; faces_ holds weak pointers and does not
// keep it alive.
GdiContainer::Face::~Face() { DeleteObject(handle); }

litehtml::uint_ptr GdiContainer::create_font(const litehtml::tchar_t* face, int size, int weight,
                                             litehtml::font_style italic, unsigned int decoration,
                                             litehtml::font_metrics* metrics) {
  budget_.Charge(kFontCost);
  auto font = std::make_unique<Font>();
  // Decorations are kept per Font and not in the Face, since fonts that share a face may differ in
  // them. draw_text paints the lines itself.
  font->underline = (decoration & litehtml::font_decoration_underline) != 0;
  font->strike = (decoration & litehtml::font_decoration_linethrough) != 0;
  // Expired entries go first, so that the limit counts only faces still in use and back() below is
  // a live one.
  std::erase_if(faces_, [](const std::weak_ptr<Face>& f) { return f.expired(); });
  // At the limit the newest face is reused whatever face, size or weight was asked for. The
  // metrics reported below are then those of the shared face, so layout still agrees with what is
  // drawn.
  if (faces_.size() >= kMaxPageFonts) font->face = faces_.back().lock();
  if (!font->face) {
    font->face = std::make_shared<Face>();
    std::string gbk_face = Utf8ToGbk(FirstFamily(face ? face : ""));
    // A negative height asks GDI for that character height instead of a cell height. The size is
    // kept at 1 or more because 0 would select a default height.
    font->face->handle = CreateFont(-std::max(size, 1), 0, 0, 0, weight, italic == litehtml::fontStyleItalic, FALSE,
                                    FALSE, GB2312_CHARSET, 0, 0, 0, 0, gbk_face.c_str());
    HGDIOBJ old = SelectObject(measure_dc_, font->face->handle);
    GetTextMetrics(measure_dc_, &font->face->metrics);
    // The face has to leave the measuring context again, or it could not be deleted properly
    // later.
    SelectObject(measure_dc_, old);
    faces_.push_back(font->face);
  }
  const TEXTMETRIC& tm = font->face->metrics;
  if (metrics) {
    metrics->height = tm.tmHeight;
    metrics->ascent = tm.tmAscent;
    metrics->descent = tm.tmDescent;
    // An estimate: half the ascent stands for the height of a lower-case x, and never less than 1.
    metrics->x_height = std::max<int>(1, tm.tmAscent / 2);
    // Has litehtml pass spaces to draw_text as well where they can be seen, for instance as part
    // of an underline.
    metrics->draw_spaces = italic == litehtml::fontStyleItalic || decoration != 0;
  }
  // Ownership passes to litehtml as an opaque handle, and delete_font takes it back. A handle must
  // be deleted once and not used afterwards.
  return reinterpret_cast<litehtml::uint_ptr>(font.release());
}

void GdiContainer::delete_font(litehtml::uint_ptr handle) { std::unique_ptr<Font> font(reinterpret_cast<Font*>(handle)); }

int GdiContainer::text_width(const litehtml::tchar_t* text, litehtml::uint_ptr handle) {
  std::wstring wide = Utf32(text ? text : "");
  budget_.Charge(kTextCost + wide.size() * kLetterCost);
  auto* font = reinterpret_cast<Font*>(handle);
  // The fallback for a null handle is the same as in draw_text, so measured and drawn widths come
  // from the same font.
  HGDIOBJ old = SelectObject(measure_dc_, font ? font->face->handle : GetStockObject(DEFAULT_GUI_FONT));
  SIZE size{};
  GetTextExtentPoint32W(measure_dc_, wide.c_str(), int(wide.size()), &size);
  SelectObject(measure_dc_, old);
  return size.cx;
}

void GdiContainer::draw_text(litehtml::uint_ptr hdc, const litehtml::tchar_t* text, litehtml::uint_ptr handle,
                             litehtml::web_color color, const litehtml::position& pos) {
  HDC dc = reinterpret_cast<HDC>(hdc);
  auto* font = reinterpret_cast<Font*>(handle);
  std::wstring wide = Utf32(text ? text : "");
  // Charged before anything is drawn. RenderCost reads the clip of the target context, so text
  // scrolled out of view pays only for being measured.
  budget_.Charge(kTextCost + wide.size() * kLetterCost + RenderCost(dc, font, wide.size(), pos));
  HGDIOBJ old = SelectObject(dc, font ? font->face->handle : GetStockObject(DEFAULT_GUI_FONT));
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, ToColorRef(color));
  // pos is the top left corner of the text, so the alignment is set here and not left to whatever
  // the context had before.
  SetTextAlign(dc, TA_TOP | TA_LEFT);
  TextOutW(dc, pos.x, pos.y, wide.c_str(), int(wide.size()));
  SelectObject(dc, old);
  if (font && (font->underline || font->strike)) {
    const int ascent = font->face->metrics.tmAscent;
    // With pos.y 100 and an ascent of 12 the baseline is at 112: an underline goes to 113, a
    // strike-through to 100 + 24 / 3 = 108.
    const int64_t y = font->underline ? int64_t(pos.y) + ascent + 1 : int64_t(pos.y) + ascent * 2 / 3;
    FillSolid(dc, pos.x, y, pos.width, 1, ToColorRef(color));
  }
}

// The letters of the text that fall within the clip are rendered (the
// others are only measured), each at the cost of its area.
uint64_t GdiContainer::RenderCost(HDC dc, const Font* font, size_t letters, const litehtml::position& pos) {
  RECT shown{};
  if (letters == 0 || GetClipBox(dc, &shown) == NULLREGION) return 0;
  const int64_t height = font ? font->face->metrics.tmHeight : kDefaultFontPx;
  // The taller of font and box is used, so glyphs that reach below a low box still count as
  // visible.
  if (Overlap(pos.y, std::max<int64_t>(height, pos.height), shown.top, shown.bottom) == 0) return 0;
  // At least 1, because the width divides below.
  const int64_t width = std::max(pos.width, 1);
  const int64_t within = Overlap(pos.x, width, shown.left, shown.right);
  // Assumes letters spread evenly over the width. With 100 letters in 1200 pixels, 300 of them
  // visible, this is 25 + 2 = 27; the 2 allows for letters cut at either edge, and the total never
  // exceeds the letters there are.
  const uint64_t drawn = std::min<uint64_t>(letters, uint64_t(int64_t(letters) * within / width) + 2);
  // The height squared stands for a glyph's area. At height 16 a letter costs 1 + 256 / 64 = 5, so
  // the 27 letters above cost 135.
  return drawn * (1 + uint64_t(height * height) / kGlyphPixelsPerUnit);
}

// 9 points give 9 * 96 / 72 = 12 pixels, the default font size. Fractions are dropped: 10 points
// give 13.
int GdiContainer::pt_to_px(int pt) const { return pt * kScreenDpi / 72; }
int GdiContainer::get_default_font_size() const { return kDefaultFontPx; }
const litehtml::tchar_t* GdiContainer::get_default_font_name() const { return kDefaultFace; }

void GdiContainer::draw_list_marker(litehtml::uint_ptr hdc, const litehtml::list_marker& marker) {
  HDC dc = reinterpret_cast<HDC>(hdc);
  budget_.Charge(kDrawCost + AreaCost(dc, marker.pos.x, marker.pos.y, marker.pos.width, marker.pos.height));
  if (!marker.image.empty()) {
    if (const Picture* picture = PictureFor(marker.image.c_str(), marker.baseurl)) {
      // The picture is drawn in its own size, which may differ from the marker's box charged
      // above, so its area is charged separately. If the picture is not found, control falls
      // through to the marker type.
      budget_.Charge(AreaCost(dc, marker.pos.x, marker.pos.y, picture->width, picture->height));
      DrawPicture(dc, *picture, marker.pos.x, marker.pos.y, picture->width, picture->height);
      return;
    }
  }
  const litehtml::position& p = marker.pos;
  switch (marker.marker_type) {
    case litehtml::list_style_type_none:
      break;
    case litehtml::list_style_type_circle:
      DrawDisc(dc, p, ToColorRef(marker.color), false);
      break;
    case litehtml::list_style_type_square:
      FillSolid(dc, p.x, p.y, p.width, p.height, ToColorRef(marker.color));
      break;
    default:  // a disc, also for the numbered kinds, whose numbers are not drawn
      DrawDisc(dc, p, ToColorRef(marker.color), true);
  }
}

GdiContainer::Picture::Picture(const PageImage& image) : width(image.width), height(image.height) {
  dc = CreateCompatibleDC(nullptr);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = image.width;
  info.bmiHeader.biHeight = -image.height;  // top row first
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  // Rows of 32-bit pixels need no padding, so one copy fills the bitmap. Its length comes from the
  // pixel list, which must therefore hold no more than width * height pixels of four bytes.
  if (bits) std::memcpy(bits, image.pixels.data(), image.pixels.size() * sizeof image.pixels[0]);
  // The context's original bitmap is kept so that the destructor can select it back.
  old = SelectObject(dc, bitmap);
}

GdiContainer::Picture::~Picture() {
  // The order matters: the bitmap must be out of the context before it is deleted, and the context
  // goes last.
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
}

void GdiContainer::SetResources(PageResources resources) {
  style_sheets_ = std::move(resources.style_sheets);
  // Destroys the old page's pictures, so pointers obtained from PictureFor do not survive this
  // call.
  pictures_.clear();
  for (const auto& [url, image] : resources.images) {
    // An address with a null image gets no entry, and PictureFor then treats it like one that was
    // never listed. The pixels are copied into the Picture, so nothing refers to the argument
    // after the return.
    if (image) pictures_.emplace(url, std::make_unique<Picture>(*image));
  }
}

const GdiContainer::Picture* GdiContainer::PictureFor(const litehtml::tchar_t* src, const litehtml::tchar_t* baseurl) {
  if (!src || !*src) return nullptr;
  // A base address given with the picture, such as that of the style sheet naming it, wins over
  // the page's own. The lookup is an exact match, so the keys must be addresses in the same
  // resolved form.
  std::string url = baseurl && *baseurl ? ResolveAddress(baseurl, src) : Resolve(src);
  auto found = pictures_.find(url);
  return found == pictures_.end() ? nullptr : found->second.get();
}

// Every picture the page may show was fetched and decoded before it was laid out.
void GdiContainer::load_image(const litehtml::tchar_t*, const litehtml::tchar_t*, bool) {}

void GdiContainer::get_image_size(const litehtml::tchar_t* src, const litehtml::tchar_t* baseurl,
                                  litehtml::size& sz) {
  const Picture* picture = PictureFor(src, baseurl);
  // An unknown picture reports 0 by 0.
  sz.width = picture ? picture->width : 0;
  sz.height = picture ? picture->height : 0;
}

void GdiContainer::DrawPicture(HDC dc, const Picture& picture, int64_t x, int64_t y, int64_t width, int64_t height) {
  if (width <= 0 || height <= 0) return;
  const RECT to = FromCorner(x, y, width, height);
  // The size is taken from the saturated rectangle, not from the arguments, and the whole picture
  // is scaled to fill it.
  StretchBlt(dc, to.left, to.top, to.right - to.left, to.bottom - to.top, picture.dc, 0, 0, picture.width,
             picture.height, SRCCOPY);
}

void GdiContainer::draw_background(litehtml::uint_ptr hdc, const litehtml::background_paint& bg) {
  HDC dc = reinterpret_cast<HDC>(hdc);
  const litehtml::position& clip = bg.clip_box;
  // The colour and the picture's tiles each cover at most what shows of the box.
  const uint64_t area = AreaCost(dc, clip.x, clip.y, clip.width, clip.height);
  const Picture* picture = bg.image.empty() ? nullptr : PictureFor(bg.image.c_str(), bg.baseurl.c_str());
  budget_.Charge(kDrawCost + (bg.color.alpha > 0 ? area : 0) + (picture ? area : 0));
  // The clip narrowed here must not outlast the call; RestoreDC at the end also brings back the
  // caller's clip.
  int saved = SaveDC(dc);
  const RECT box = FromCorner(clip.x, clip.y, clip.width, clip.height);
  IntersectClipRect(dc, box.left, box.top, box.right, box.bottom);
  if (bg.color.alpha > 0) FillSolid(dc, clip.x, clip.y, clip.width, clip.height, ToColorRef(bg.color));
  RECT shown{};
  // Read after the narrowing, so shown is the part of this box that is really visible, and it
  // bounds the tiles below.
  if (picture && GetClipBox(dc, &shown) != NULLREGION) {
    // A size that is not positive means the picture's own, so that the tile steps and divisions
    // below have a usable size.
    const int64_t width = bg.image_size.width > 0 ? bg.image_size.width : picture->width;
    const int64_t height = bg.image_size.height > 0 ? bg.image_size.height : picture->height;
    const int64_t x = bg.position_x;  // where the picture's corner lies, on the page
    const int64_t y = bg.position_y;
    bool repeat_x = bg.repeat == litehtml::background_repeat_repeat || bg.repeat == litehtml::background_repeat_repeat_x;
    bool repeat_y = bg.repeat == litehtml::background_repeat_repeat || bg.repeat == litehtml::background_repeat_repeat_y;
    // Tiles only where they can show, and not too many: a tiny picture
    // repeated over a huge box would otherwise be drawn millions of times.
    const int64_t x0 = repeat_x ? x - ((x - shown.left) / width + 1) * width : x;
    // Steps back by whole tiles to a start above the visible part, staying on the grid through y.
    // With height 50 and shown.top 120, y 200 gives 200 - 2 * 50 = 100. For y 10 the division
    // truncates -110 / 50 to -2, giving 60: one tile too early, which the clip hides.
    const int64_t y0 = repeat_y ? y - ((y - shown.top) / height + 1) * height : y;
    // Without repetition the range is one unit long, so the loop runs exactly once in that
    // direction.
    const int64_t x_end = repeat_x ? shown.right : x0 + 1, y_end = repeat_y ? shown.bottom : y0 + 1;
    // Counted before drawing, and possibly one too many per direction: from 60 to 320 in steps of
    // 50 gives 260 / 50 + 1 = 6, which is exact, while 100 to 300 gives 5 for 4 tiles. The count
    // is tested in the outer loop's condition.
    const int64_t tiles = ((x_end - x0) / width + 1) * ((y_end - y0) / height + 1);
    for (int64_t ty = y0; tiles <= kMaxBackgroundTiles && ty < y_end; ty += height) {
      for (int64_t tx = x0; tx < x_end; tx += width) DrawPicture(dc, *picture, tx, ty, width, height);
    }
  }
  RestoreDC(dc, saved);
}

void GdiContainer::draw_borders(litehtml::uint_ptr hdc, const litehtml::borders& b, const litehtml::position& p,
                                bool) {
  HDC dc = reinterpret_cast<HDC>(hdc);
  auto visible = [](const litehtml::border& side) {
    return side.width > 0 && side.style != litehtml::border_style_none && side.style != litehtml::border_style_hidden;
  };
  // Each side: x, y, width and height.
  struct Side {
    const litehtml::border& border;
    int64_t x, y, width, height;
  };
  // Far edges are computed in 64 bits, as the sum of a position and a size can exceed int.
  const int64_t right = int64_t(p.x) + p.width, bottom = int64_t(p.y) + p.height;
  // The sides overlap at the corners, and since they are painted in this order, left and right
  // cover top and bottom there. Every visible style is painted as a solid bar.
  const Side sides[] = {{b.top, p.x, p.y, p.width, b.top.width},
                        {b.bottom, p.x, bottom - b.bottom.width, p.width, b.bottom.width},
                        {b.left, p.x, p.y, b.left.width, p.height},
                        {b.right, right - b.right.width, p.y, b.right.width, p.height}};
  uint64_t cost = kDrawCost;
  for (const Side& side : sides) {
    if (visible(side.border)) cost += AreaCost(dc, side.x, side.y, side.width, side.height);
  }
  // One charge covers all visible sides, made before the first is painted.
  budget_.Charge(cost);
  for (const Side& side : sides) {
    if (visible(side.border)) FillSolid(dc, side.x, side.y, side.width, side.height, ToColorRef(side.border.color));
  }
}

void GdiContainer::set_caption(const litehtml::tchar_t* caption) { caption_ = caption ? caption : ""; }

void GdiContainer::set_base_url(const litehtml::tchar_t* base_url) {
  // The new base is itself resolved against the current one, so a relative address works. An empty
  // one leaves the base as it was.
  if (base_url && *base_url) base_url_ = Resolve(base_url);
}

void GdiContainer::link(const std::shared_ptr<litehtml::document>& doc, const litehtml::element::ptr& el) {
  const char* rel = el->get_attr("rel");
  const char* href = el->get_attr("href");
  // The whole rel value must equal "stylesheet", in any case; a list such as "alternate
  // stylesheet" is passed over.
  if (!rel || strcasecmp(rel, "stylesheet") != 0 || !href || !*href) return;
  std::string url = Resolve(href);
  if (auto sheet = style_sheets_.find(url); sheet != style_sheets_.end()) {
    // The sheet's own address goes along as its base, so that relative addresses inside it are
    // resolved against the sheet and not the page.
    doc->add_stylesheet(sheet->second.c_str(), url.c_str(), el->get_attr("media"));
  }
}

void GdiContainer::on_anchor_click(const litehtml::tchar_t* url, const litehtml::element::ptr&) {
  // Once kMaxClickedLinks are waiting, further clicks are dropped until TakeClickedLinks empties
  // the list.
  if (url && *url && clicked_.size() < kMaxClickedLinks) clicked_.emplace_back(url);
}

void GdiContainer::set_cursor(const litehtml::tchar_t*) {}

void GdiContainer::transform_text(litehtml::tstring& text, litehtml::text_transform tt) {
  if (tt == litehtml::text_transform_uppercase) {
    // Works byte by byte. In the "C" locale only ASCII letters change, so the bytes of longer
    // UTF-8 sequences stay intact. The cast is needed because toupper is undefined for negative
    // values.
    for (char& c : text) c = char(std::toupper(static_cast<unsigned char>(c)));
  } else if (tt == litehtml::text_transform_lowercase) {
    for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
  } else if (tt == litehtml::text_transform_capitalize && !text.empty()) {
    text[0] = char(std::toupper(static_cast<unsigned char>(text[0])));
  }
}

void GdiContainer::import_css(litehtml::tstring& text, const litehtml::tstring& url, litehtml::tstring& baseurl) {
  std::string address = baseurl.empty() ? Resolve(url) : ResolveAddress(baseurl, url);
  if (auto sheet = style_sheets_.find(address); sheet != style_sheets_.end()) {
    // Both outputs change together: baseurl becomes the sheet's address so that its own imports
    // resolve from there. If the sheet is not found, both keep their values.
    text = sheet->second;
    baseurl = address;
  }
}

void GdiContainer::BeginDraw(HDC dc) {
  drawing_dc_ = dc;
  // Levels left over belong to an earlier context and mean nothing in the new one.
  clip_levels_.clear();
}

void GdiContainer::EndDraw() {
  while (!clip_levels_.empty()) del_clip();
  // Cleared only after the loop, since del_clip does nothing without a context and the loop would
  // never end.
  drawing_dc_ = nullptr;
}

// Rounded corners clip as their rectangle.
void GdiContainer::set_clip(const litehtml::position& pos, const litehtml::border_radiuses&, bool, bool) {
  if (!drawing_dc_) return;
  // Each set_clip saves the whole state of the context, and the intersection can only narrow the
  // clip. Nested clips therefore shrink step by step, and del_clip undoes the latest one.
  clip_levels_.push_back(SaveDC(drawing_dc_));
  const RECT box = FromCorner(pos.x, pos.y, pos.width, pos.height);
  IntersectClipRect(drawing_dc_, box.left, box.top, box.right, box.bottom);
}

void GdiContainer::del_clip() {
  if (!drawing_dc_ || clip_levels_.empty()) return;
  RestoreDC(drawing_dc_, clip_levels_.back());
  clip_levels_.pop_back();
}

void GdiContainer::get_client_rect(litehtml::position& client) const {
  client.x = 0;
  client.y = 0;
  client.width = client_width_;
  client.height = client_height_;
}

std::shared_ptr<litehtml::element> GdiContainer::create_element(const litehtml::tchar_t* tag_name,
                                                                const litehtml::string_map&,
                                                                const std::shared_ptr<litehtml::document>& doc) {
  // A null result makes litehtml create its standard element for the tag.
  return budget_.Limits().budget_elements ? CreateBudgetedElement(tag_name, doc, budget_) : nullptr;
}

void GdiContainer::get_media_features(litehtml::media_features& media) const {
  media.type = litehtml::media_type_screen;
  media.width = client_width_;
  media.height = client_height_;
  SIZE screen = gdi::GetScreenSize();
  media.device_width = screen.cx;
  media.device_height = screen.cy;
  // Eight bits per colour component; the zeros below say that the screen has no colour table and
  // is not monochrome.
  media.color = 8;
  media.color_index = 0;
  media.monochrome = 0;
  media.resolution = kScreenDpi;
}

void GdiContainer::get_language(litehtml::tstring& language, litehtml::tstring& culture) const {
  language = "zh";
  culture = "zh-CN";
}

}  // namespace web
