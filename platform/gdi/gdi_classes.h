// MFC's GDI wrappers: each owns the handle it created or attached and
// deletes it with itself. FromHandle gives a temporary wrapper that owns
// nothing (kept per thread, as MFC keeps them), which is what SelectObject
// hands back for the object that was selected before.
#pragma once

#include "platform/core/cstring.h"
#include "platform/gdi/bitmaps.h"
#include "platform/gdi/blit.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/geometry.h"
#include "platform/gdi/regions.h"
#include "platform/gdi/text.h"

// Wraps GDI handles and device contexts in C++ classes whose methods mostly forward to the global
// function of the same name. The object classes share one handle field in their base: a Create
// method passes the new handle to Attach, and a typed conversion operator gives it back to GDI
// calls. A CDC holds a device context, into which these objects are selected before its drawing
// methods use them. The usual order is create, select, draw, select the previous object back and
// then release the wrapper, since GDI does not delete a pen or brush that is still selected.
class CGdiObject {
 public:
  CGdiObject() = default;
  // Copying is barred because two wrappers with the same handle would both try to delete it.
  CGdiObject(const CGdiObject&) = delete;
  CGdiObject& operator=(const CGdiObject&) = delete;
  // Virtual, so deleting a pen or font through a CGdiObject pointer is well defined. The derived
  // classes add no fields and need no destructor of their own.
  virtual ~CGdiObject() { DeleteObject(); }

  HGDIOBJ m_hObject = nullptr;

  HGDIOBJ GetSafeHandle() const { return m_hObject; }
  operator HGDIOBJ() const { return m_hObject; }  // NOLINT
  BOOL Attach(HGDIOBJ object);
  HGDIOBJ Detach();
  BOOL DeleteObject();
  // Returns the number of bytes written, 0 on failure. The leading :: is needed here and in the
  // wrappers below, because plain name lookup would stop at the member of the same name.
  int GetObject(int size, LPVOID out) const { return ::GetObject(m_hObject, size, out); }
  BOOL CreateStockObject(int index);
  static CGdiObject* FromHandle(HGDIOBJ object);
};

class CPen : public CGdiObject {
 public:
  CPen() = default;
  // A constructor has no result, so the BOOL from CreatePen is dropped. A caller that cares about
  // failure must check the handle afterwards.
  CPen(int style, int width, COLORREF color) { CreatePen(style, width, color); }
  BOOL CreatePen(int style, int width, COLORREF color) { return Attach(::CreatePen(style, width, color)); }
  BOOL CreatePenIndirect(const LOGPEN* pen) { return Attach(::CreatePenIndirect(pen)); }
  int GetLogPen(LOGPEN* out) const { return GetObject(sizeof(LOGPEN), out); }
  operator HPEN() const { return static_cast<HPEN>(m_hObject); }  // NOLINT
  static CPen* FromHandle(HPEN pen);
};

class CBrush : public CGdiObject {
 public:
  CBrush() = default;
  // Explicit, so that a bare COLORREF is not silently turned into a temporary brush.
  explicit CBrush(COLORREF color) { CreateSolidBrush(color); }
  BOOL CreateSolidBrush(COLORREF color) { return Attach(::CreateSolidBrush(color)); }
  BOOL CreateBrushIndirect(const LOGBRUSH* brush) { return Attach(::CreateBrushIndirect(brush)); }
  // Reads the system colour once and makes an ordinary solid brush from it. The brush keeps that
  // colour if the system colour changes later.
  BOOL CreateSysColorBrush(int index) { return Attach(::CreateSolidBrush(::GetSysColor(index))); }
  int GetLogBrush(LOGBRUSH* out) const { return GetObject(sizeof(LOGBRUSH), out); }
  operator HBRUSH() const { return static_cast<HBRUSH>(m_hObject); }  // NOLINT
  static CBrush* FromHandle(HBRUSH brush);
};

