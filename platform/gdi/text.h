// Fonts and text. Narrow text is GBK; a lone lead byte at the end of a text
// is dropped. Wide text is UTF-32 (wchar_t on this platform).
#pragma once

#include "platform/gdi/gdi_types.h"

HFONT CreateFontIndirect(const LOGFONT* log);
inline HFONT CreateFontIndirectA(const LOGFONT* log) { return CreateFontIndirect(log); }
HFONT CreateFont(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                 DWORD underline, DWORD strike_out, DWORD charset, DWORD out_precision,
                 DWORD clip_precision, DWORD quality, DWORD pitch_and_family, LPCSTR face);
inline HFONT CreateFontA(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                         DWORD underline, DWORD strike_out, DWORD charset, DWORD out_precision,
                         DWORD clip_precision, DWORD quality, DWORD pitch_and_family, LPCSTR face) {
  return CreateFont(height, width, escapement, orientation, weight, italic, underline, strike_out, charset,
                    out_precision, clip_precision, quality, pitch_and_family, face);
}

// Drawn at the reference point the text alignment names; rotated by the
// font's escapement. In OPAQUE mode the text cell is filled with the
// background colour first.
BOOL TextOut(HDC dc, int x, int y, LPCSTR text, int length);
BOOL TextOutW(HDC dc, int x, int y, const wchar_t* text, int length);
// ETO_OPAQUE fills `rect` with the background colour; ETO_CLIPPED clips to
// it; `dx`, when given, holds each character's advance.
BOOL ExtTextOut(HDC dc, int x, int y, UINT options, const RECT* rect, LPCSTR text, UINT length,
                const INT* dx);

BOOL GetTextExtentPoint32(HDC dc, LPCSTR text, int length, SIZE* size);
BOOL GetTextExtentPoint32W(HDC dc, const wchar_t* text, int length, SIZE* size);
inline BOOL GetTextExtentPoint(HDC dc, LPCSTR text, int length, SIZE* size) {
  return GetTextExtentPoint32(dc, text, length, size);
}
BOOL GetTextMetrics(HDC dc, TEXTMETRIC* metrics);
int GetTextFace(HDC dc, int size, LPSTR out);
// Ours: a number for the font a LOGFONT draws with, never 0. LOGFONTs that
// differ only in face names that land on the same face draw with the same
// font and get the same number while it is kept; a number is never given
// to another font. A text control measures each font once by it, however
// many names a peer writes for it.
uint64_t FontIdentity(const LOGFONT& log);

// A length of -1 means up to the terminating zero. Returns the text's
// height; with DT_CALCRECT only measures and sets the rectangle's right
// and bottom.
int DrawText(HDC dc, LPCSTR text, int length, LPRECT rect, UINT format);
int DrawTextW(HDC dc, const wchar_t* text, int length, LPRECT rect, UINT format);
