// Drawing with coordinates anywhere in the int range on a small memory DC:
// every primitive paints exactly what lands on the surface and its clip,
// and costs what lands there. Walking the given geometry instead takes
// seconds to minutes per case (a rectangle 10^9 rows tall, a line 2^32
// pixels long) or runs out of memory; what shows takes microseconds, so
// each case is held to a bound of the thread's own time far above that.
#include <gtest/gtest.h>

#include <time.h>

#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "platform/gdi/surface_fixture.h"

namespace {

// Runs a table of drawing calls, each on a fresh 64 x 48 surface, and compares the result pixel by
// pixel with a function that gives the colour expected at (x, y). Each entry pairs a closure that
// draws with such a function, so the expected result never depends on the drawing code. The test
// loop fills the surface with paper, times the closure alone, then counts the pixels that differ.
// Colours come in pairs because surface pixels hold red in the high byte of three while a COLORREF
// holds it in the low one.
constexpr int kW = 64, kH = 48;
constexpr uint32_t kPaper = 0x102030;
constexpr uint32_t kInk = 0xC08040;  // brushes and pens, as a pixel
constexpr COLORREF kInkColour = RGB(0xC0, 0x80, 0x40);
constexpr uint32_t kOther = 0x00FF00;  // a second brush, as a pixel
constexpr COLORREF kOtherColour = RGB(0, 0xFF, 0);
// Twice this, 2000000000, still fits an int (at most 2147483647); three times would overflow.
constexpr int kBillion = 1000000000;
// Thread time one case may take: what shows costs microseconds, even
// under the sanitizers.
constexpr double kPromptMs = 250;

// CPU time of the calling thread in milliseconds, so time spent preempted on a busy machine does
// not count against a case. 2 s and 500000 ns give 2000.5.
double ThreadMs() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

// Swaps the red and blue bytes: RGB(0xC0, 0x80, 0x40) is 0x4080C0 as a COLORREF and becomes the
// pixel 0xC08040, which is kInk.
constexpr uint32_t PixelOf(COLORREF c) { return (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF); }

// What each pixel should hold after the case drew on paper.
using Picture = std::function<uint32_t(int x, int y)>;

Picture Paper() {
  return [](int, int) { return kPaper; };
}
// `colour` inside r, paper elsewhere.
Picture Box(RECT r, uint32_t colour = kInk) {
  // Right and bottom are exclusive, as in a GDI RECT. The captures are copies, so the picture
  // outlives the arguments it was made from.
  return [=](int x, int y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom ? colour : kPaper; };
}
// For shapes no single box describes: `colour` wherever the predicate holds, paper elsewhere.
Picture Where(std::function<bool(int, int)> inked, uint32_t colour = kInk) {
  return [=](int x, int y) { return inked(x, y) ? colour : kPaper; };
}

// A pen and brush of the ink colours selected for the case's drawing.
struct Tools {
  // The pen takes the ink colour and the brush the other one, so a picture tells outline from
  // interior. The members are initialised in the order they are declared, which makes the pen and
  // brush exist before they are selected.
  explicit Tools(HDC dc, int pen_style = PS_SOLID, int pen_width = 1)
      : dc(dc),
        pen(CreatePen(pen_style, pen_width, kInkColour)),
        brush(CreateSolidBrush(kOtherColour)),
        old_pen(SelectObject(dc, pen)),
        old_brush(SelectObject(dc, brush)) {}
  // The old objects go back first: GDI does not delete a pen or brush properly while a DC still
  // has it selected.
  ~Tools() {
    SelectObject(dc, old_pen);
    SelectObject(dc, old_brush);
    DeleteObject(pen);
    DeleteObject(brush);
  }
  HDC dc;
  HPEN pen;
  HBRUSH brush;
  HGDIOBJ old_pen, old_brush;
};

void Fill(HDC dc, RECT r, COLORREF colour = kInkColour) {
  HBRUSH brush = CreateSolidBrush(colour);
  FillRect(dc, &r, brush);
  DeleteObject(brush);
}

// An 8 x 8 source: column x in the red channel, row y in the blue.
struct Source {
  Source() : surface(8, 8) {
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) surface.At(x, y) = Pixel(x, y);
  }
  // Static, so an expected picture can work out a source pixel after the Source itself is gone.
  // The largest index, 7, gives 0x10 + 0xE0 = 0xF0, which stays within its byte; (4, 0) gives
  // 0x900010.
  static uint32_t Pixel(int x, int y) { return uint32_t(0x10 + x * 0x20) << 16 | uint32_t(0x10 + y * 0x20); }
  TestSurface surface;
};