class CFont : public CGdiObject {
 public:
  BOOL CreateFontIndirect(const LOGFONT* log) { return Attach(::CreateFontIndirect(log)); }
  BOOL CreateFont(int height, int width, int escapement, int orientation, int weight, BYTE italic,
                  BYTE underline, BYTE strike_out, BYTE charset, BYTE out_precision,
                  BYTE clip_precision, BYTE quality, BYTE pitch_and_family, LPCSTR face) {
    return Attach(::CreateFont(height, width, escapement, orientation, weight, italic, underline,
                               strike_out, charset, out_precision, clip_precision, quality,
                               pitch_and_family, face));
  }
  // Size in tenths of a point, at 96 pixels per inch.
  BOOL CreatePointFont(int point_size, LPCSTR face, class CDC* dc = nullptr);
  int GetLogFont(LOGFONT* out) const { return GetObject(sizeof(LOGFONT), out); }
  operator HFONT() const { return static_cast<HFONT>(m_hObject); }  // NOLINT
  static CFont* FromHandle(HFONT font);
};

class CBitmap : public CGdiObject {
 public:
  // With null bits the bitmap is created but its pixels are undefined, so paint it before reading
  // it. Rows in the supplied bits are padded to 16-bit boundaries.
  BOOL CreateBitmap(int width, int height, UINT planes, UINT bits_per_pixel, const void* bits) {
    return Attach(::CreateBitmap(width, height, planes, bits_per_pixel, bits));
  }
  // The format follows the bitmap selected in the given DC. A new memory DC holds a 1x1 monochrome
  // bitmap, so pass the window or screen DC to get a colour one.
  BOOL CreateCompatibleBitmap(class CDC* dc, int width, int height);
  int GetBitmap(BITMAP* out) const { return GetObject(sizeof(BITMAP), out); }
  DWORD GetBitmapBits(DWORD count, LPVOID bits) const {
    return DWORD(::GetBitmapBits(static_cast<HBITMAP>(m_hObject), LONG(count), bits));
  }
  DWORD SetBitmapBits(DWORD count, const void* bits) {
    return DWORD(::SetBitmapBits(static_cast<HBITMAP>(m_hObject), count, bits));
  }
  operator HBITMAP() const { return static_cast<HBITMAP>(m_hObject); }  // NOLINT
  static CBitmap* FromHandle(HBITMAP bitmap);
};

class CRgn : public CGdiObject {
 public:
  // The right and bottom edges are exclusive: (0, 0, 10, 10) covers pixels 0 to 9 each way.
  BOOL CreateRectRgn(int l, int t, int r, int b) { return Attach(::CreateRectRgn(l, t, r, b)); }
  BOOL CreateRectRgnIndirect(LPCRECT r) { return Attach(::CreateRectRgnIndirect(r)); }
  BOOL CreateEllipticRgn(int l, int t, int r, int b) { return Attach(::CreateEllipticRgn(l, t, r, b)); }
  BOOL CreateRoundRectRgn(int l, int t, int r, int b, int w, int h) {
    return Attach(::CreateRoundRectRgn(l, t, r, b, w, h));
  }
  BOOL CreatePolygonRgn(const POINT* points, int count, int mode) {
    return Attach(::CreatePolygonRgn(points, count, mode));
  }
  // Writes into the region this object already holds, so one must have been created first, even an
  // empty one. The result is a region kind such as SIMPLEREGION, or ERROR.
  int CombineRgn(const CRgn* a, const CRgn* b, int mode) {
    return ::CombineRgn(*this, a ? HRGN(*a) : nullptr, b ? HRGN(*b) : nullptr, mode);
  }
  // RGN_COPY reads just the first operand, which is why the second may be null.
  int CopyRgn(const CRgn* src) { return CombineRgn(src, nullptr, RGN_COPY); }
  void SetRectRgn(int l, int t, int r, int b) { ::SetRectRgn(*this, l, t, r, b); }
  void SetRectRgn(LPCRECT r) { ::SetRectRgn(*this, r->left, r->top, r->right, r->bottom); }
  int OffsetRgn(int dx, int dy) { return ::OffsetRgn(*this, dx, dy); }
  int OffsetRgn(POINT p) { return OffsetRgn(p.x, p.y); }
  int GetRgnBox(LPRECT out) const { return ::GetRgnBox(*this, out); }
  BOOL PtInRegion(int x, int y) const { return ::PtInRegion(*this, x, y); }
  BOOL PtInRegion(POINT p) const { return PtInRegion(p.x, p.y); }
  BOOL RectInRegion(LPCRECT r) const { return ::RectInRegion(*this, r); }
  // Unlike the operands of CombineRgn, the pointer is dereferenced unchecked and must not be null.
  BOOL EqualRgn(const CRgn* other) const { return ::EqualRgn(*this, *other); }
  operator HRGN() const { return static_cast<HRGN>(m_hObject); }  // NOLINT
  static CRgn* FromHandle(HRGN region);
};

