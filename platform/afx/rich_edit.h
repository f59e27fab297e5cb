// The rich-text control ("RichEdit20A"): text held as runs of characters
// with their formats (size in twips, colour, face, bold, italic, underline,
// link) and embedded pictures, laid out in wrapped lines. Positions count
// characters (a GBK double-byte character is one; a picture is one).
// A click on a link sends EN_LINK with the link's range when the event mask
// asks for ENM_LINK. With EM_AUTOURLDETECT on, web addresses (http://,
// https://, ftp://, file://, mailto: and www. up to a blank, a quote, an
// angle bracket or text that is not ASCII) become links as they are written.
#pragma once

#include "platform/afx/controls.h"

constexpr DWORD CFM_BOLD = 0x00000001;
constexpr DWORD CFM_ITALIC = 0x00000002;
constexpr DWORD CFM_UNDERLINE = 0x00000004;
constexpr DWORD CFM_STRIKEOUT = 0x00000008;
constexpr DWORD CFM_PROTECTED = 0x00000010;
constexpr DWORD CFM_LINK = 0x00000020;
constexpr DWORD CFM_SIZE = 0x80000000;
constexpr DWORD CFM_COLOR = 0x40000000;
constexpr DWORD CFM_FACE = 0x20000000;
constexpr DWORD CFM_OFFSET = 0x10000000;
constexpr DWORD CFM_CHARSET = 0x08000000;
constexpr DWORD CFE_BOLD = CFM_BOLD;
constexpr DWORD CFE_ITALIC = CFM_ITALIC;
constexpr DWORD CFE_UNDERLINE = CFM_UNDERLINE;
constexpr DWORD CFE_LINK = CFM_LINK;
constexpr DWORD CFE_AUTOCOLOR = 0x40000000;

constexpr WPARAM SCF_DEFAULT = 0x0000;
constexpr WPARAM SCF_SELECTION = 0x0001;
constexpr WPARAM SCF_ALL = 0x0004;

constexpr UINT EM_POSFROMCHAR = 0x00D6;  // wParam: POINT* for the top-left of character lParam
constexpr UINT EM_EXGETSEL = WM_USER + 52;
constexpr UINT EM_EXSETSEL = WM_USER + 55;
constexpr UINT EM_GETCHARFORMAT = WM_USER + 58;
constexpr UINT EM_GETEVENTMASK = WM_USER + 59;
constexpr UINT EM_HIDESELECTION = WM_USER + 63;
constexpr UINT EM_SETBKGNDCOLOR = WM_USER + 67;
constexpr UINT EM_SETCHARFORMAT = WM_USER + 68;
constexpr UINT EM_SETEVENTMASK = WM_USER + 69;
constexpr UINT EM_GETTEXTRANGE = WM_USER + 75;
constexpr UINT EM_AUTOURLDETECT = WM_USER + 91;
constexpr UINT EM_GETTEXTLENGTHEX = WM_USER + 95;
constexpr DWORD GTL_NUMCHARS = 8;

struct GETTEXTLENGTHEX {
  DWORD flags = 0;
  UINT codepage = 936;
};
// Ours: inserts a copy of the bitmap in wParam as a picture in place of the
// selection (where Windows takes an OLE object through IRichEditOle).
constexpr UINT EM_INSERTPICTURE = WM_USER + 0x300;
// Ours: drops the oldest lines, whole paragraphs where it can, until at
// most wParam characters are left and, when lParam is above 0, what is
// left keeps at most lParam bytes; answers how many characters went. The
// selection and the first visible line move with the text that stays.
constexpr UINT EM_DROPOLDESTLINES = WM_USER + 0x301;
// Ours: the bytes of heap the text, its formats and pictures keep.
constexpr UINT EM_GETKEPTBYTES = WM_USER + 0x302;

constexpr DWORD ENM_CHANGE = 0x00000001;
constexpr DWORD ENM_LINK = 0x04000000;
constexpr UINT EN_LINK = 0x070B;

struct CHARRANGE {
  LONG cpMin = 0;
  LONG cpMax = 0;
};

struct CHARFORMAT {
  UINT cbSize = sizeof(CHARFORMAT);
  DWORD dwMask = 0;
  DWORD dwEffects = 0;
  LONG yHeight = 0;  // twips
  LONG yOffset = 0;
  COLORREF crTextColor = 0;
  BYTE bCharSet = 0;
  BYTE bPitchAndFamily = 0;
  char szFaceName[LF_FACESIZE] = {};
};
using CHARFORMATA = CHARFORMAT;

struct ENLINK {
  NMHDR nmhdr;
  UINT msg = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
  CHARRANGE chrg;
};

struct TEXTRANGE {
  CHARRANGE chrg;
  LPSTR lpstrText = nullptr;
};

class CRichEditCtrl : public CWnd {
 public:
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
  void SetSel(long start, long end);
  void GetSel(long& start, long& end) const;
  void ReplaceSel(LPCSTR text, BOOL can_undo = FALSE) {
    SendMessage(EM_REPLACESEL, WPARAM(can_undo), reinterpret_cast<LPARAM>(text));
  }
  // Deletes the selection unless the control is read-only.
  void Clear() { SendMessage(WM_CLEAR); }
  BOOL SetSelectionCharFormat(CHARFORMAT& format) {
    return BOOL(SendMessage(EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&format)));
  }
  BOOL SetDefaultCharFormat(CHARFORMAT& format) {
    return BOOL(SendMessage(EM_SETCHARFORMAT, SCF_DEFAULT, reinterpret_cast<LPARAM>(&format)));
  }
  DWORD GetSelectionCharFormat(CHARFORMAT& format) const {
    return DWORD(SendMessage(EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&format)));
  }
  DWORD GetDefaultCharFormat(CHARFORMAT& format) const {
    return DWORD(SendMessage(EM_GETCHARFORMAT, SCF_DEFAULT, reinterpret_cast<LPARAM>(&format)));
  }
  void HideSelection(BOOL hide, BOOL) { SendMessage(EM_HIDESELECTION, WPARAM(hide)); }
  BOOL SetReadOnly(BOOL read_only = TRUE) { return BOOL(SendMessage(EM_SETREADONLY, WPARAM(read_only))); }
  DWORD SetEventMask(DWORD mask) { return DWORD(SendMessage(EM_SETEVENTMASK, 0, LPARAM(mask))); }
  int GetFirstVisibleLine() const { return int(SendMessage(EM_GETFIRSTVISIBLELINE)); }
  int GetLineCount() const { return int(SendMessage(EM_GETLINECOUNT)); }
  void LineScroll(int lines, int chars = 0) { SendMessage(EM_LINESCROLL, WPARAM(chars), LPARAM(lines)); }
  // In characters (WM_GETTEXTLENGTH answers the GBK bytes a buffer needs).
  long GetTextLength() const {
    GETTEXTLENGTHEX ask;
    ask.flags = GTL_NUMCHARS;
    return long(SendMessage(EM_GETTEXTLENGTHEX, reinterpret_cast<WPARAM>(&ask)));
  }
  BOOL InsertPicture(HBITMAP bitmap) { return BOOL(SendMessage(EM_INSERTPICTURE, reinterpret_cast<WPARAM>(bitmap))); }
  long DropOldestLines(long keep, size_t keep_bytes = 0) {
    return long(SendMessage(EM_DROPOLDESTLINES, WPARAM(keep), LPARAM(keep_bytes)));
  }
  size_t GetKeptBytes() const { return size_t(SendMessage(EM_GETKEPTBYTES)); }
};