struct Case {
  std::string name;
  std::function<void(HDC)> draw;
  Picture want;
};

// Builds the table in full before the first case is drawn. Expected boxes are clipped by hand to
// the 64 x 48 surface.
std::vector<Case> Cases() {
  TEXTMETRIC metrics{};
  {
    // The height of the default font decides how many rows the wide text case should cover, so it
    // is measured on a scratch surface rather than written down.
    TestSurface s(8, 8);
    GetTextMetrics(s.dc, &metrics);
  }
  const int text_height = metrics.tmHeight;
  return {
      {"a fill 10^9 rows tall", [](HDC dc) { Fill(dc, RECT{10, -5, 30, kBillion}); }, Box({10, 0, 30, kH})},
      {"a fill 10^9 columns wide from the left", [](HDC dc) { Fill(dc, RECT{-kBillion, 5, 20, 9}); },
       Box({0, 5, 20, 9})},
      {"a fill of the whole int range", [](HDC dc) { Fill(dc, RECT{INT_MIN, INT_MIN, INT_MAX, INT_MAX}); },
       Box({0, 0, kW, kH})},
      {"a fill wholly above the surface", [](HDC dc) { Fill(dc, RECT{INT_MIN, INT_MIN, INT_MAX, -1}); }, Paper()},
      {"a fill of the int range within a clip",
       [](HDC dc) {
         IntersectClipRect(dc, 8, 8, 40, 40);
         Fill(dc, RECT{INT_MIN, INT_MIN, INT_MAX, INT_MAX});
       },
       Box({8, 8, 40, 40})},
      {"a fill of the int range beside an excluded hole",
       [](HDC dc) {
         ExcludeClipRect(dc, 8, 8, 40, 40);
         Fill(dc, RECT{INT_MIN, INT_MIN, INT_MAX, INT_MAX});
       },
       Where([](int x, int y) { return !(x >= 8 && x < 40 && y >= 8 && y < 40); })},
      {"a fill of the int range with both origins moved to its ends",
       [](HDC dc) {
         // Device = logical - window origin + viewport origin, so equal origins cancel and the
         // fill should cover everything. The step between does not fit 32 bits: INT_MIN - INT_MAX
         // is about -2^32 before INT_MAX is added back.
         SetViewportOrgEx(dc, INT_MAX, INT_MIN, nullptr);
         SetWindowOrgEx(dc, INT_MAX, INT_MIN, nullptr);
         Fill(dc, RECT{INT_MIN, INT_MIN, INT_MAX, INT_MAX});
       },
       Box({0, 0, kW, kH})},
      {"a frame 10^9 rows tall", [](HDC dc) {
         HBRUSH brush = CreateSolidBrush(kInkColour);
         // The top row is 10 and the side columns are 10 and 19, since the right edge 20 is
         // exclusive. The bottom row, at 10^9 - 1, is never seen.
         RECT r{10, 10, 20, kBillion};
         FrameRect(dc, &r, brush);
         DeleteObject(brush);
       },
       Where([](int x, int y) { return y >= 10 && ((x >= 10 && x < 20 && y == 10) || x == 10 || x == 19); })},
      {"a frame round the int range", [](HDC dc) {
         HBRUSH brush = CreateSolidBrush(kInkColour);
         // All four sides lie at the ends of the range, so nothing of the frame reaches the
         // surface.
         RECT r{INT_MIN, INT_MIN, INT_MAX, INT_MAX};
         FrameRect(dc, &r, brush);
         DeleteObject(brush);
       },
       Paper()},
      {"an inverted int range", [](HDC dc) {
         RECT r{INT_MIN, INT_MIN, INT_MAX, INT_MAX};
         InvertRect(dc, &r);
       },
       Box({0, 0, kW, kH}, kPaper ^ 0xFFFFFF)},
      {"a focus rectangle 2 * 10^9 wide", [](HDC dc) {
         // Only the top row 10 and the bottom row 19 cross the surface. Dots fall where x + y is
         // even, so on even columns of row 10 and odd columns of row 19, and they invert the
         // paper.
         RECT r{-kBillion, 10, kBillion, 20};
         DrawFocusRect(dc, &r);
       },
       Where([](int x, int y) { return (y == 10 || y == 19) && (x + y) % 2 == 0; }, kPaper ^ 0xFFFFFF)},
      {"an edge round the int range with its middle", [](HDC dc) {
         RECT r{INT_MIN, INT_MIN, INT_MAX, INT_MAX};
         // The edges themselves are out of sight, so only the middle, filled with the face colour,
         // shows.
         DrawEdge(dc, &r, EDGE_SUNKEN, BF_RECT | BF_MIDDLE | BF_ADJUST);
       },
       Box({0, 0, kW, kH}, PixelOf(GetSysColor(COLOR_3DFACE)))},
      {"a pattern 2^31 wide", [](HDC dc) {
         Tools tools(dc);
         // INT_MIN + INT_MAX = -1 is the exclusive right end, so this one stops just left of the
         // surface and rows 3 to 6 must remain paper. The next starts at -1 and covers the full
         // width.
         PatBlt(dc, INT_MIN, 3, INT_MAX, 4, PATCOPY);
         PatBlt(dc, -1, 10, INT_MAX, 4, PATCOPY);
       },
       Box({0, 10, kW, 14}, kOther)},
      {"a pattern mirrored by a width of INT_MIN", [](HDC dc) {
         Tools tools(dc);
         // PATCOPY uses only the brush, so there is no source DC.
         StretchBlt(dc, 20, 0, INT_MIN, 5, nullptr, 0, 0, 0, 0, PATCOPY);
       },
       Box({0, 0, 21, 5}, kOther)},  // a negative width reaches from x + width + 1 to x
      {"a copy to 10^9 left of the surface, 2^31 wide",
       [](HDC dc) {
         Source source;
         // Both x origins are -10^9, so they cancel and surface column x reads source column x.
         // Only columns 0 to 7 exist in the source; beyond them the paper stays.
         BitBlt(dc, -kBillion, 4, INT_MAX, 8, source.surface.dc, -kBillion, 0, SRCCOPY);
       },
       [](int x, int y) { return x < 8 && y >= 4 && y < 12 ? Source::Pixel(x, y - 4) : kPaper; }},
      {"a picture stretched 2 * 10^9 wide",
       [](HDC dc) {
         Source source;
         SetStretchBltMode(dc, HALFTONE);
         // Each of the 8 source columns becomes 2.5 * 10^8 pixels wide. Column 4 starts at -10^9 +
         // 4 * 2.5 * 10^8 = 0 and so fills the whole surface, while each source row takes 48 / 8 =
         // 6 rows.
         StretchBlt(dc, -kBillion, 0, 2 * kBillion, kH, source.surface.dc, 0, 0, 8, 8, SRCCOPY);
       },
       [](int, int y) { return Source::Pixel(4, y / 6); }},
      {"a picture stretched INT_MIN wide, mirrored",
       [](HDC dc) {
         Source source;
         // The destination runs from INT_MAX + INT_MIN + 1 = 0 to INT_MAX. Mirroring puts source
         // column 7 at its left end, 2^28 pixels wide, so no other column shows.
         StretchBlt(dc, INT_MAX, 0, INT_MIN, kH, source.surface.dc, 0, 0, 8, 8, SRCCOPY);
       },
       [](int, int y) { return Source::Pixel(7, y / 6); }},
      {"a source 2^31 wide shrunk into 16 pixels",
       [](HDC dc) {
         Source source;
         SetStretchBltMode(dc, HALFTONE);
         // Each destination pixel averages about 2^27 source columns. Source column 0 lies 2^30
         // columns in, which is 8 pixels, so the bitmap falls at x = 16: pixels 8 to 15 see only
         // what is left of it and 16 to 23 almost only what is right of it.
         StretchBlt(dc, 8, 8, 16, 8, source.surface.dc, -(1 << 30), 0, INT_MAX, 8, SRCCOPY);
       },
       [](int x, int y) {
         if (x < 8 || x >= 24 || y < 8 || y >= 16) return kPaper;
         return Source::Pixel(x < 16 ? 0 : 7, y - 8);  // the edges repeated: the bitmap is a speck of it
       }},
      {"a horizontal line across the int range",
       [](HDC dc) {
         Tools tools(dc);
         MoveToEx(dc, INT_MIN, 20, nullptr);
         LineTo(dc, INT_MAX, 20);
       },
       Box({0, 20, kW, 21})},
      {"a diagonal across the int range",
       [](HDC dc) {
         Tools tools(dc);
         MoveToEx(dc, INT_MIN, INT_MIN, nullptr);
         LineTo(dc, INT_MAX, INT_MAX);
       },
       Where([](int x, int y) { return x == y; })},
      // Slope 1/2 through (0, 0), 4 * 10^9 steps long: each pixel is the one
      // nearest the line, a half rounding away from where it started.
      {"a line of slope 1/2 drawn rightwards, under a clip",
       [](HDC dc) {
         Tools tools(dc);
         IntersectClipRect(dc, 10, 0, 50, kH);
         // At x = 11 the line is at y = 5.5; coming from above it rounds down the surface to 6,
         // which is (11 + 1) / 2.
         MoveToEx(dc, -2 * kBillion, -kBillion, nullptr);
         LineTo(dc, 2 * kBillion, kBillion);
       },
       Where([](int x, int y) { return x >= 10 && x < 50 && y == (x + 1) / 2; })},
      {"a line of slope 1/2 drawn leftwards",
       [](HDC dc) {
         Tools tools(dc);
         // The same line from its other end: at x = 11 the half now rounds to 5, so the direction
         // decides the tie.
         MoveToEx(dc, 2 * kBillion, kBillion, nullptr);
         LineTo(dc, -2 * kBillion, -kBillion);
       },
       Where([](int x, int y) { return y == x / 2; })},
      {"a line of slope 2 drawn upwards",
       [](HDC dc) {
         Tools tools(dc);
         // Here y is the long axis and x takes the rounding: at y = 11, x = 5.5 becomes 5, away
         // from the start on the right.
         MoveToEx(dc, kBillion, 2 * kBillion, nullptr);
         LineTo(dc, -kBillion, -2 * kBillion);
       },
       Where([](int x, int y) { return x == y / 2; })},
      {"a dashed line across the int range",
       [](HDC dc) {
         Tools tools(dc, PS_DASH);
         MoveToEx(dc, INT_MIN, 30, nullptr);
         LineTo(dc, INT_MAX, 30);
       },
       Where([](int x, int y) { return y == 30 && x % 8 < 6; })},  // 2^31 steps in: a whole dash period
      {"a line five wide, 2 * 10^9 long",
       [](HDC dc) {
         // Five rows centred on 24 are 22 to 26, hence the exclusive bottom of 27.
         Tools tools(dc, PS_SOLID, 5);
         MoveToEx(dc, -kBillion, 24, nullptr);
         LineTo(dc, kBillion, 24);
       },
       Box({0, 22, kW, 27})},
      {"a pen 10^9 wide", [](HDC dc) {
         // The line is one pixel long, but half the pen's width reaches 5 * 10^8 pixels each way.
         Tools tools(dc, PS_SOLID, kBillion);
         MoveToEx(dc, 0, 0, nullptr);
         LineTo(dc, 1, 0);
       },
       Box({0, 0, kW, kH})},
      {"a rectangle of the int range", [](HDC dc) {
         Tools tools(dc);
         Rectangle(dc, INT_MIN, INT_MIN, INT_MAX, INT_MAX);
       },
       Box({0, 0, kW, kH}, kOther)},
      {"an ellipse 10^9 wide", [](HDC dc) {
         Tools tools(dc);
         // Near its centre so wide an ellipse is flat to far less than a pixel, so the outline
         // shows as the whole top and bottom rows with brush between.
         Ellipse(dc, 32 - kBillion / 2, 0, 32 + kBillion / 2, kH);
       },
       [](int, int y) { return y == 0 || y == kH - 1 ? kInk : kOther; }},
      {"an ellipse of the int range", [](HDC dc) {
         Tools tools(dc);
         Ellipse(dc, INT_MIN, INT_MIN, INT_MAX, INT_MAX);
       },
       Box({0, 0, kW, kH}, kOther)},
      {"a rectangle with corners rounded 10^9", [](HDC dc) {
         Tools tools(dc);
         // The surface lies within 74 pixels of the left edge, where the corner's curve is still
         // hundreds of millions of rows down, so it is outside the shape and gets neither pen nor
         // brush.
         RoundRect(dc, -10, -10, kBillion, kBillion, kBillion, kBillion);
       },
       Paper()},  // the corner's curve passes far below and right of the surface
      {"a triangle 2 * 10^9 tall", [](HDC dc) {
         Tools tools(dc);
         // At y = 0 the triangle is still 10^9 pixels wide, so its slanted sides stay far from the
         // surface.
         const POINT points[] = {{-kBillion, -kBillion}, {kBillion, -kBillion}, {0, kBillion}};
         Polygon(dc, points, 3);
       },
       Box({0, 0, kW, kH}, kOther)},
      {"a polygon at the ends of the int range", [](HDC dc) {
         Tools tools(dc);
         const POINT points[] = {{INT_MIN, INT_MIN}, {INT_MAX, INT_MIN}, {INT_MAX, INT_MAX}, {INT_MIN, INT_MAX}};
         Polygon(dc, points, 4);
       },
       Box({0, 0, kW, kH}, kOther)},
      {"a region of the int range moved by INT_MAX, filled", [](HDC dc) {
         HRGN region = CreateRectRgn(INT_MIN, INT_MIN, INT_MAX, INT_MAX);
         OffsetRgn(region, INT_MAX, 0);  // from -1 on
         HBRUSH brush = CreateSolidBrush(kInkColour);
         // The region's left end, -1, lands on device column 15. Its right end, moved by INT_MAX,
         // no longer fits an int, yet the fill must still reach the surface's right side.
         SetViewportOrgEx(dc, 16, 8, nullptr);
         FillRgn(dc, region, brush);
         DeleteObject(brush);
         DeleteObject(region);
       },
       Box({15, 0, kW, kH})},
      {"an elliptic region 2 * 10^9 tall, refused rather than made row by row", [](HDC dc) {
         HRGN region = CreateEllipticRgn(-kBillion, -kBillion, kBillion, kBillion);
         HBRUSH brush = CreateSolidBrush(kInkColour);
         // A region that was made would cover the surface with ink, so the paper expected here
         // also shows that none was.
         if (region) FillRgn(dc, region, brush);
         DeleteObject(brush);
         DeleteObject(region);
       },
       Paper()},
      {"a text's opaque box of the int range", [](HDC dc) {
         RECT r{INT_MIN, INT_MIN, INT_MAX, INT_MAX};
         SetBkColor(dc, kInkColour);
         // The letter starts at INT_MAX and is never seen; only the box, in the background colour,
         // shows.
         ExtTextOut(dc, INT_MAX, INT_MAX, ETO_OPAQUE, &r, "x", 1, nullptr);
       },
       Box({0, 0, kW, kH})},
      {"text from the far left, its letters INT_MAX apart", [](HDC dc) {
         SetTextCharacterExtra(dc, INT_MAX);
         // Text and background share one colour because the second letter does land on the
         // surface, at INT_MIN + INT_MAX plus the first one's width. Its shape then cannot affect
         // the expected box.
         SetBkColor(dc, kInkColour);
         SetTextColor(dc, kInkColour);
         TextOut(dc, INT_MIN, 0, "abcdefgh", 8);
       },
       Box({0, 0, kW, text_height})},  // its box, 8 * 2^31 long from -2^31, reaches over the surface
      {"text centred in the int range's upper half", [](HDC dc) {
         // Centring puts the letter near x = 0, within the surface's columns, but near y = -2^30.
         // Only the vertical position keeps it out of sight.
         RECT r{INT_MIN, INT_MIN, INT_MAX, -100};
         DrawText(dc, "x", 1, &r, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
       },
       Paper()},
  };
}

TEST(FarDrawing, EachPrimitivePaintsOnlyWhatShowsAndPromptly) {
  // The font is made once, before any case is timed.
  {
    TestSurface warm(8, 8);
    TextOut(warm.dc, 0, 0, "x", 1);
  }
  for (const Case& c : Cases()) {
    // A new surface and DC for each case keep clips, origins and text settings from leaking into
    // the next.
    TestSurface s(kW, kH);
    s.Fill(kPaper);
    // The clock runs round the drawing alone; making the surface and checking its pixels are not
    // counted.
    const double start = ThreadMs();
    c.draw(s.dc);
    const double spent = ThreadMs() - start;
    EXPECT_LT(spent, kPromptMs) << c.name;
    int wrong = 0;
    std::string first;
    for (int y = 0; y < kH; ++y) {
      for (int x = 0; x < kW; ++x) {
        // The top byte is masked off, as the expected colours hold only red, green and blue.
        const uint32_t want = c.want(x, y), got = s.At(x, y) & 0xFFFFFF;
        if (got == want) continue;
        // Only the first difference is described, so a wrong case reports one line instead of up
        // to 3072.
        if (wrong++ == 0) {
          char where[96];
          std::snprintf(where, sizeof where, " first at (%d, %d): %06X, not %06X", x, y, got, want);
          first = where;
        }
      }
    }
    EXPECT_EQ(wrong, 0) << c.name << first;
  }
}

}  // namespace