class CDC {
 public:
  CDC() = default;
  CDC(const CDC&) = delete;
  CDC& operator=(const CDC&) = delete;
  // Deletes a DC it made or attached, as MFC's CDC does.
  virtual ~CDC();

  HDC m_hDC = nullptr;
  // The inline queries below, such as GetDeviceCaps and GetTextMetrics, read m_hDC, so changing
  // this handle does not affect them.
  HDC m_hAttribDC = nullptr;

  HDC GetSafeHdc() const { return m_hDC; }
  operator HDC() const { return m_hDC; }  // NOLINT
  BOOL Attach(HDC dc);
  HDC Detach();
  BOOL CreateCompatibleDC(CDC* dc);
  BOOL DeleteDC();
  static CDC* FromHandle(HDC dc);

  int SaveDC() { return ::SaveDC(m_hDC); }
  // Takes the number SaveDC returned, or -1 for the latest save. If two saves returned 1 and 2,
  // RestoreDC(1) goes back to the first and discards both.
  BOOL RestoreDC(int saved) { return ::RestoreDC(m_hDC, saved); }
  int GetDeviceCaps(int index) const { return ::GetDeviceCaps(m_hDC, index); }

  CGdiObject* SelectObject(CGdiObject* object);
  // The overload is picked from the pointer's static type, so the previous pen comes back as a
  // CPen without a cast.
  CPen* SelectObject(CPen* pen);
  CBrush* SelectObject(CBrush* brush);
  CFont* SelectObject(CFont* font);
  CBitmap* SelectObject(CBitmap* bitmap);
  // Regions differ from the other objects: the result is the region's kind, not the previous
  // object. GDI clips with a copy, so the region can be changed or deleted afterwards.
  int SelectObject(CRgn* region) { return SelectClipRgn(region); }
  CGdiObject* SelectStockObject(int index);
  CPen* GetCurrentPen() const;
  CBrush* GetCurrentBrush() const;
  CFont* GetCurrentFont() const;
  CBitmap* GetCurrentBitmap() const;

  COLORREF SetTextColor(COLORREF c) { return ::SetTextColor(m_hDC, c); }
  COLORREF GetTextColor() const { return ::GetTextColor(m_hDC); }
  COLORREF SetBkColor(COLORREF c) { return ::SetBkColor(m_hDC, c); }
  COLORREF GetBkColor() const { return ::GetBkColor(m_hDC); }
  int SetBkMode(int mode) { return ::SetBkMode(m_hDC, mode); }
  int GetBkMode() const { return ::GetBkMode(m_hDC); }
  UINT SetTextAlign(UINT align) { return ::SetTextAlign(m_hDC, align); }
  int SetTextCharacterExtra(int extra) { return ::SetTextCharacterExtra(m_hDC, extra); }
  // After choosing HALFTONE, call SetBrushOrg, or the brush pattern can be misaligned.
  int SetStretchBltMode(int mode) { return ::SetStretchBltMode(m_hDC, mode); }
  int GetStretchBltMode() const { return ::GetStretchBltMode(m_hDC); }
  int SetROP2(int rop2) { return ::SetROP2(m_hDC, rop2); }
  int SetGraphicsMode(int mode) { return ::SetGraphicsMode(m_hDC, mode); }
  int SetMapMode(int mode) { return ::SetMapMode(m_hDC, mode); }
  int SetPolyFillMode(int mode) { return ::SetPolyFillMode(m_hDC, mode); }
  CPoint SetBrushOrg(int x, int y);
  CPoint SetBrushOrg(POINT p) { return SetBrushOrg(p.x, p.y); }
  CPoint SetViewportOrg(int x, int y);
  CPoint SetViewportOrg(POINT p) { return SetViewportOrg(p.x, p.y); }
  CPoint OffsetViewportOrg(int dx, int dy);
  CPoint GetViewportOrg() const;
  // In MM_TEXT, device = logical - window origin + viewport origin. With window origin (0, 20) and
  // viewport origin (10, 0), logical (5, 50) lands on device (15, 30).
  CPoint SetWindowOrg(int x, int y);
  CPoint SetWindowOrg(POINT p) { return SetWindowOrg(p.x, p.y); }
  CPoint GetWindowOrg() const;

