/*
 * Chooses font size, pitch and start position so that single- and double-byte text fits a box,
 * counting each byte as half the size wide. Each pass derives these from the byte count; text that
 * is too long is cut to end in dots, and without a fixed size the pass then starts again. Results
 * go to `attr` and the returned point, and `text` itself may change.
 */
#include "engine/text/fit_text.h"

#include <algorithm>

namespace {

constexpr int32_t kSmallestSize = 12;

int32_t Divide(int32_t a, int32_t b) { return b == 0 ? 0 : a / b; }

// Ends the text with "..", taking three or four bytes so that no
// double-byte character is cut in half.
void EndWithDots(std::string& text) {
  if (text.size() < 4) return;
  int high = 0;
  for (size_t i = text.size() - 4; i < text.size(); ++i) high += uint8_t(text[i]) >= 128;
  // If the last four bytes are a character's second byte, a whole double-byte character and a
  // letter, 3 are high, 5 - 3 is even and 3 are cut, so the earlier character keeps both bytes.
  const size_t cut = (5 - high) % 2 == 0 ? 3 : 4;
  text.resize(text.size() - cut);
  text += "..";
}

struct Counts {
  int32_t singles = 0, doubles = 0;
  bool firstIsDouble = false;
};

Counts Count(const std::string& text) {
  Counts c;
  for (size_t i = 0; i < text.size();) {
    const bool two = uint8_t(text[i]) >= 129 && i + 1 < text.size();
    if (i == 0) c.firstIsDouble = two;
    two ? ++c.doubles : ++c.singles;
    i += two ? 2 : 1;
  }
  return c;
}

}  // namespace

POINT FitTextInBox(int32_t width, int32_t height, std::string& text, FontAttributes& attr, int32_t mh, int32_t mv,
                   int32_t fixedSize) {
  bool dotted = false;
  const int32_t smallest = std::max(std::min(width, height) / 5, kSmallestSize);
  for (;;) {
    int32_t n = int32_t(text.size());
    // With no margin given, half a size stays free at each side: width 100 and 8 bytes give 200 /
    // 10 = 20, so 80 of text and twice 10.
    int32_t s = mh == 0 ? 2 * width / (n + 2) : Divide(2 * (width - 2 * mh), n);
    s = mv == 0 ? std::min(s, int32_t(height / 1.5)) : std::min(s, height - 2 * mv);
    int32_t margin = mh == 0 ? s / 2 : mh;
    int32_t size = (fixedSize ? fixedSize : s) & ~1;
    if (fixedSize) {
      while (width - 2 * margin - size * n / 2 < 0) {
        if (n < 3) {
          // One or two bytes are left and still too wide: the text is emptied and `attr` stays as
          // it was.
          text.clear();
          return {0, 0};
        }
        if (n <= 4) {
          text.resize(uint8_t(text[0]) >= 129 ? 2 : 1);
        } else {
          EndWithDots(text);
          dotted = true;
        }
        n = int32_t(text.size());
      }
    }
    const Counts c = Count(text);
    // The first character has no gap before it; each later single-byte character counts one pitch
    // and each double-byte one two.
    const int32_t a = c.singles - (n > 0 && !c.firstIsDouble ? 1 : 0);
    const int32_t b = c.doubles - (c.firstIsDouble ? 1 : 0);
    const int32_t w = size * n / 2;
    margin = std::max(margin, Divide(width - w, a + 2 + 2 * b));
    int32_t y = (height - size) / 2;
    int32_t pitch = (n > 2 || (n > 1 && c.singles > 0)) ? Divide(width - 2 * margin - w, a + 2 * b) : 0;
    int32_t rowSpacing = 0;
    int32_t x = (width - (a + 2 * b) * pitch - w) / 2;

    if (n > 0 && n % 4 == 0 && c.singles == 0 && !dotted && !fixedSize) {
      // Two rows for 8 bytes in a 100 by 90 box without margins: s2 is min(33, 30) = 30 against 20
      // in one row, y is (90 - 60) / 3 = 10 and rowSpacing 90 - 2 * 40 = 10.
      int32_t s2 = mh == 0 ? 2 * width / (n / 2 + 2) : 4 * (width - 2 * mh) / n;
      s2 = mv == 0 ? std::min(s2, height / 3) : std::min(s2, (height - 2 * mv) / 2);
      if (mh == 0) margin = s2 / 2;
      if (size <= s2) {
        size = s2 & ~1;
        const int32_t gaps = (2 * b - 2) / 2;
        const int32_t w2 = size * n / 4;
        margin = std::max(margin, (width - w2) / (gaps + 2));
        y = std::max(mv, (height - 4 * (s2 / 2)) / 3);
        pitch = n == 4 ? 0 : Divide(width - 2 * margin - w2, gaps);
        x = (width - gaps * pitch - w2) / 2;
        rowSpacing = height - 2 * (size + y);
      }
    }
    // Each cut takes off one or two bytes, so the loop ends: at four bytes or fewer the size is
    // accepted however small.
    if (!fixedSize && size < smallest && n > 4) {
      EndWithDots(text);
      dotted = true;
      continue;
    }
    attr.size = attr.doubleAdvance = size;
    attr.pitch = pitch;
    attr.rowSpacing = rowSpacing;
    attr.leftMargin = x;
    return {x, y};
  }
}