  // A null region removes the clipping. Region coordinates are device units, while
  // IntersectClipRect takes logical ones, so the two differ once an origin has moved.
  int SelectClipRgn(CRgn* region) { return ::SelectClipRgn(m_hDC, region ? HRGN(*region) : nullptr); }
  int SelectClipRgn(CRgn* region, int mode) {
    return ::ExtSelectClipRgn(m_hDC, region ? HRGN(*region) : nullptr, mode);
  }
  // Can only shrink the clip area. To widen it again, bracket the call with SaveDC and RestoreDC.
  int IntersectClipRect(int l, int t, int r, int b) { return ::IntersectClipRect(m_hDC, l, t, r, b); }
  int IntersectClipRect(LPCRECT r) { return IntersectClipRect(r->left, r->top, r->right, r->bottom); }
  int ExcludeClipRect(int l, int t, int r, int b) { return ::ExcludeClipRect(m_hDC, l, t, r, b); }
  int ExcludeClipRect(LPCRECT r) { return ExcludeClipRect(r->left, r->top, r->right, r->bottom); }
  int GetClipBox(LPRECT out) const { return ::GetClipBox(m_hDC, out); }
  BOOL PtVisible(int x, int y) const { return ::PtVisible(m_hDC, x, y); }
  BOOL PtVisible(POINT p) const { return PtVisible(p.x, p.y); }
  BOOL RectVisible(LPCRECT r) const { return ::RectVisible(m_hDC, r); }

  // The source may be null for operations that read no source pixels, such as PATCOPY or
  // BLACKNESS.
  BOOL BitBlt(int x, int y, int w, int h, CDC* src, int sx, int sy, DWORD rop) {
    return ::BitBlt(m_hDC, x, y, w, h, src ? src->m_hDC : nullptr, sx, sy, rop);
  }
  BOOL StretchBlt(int x, int y, int w, int h, CDC* src, int sx, int sy, int sw, int sh, DWORD rop) {
    return ::StretchBlt(m_hDC, x, y, w, h, src ? src->m_hDC : nullptr, sx, sy, sw, sh, rop);
  }
  BOOL PatBlt(int x, int y, int w, int h, DWORD rop) { return ::PatBlt(m_hDC, x, y, w, h, rop); }
  BOOL TransparentBlt(int x, int y, int w, int h, CDC* src, int sx, int sy, int sw, int sh, UINT key) {
    return ::TransparentBlt(m_hDC, x, y, w, h, src ? src->m_hDC : nullptr, sx, sy, sw, sh, key);
  }

  void FillRect(LPCRECT r, CBrush* brush) { ::FillRect(m_hDC, r, brush ? HBRUSH(*brush) : nullptr); }
  void FillSolidRect(LPCRECT r, COLORREF color);
  void FillSolidRect(int x, int y, int cx, int cy, COLORREF color);
  void FrameRect(LPCRECT r, CBrush* brush) { ::FrameRect(m_hDC, r, brush ? HBRUSH(*brush) : nullptr); }
  void InvertRect(LPCRECT r) { ::InvertRect(m_hDC, r); }
  // Drawn by XOR, so a second call with the same rectangle erases it.
  void DrawFocusRect(LPCRECT r) { ::DrawFocusRect(m_hDC, r); }
  void Draw3dRect(LPCRECT r, COLORREF top_left, COLORREF bottom_right);
  void Draw3dRect(int x, int y, int cx, int cy, COLORREF top_left, COLORREF bottom_right);
  BOOL DrawEdge(LPRECT r, UINT edge, UINT flags) { return ::DrawEdge(m_hDC, r, edge, flags); }
  // Region and brush are both dereferenced here, so neither may be null, whereas FillRect accepts
  // a null brush pointer.
  BOOL FillRgn(CRgn* region, CBrush* brush) { return ::FillRgn(m_hDC, *region, *brush); }
  BOOL FrameRgn(CRgn* region, CBrush* brush, int w, int h) { return ::FrameRgn(m_hDC, *region, *brush, w, h); }
  BOOL PaintRgn(CRgn* region) { return ::PaintRgn(m_hDC, *region); }

  CPoint MoveTo(int x, int y);
  CPoint MoveTo(POINT p) { return MoveTo(p.x, p.y); }
  CPoint GetCurrentPosition() const;
  // Starts at the current position, moves it to (x, y) and leaves that end pixel undrawn. From (0,
  // 0), LineTo(5, 0) paints x = 0 to 4.
  BOOL LineTo(int x, int y) { return ::LineTo(m_hDC, x, y); }
  BOOL LineTo(POINT p) { return LineTo(p.x, p.y); }
  BOOL Polyline(const POINT* points, int count) { return ::Polyline(m_hDC, points, count); }
  BOOL Polygon(const POINT* points, int count) { return ::Polygon(m_hDC, points, count); }
  // Outlines with the selected pen and fills with the selected brush. Select NULL_BRUSH to keep
  // the interior untouched.
  BOOL Rectangle(int l, int t, int r, int b) { return ::Rectangle(m_hDC, l, t, r, b); }
  BOOL Rectangle(LPCRECT r) { return Rectangle(r->left, r->top, r->right, r->bottom); }
  BOOL Ellipse(int l, int t, int r, int b) { return ::Ellipse(m_hDC, l, t, r, b); }
  BOOL Ellipse(LPCRECT r) { return Ellipse(r->left, r->top, r->right, r->bottom); }
  BOOL RoundRect(int l, int t, int r, int b, int w, int h) { return ::RoundRect(m_hDC, l, t, r, b, w, h); }
  BOOL RoundRect(LPCRECT r, POINT p) { return RoundRect(r->left, r->top, r->right, r->bottom, p.x, p.y); }
  COLORREF SetPixel(int x, int y, COLORREF c) { return ::SetPixel(m_hDC, x, y, c); }
  COLORREF SetPixel(POINT p, COLORREF c) { return SetPixel(p.x, p.y, c); }
  COLORREF GetPixel(int x, int y) const { return ::GetPixel(m_hDC, x, y); }
  COLORREF GetPixel(POINT p) const { return GetPixel(p.x, p.y); }

  BOOL TextOut(int x, int y, LPCSTR text, int length) { return ::TextOut(m_hDC, x, y, text, length); }
  BOOL TextOut(int x, int y, const CString& text) { return TextOut(x, y, text, text.GetLength()); }
  // dx holds one advance per character, or is null for the font's own spacing. The text needs no
  // terminator because length bounds it.
  BOOL ExtTextOut(int x, int y, UINT options, LPCRECT r, LPCSTR text, UINT length, const INT* dx) {
    return ::ExtTextOut(m_hDC, x, y, options, r, text, length, dx);
  }
  BOOL ExtTextOut(int x, int y, UINT options, LPCRECT r, const CString& text, const INT* dx) {
    return ExtTextOut(x, y, options, r, text, UINT(text.GetLength()), dx);
  }
  // The rectangle comes before the format but after the length, as in GDI. A length of -1 means
  // null-terminated text, and the result is the text height.
  int DrawText(LPCSTR text, int length, LPRECT r, UINT format) { return ::DrawText(m_hDC, text, length, r, format); }
  int DrawText(const CString& text, LPRECT r, UINT format) { return DrawText(text, text.GetLength(), r, format); }
  CSize GetTextExtent(LPCSTR text, int length) const;
  CSize GetTextExtent(const CString& text) const { return GetTextExtent(text, text.GetLength()); }
  CSize GetOutputTextExtent(const CString& text) const { return GetTextExtent(text); }
  BOOL GetTextMetrics(TEXTMETRIC* out) const { return ::GetTextMetrics(m_hDC, out); }
  BOOL GetOutputTextMetrics(TEXTMETRIC* out) const { return GetTextMetrics(out); }
  // The size counts the terminating null, so a longer face name is cut to size - 1 characters.
  int GetTextFace(int size, LPSTR out) const { return ::GetTextFace(m_hDC, size, out); }
};
