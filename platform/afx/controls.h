// The standard controls: window classes "Button", "Static", "Edit",
// "ComboBox", "SysListView32", "SysHeader32", "RichEdit20A" and the tool
// tip, each painting itself through the GDI layer in the classic Windows
// look, and the MFC classes that speak to them. A control object is bound
// to its window by Create, SubclassDlgItem or DDX_Control.
#pragma once

#include "platform/afx/common_controls.h"
#include "platform/afx/control_styles.h"
#include "platform/afx/wnd.h"

namespace afx {
// Registers the control classes once (dialogs do it before making controls).
void RegisterStandardControls();
}  // namespace afx

// Keeps no state of its own: check, pushed state and image are asked of the window by message, so
// the object must be bound to a window before these calls mean anything.
class CButton : public CWnd {
 public:
  BOOL Create(LPCSTR caption, DWORD style, const RECT& rect, CWnd* parent, UINT id);
  int GetCheck() const { return int(SendMessage(BM_GETCHECK)); }
  void SetCheck(int check) { SendMessage(BM_SETCHECK, WPARAM(check)); }
  // Returns the check value and the BST_PUSHED and BST_FOCUS bits together, so use GetCheck when
  // only the check matters.
  UINT GetState() const { return UINT(SendMessage(BM_GETSTATE)); }
  void SetState(BOOL pushed) { SendMessage(BM_SETSTATE, WPARAM(pushed)); }
  // The low word holds the class's own style bits and the high word the WS_ ones. The result still
  // includes alignment and other flags; mask it with BS_TYPEMASK to get the type.
  UINT GetButtonStyle() const { return UINT(GetStyle() & 0xFFFF); }
  void SetButtonStyle(UINT style, BOOL redraw = TRUE) { SendMessage(BM_SETSTYLE, style, redraw); }
  // The reply is the image set before, by the message's convention. This wrapper destroys neither
  // the old icon nor the new one, so both remain the caller's concern.
  HICON SetIcon(HICON icon) { return reinterpret_cast<HICON>(SendMessage(BM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(icon))); }
  HBITMAP SetBitmap(HBITMAP bitmap) {
    return reinterpret_cast<HBITMAP>(SendMessage(BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bitmap)));
  }
};

class CStatic : public CWnd {
 public:
  // The default id is -1 in 16 bits, the customary id for labels that are not looked up by id.
  // Pass a real one if the static has to be found or send notifications.
  BOOL Create(LPCSTR text, DWORD style, const RECT& rect, CWnd* parent, UINT id = 0xFFFF);
  HICON SetIcon(HICON icon) { return reinterpret_cast<HICON>(SendMessage(STM_SETICON, reinterpret_cast<WPARAM>(icon))); }
  HICON GetIcon() const { return reinterpret_cast<HICON>(SendMessage(STM_GETICON)); }
  HBITMAP SetBitmap(HBITMAP bitmap) {
    return reinterpret_cast<HBITMAP>(SendMessage(STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bitmap)));
  }
  HBITMAP GetBitmap() const { return reinterpret_cast<HBITMAP>(SendMessage(STM_GETIMAGE, IMAGE_BITMAP)); }
};

class CEdit : public CWnd {
 public:
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
  void SetLimitText(UINT max) { SendMessage(EM_LIMITTEXT, max); }
  // Sends the same message as SetLimitText. In Windows a limit of 0 asks for the largest size the
  // control allows, not for an empty field.
  void LimitText(int max = 0) { SendMessage(EM_LIMITTEXT, WPARAM(max)); }
  UINT GetLimitText() const { return UINT(SendMessage(EM_GETLIMITTEXT)); }
  BOOL SetReadOnly(BOOL read_only = TRUE) { return BOOL(SendMessage(EM_SETREADONLY, WPARAM(read_only))); }
  void SetSel(int start, int end, BOOL no_scroll = FALSE);
  void GetSel(int& start, int& end) const;
  // Replaces the selection, or inserts at the caret when nothing is selected. An empty string
  // therefore deletes the selected text.
  void ReplaceSel(LPCSTR text, BOOL can_undo = FALSE) {
    SendMessage(EM_REPLACESEL, WPARAM(can_undo), reinterpret_cast<LPARAM>(text));
  }
  int GetLineCount() const { return int(SendMessage(EM_GETLINECOUNT)); }
  int GetFirstVisibleLine() const { return int(SendMessage(EM_GETFIRSTVISIBLELINE)); }
  // The arguments swap places on the way: characters travel in wParam and lines in lParam. Both
  // are relative, so negative values scroll back.
  void LineScroll(int lines, int chars = 0) { SendMessage(EM_LINESCROLL, WPARAM(chars), LPARAM(lines)); }
  // The default of -1 means the line with the caret. It is widened to an all-ones WPARAM, so the
  // receiver has to cast it back to int to recognise it.
  int LineIndex(int line = -1) const { return int(SendMessage(EM_LINEINDEX, WPARAM(line))); }
  int LineLength(int line = -1) const { return int(SendMessage(EM_LINELENGTH, WPARAM(line))); }
  BOOL GetModify() const { return BOOL(SendMessage(EM_GETMODIFY)); }
  void SetModify(BOOL modified = TRUE) { SendMessage(EM_SETMODIFY, WPARAM(modified)); }
};

// Owns its image list and gives it up in the destructor. Copying is deleted because two objects
// with one handle would both release it. A control given the handle does not extend its life, so
// this object should outlast that use.
class CImageList {
 public:
  CImageList() = default;
  ~CImageList() { DeleteImageList(); }
  CImageList(const CImageList&) = delete;
  CImageList& operator=(const CImageList&) = delete;

  // Public and writable, but assigning over a live handle loses the old list, which the destructor
  // then cannot release.
  HIMAGELIST m_hImageList = nullptr;
  HIMAGELIST GetSafeHandle() const { return m_hImageList; }
  operator HIMAGELIST() const { return m_hImageList; }  // NOLINT: as MFC

  BOOL Create(int cx, int cy, UINT flags, int initial, int grow);
  BOOL DeleteImageList();
  int GetImageCount() const { return ImageList_GetImageCount(m_hImageList); }
  // A null bitmap goes on as a null handle. Give the colour as a COLORREF: a bare literal 0 would
  // fit this overload and the one taking a mask bitmap equally well, and the call would not
  // compile.
  int Add(CBitmap* bitmap, COLORREF mask) { return ImageList_AddMasked(m_hImageList, bitmap ? HBITMAP(*bitmap) : nullptr, mask); }
  int Add(CBitmap* bitmap, CBitmap* mask) {
    return ImageList_Add(m_hImageList, bitmap ? HBITMAP(*bitmap) : nullptr, mask ? HBITMAP(*mask) : nullptr);
  }
  int Add(HICON icon) { return ImageList_AddIcon(m_hImageList, icon); }
  int Replace(int index, HICON icon) { return ImageList_ReplaceIcon(m_hImageList, index, icon); }
  BOOL Remove(int index) { return ImageList_Remove(m_hImageList, index); }
  BOOL Draw(CDC* dc, int index, POINT at, UINT style) {
    return ImageList_Draw(m_hImageList, index, dc ? dc->m_hDC : nullptr, at.x, at.y, style);
  }
  // Each call makes a separate icon that this object does not keep track of, so the caller has to
  // destroy it.
  HICON ExtractIcon(int index) { return ImageList_GetIcon(m_hImageList, index, 0); }
};

class CHeaderCtrl : public CWnd {
 public:
  int GetItemCount() const { return int(SendMessage(HDM_GETITEMCOUNT)); }
  // The caller sets mask, and a buffer if text is wanted, before the call; the record is both
  // request and reply.
  BOOL GetItem(int index, HDITEM* item) const { return BOOL(SendMessage(HDM_GETITEM, WPARAM(index), reinterpret_cast<LPARAM>(item))); }
  BOOL SetItem(int index, HDITEM* item) { return BOOL(SendMessage(HDM_SETITEM, WPARAM(index), reinterpret_cast<LPARAM>(item))); }
  int InsertItem(int index, HDITEM* item) {
    return int(SendMessage(HDM_INSERTITEM, WPARAM(index), reinterpret_cast<LPARAM>(item)));
  }
  BOOL DeleteItem(int index) { return BOOL(SendMessage(HDM_DELETEITEM, WPARAM(index))); }
  BOOL GetItemRect(int index, LPRECT rect) const {
    return BOOL(SendMessage(HDM_GETITEMRECT, WPARAM(index), reinterpret_cast<LPARAM>(rect)));
  }
};

// Rows and columns live in the list view window and are addressed by index. Indexes are positions,
// not identities: an insertion, deletion or sort can move a row, so keep a lasting key in the item
// data.
class CListCtrl : public CWnd {
 public:
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
  // The header's own object when it has one (a subclassed header), else
  // one kept here that only holds the handle.
  CHeaderCtrl* GetHeaderCtrl() const;
  int InsertColumn(int column, const LVCOLUMN* info) {
    return int(SendMessage(LVM_INSERTCOLUMN, WPARAM(column), reinterpret_cast<LPARAM>(info)));
  }
  int InsertColumn(int column, LPCSTR heading, int format = LVCFMT_LEFT, int width = -1, int sub_item = -1);
  BOOL DeleteColumn(int column) { return BOOL(SendMessage(LVM_DELETECOLUMN, WPARAM(column))); }
  BOOL GetColumn(int column, LVCOLUMN* info) const {
    return BOOL(SendMessage(LVM_GETCOLUMN, WPARAM(column), reinterpret_cast<LPARAM>(info)));
  }
  int GetColumnWidth(int column) const { return int(SendMessage(LVM_GETCOLUMNWIDTH, WPARAM(column))); }
  // The width is cut to 16 bits: 70000 would arrive as 70000 - 65536 = 4464, and -1 as 65535,
  // which the receiver must read as a signed SHORT to get -1 back.
  BOOL SetColumnWidth(int column, int width) {
    return BOOL(SendMessage(LVM_SETCOLUMNWIDTH, WPARAM(column), MAKELPARAM(WORD(width), 0)));
  }
  // The position comes from item->iItem, as wParam is unused. Use the returned index for later
  // calls, since a sorted list may place the row elsewhere.
  int InsertItem(const LVITEM* item) { return int(SendMessage(LVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(item))); }
  int InsertItem(int index, LPCSTR text, int image = -1);
  BOOL SetItem(const LVITEM* item) { return BOOL(SendMessage(LVM_SETITEM, 0, reinterpret_cast<LPARAM>(item))); }
  BOOL GetItem(LVITEM* item) const { return BOOL(SendMessage(LVM_GETITEM, 0, reinterpret_cast<LPARAM>(item))); }
  BOOL SetItemText(int index, int sub_item, LPCSTR text);
  CString GetItemText(int index, int sub_item) const;
  BOOL SetItemData(int index, DWORD_PTR data);
  DWORD_PTR GetItemData(int index) const;
  BOOL SetItemState(int index, UINT state, UINT mask);
  UINT GetItemState(int index, UINT mask) const { return UINT(SendMessage(LVM_GETITEMSTATE, WPARAM(index), LPARAM(mask))); }
  int GetItemCount() const { return int(SendMessage(LVM_GETITEMCOUNT)); }
  int GetSelectedCount() const { return int(SendMessage(LVM_GETSELECTEDCOUNT)); }
  // The search begins after start, so -1 includes row 0, and a result of -1 ends it. Feeding each
  // result back in visits the selected rows in turn; if the loop deletes rows, start again from
  // -1.
  int GetNextItem(int start, int flags) const { return int(SendMessage(LVM_GETNEXTITEM, WPARAM(start), LPARAM(flags))); }
  int FindItem(LVFINDINFO* find, int start = -1) const {
    return int(SendMessage(LVM_FINDITEM, WPARAM(start), reinterpret_cast<LPARAM>(find)));
  }
  // Later rows move up by one: after row 5 goes, the old row 6 is row 5. Delete several rows from
  // the highest index down.
  BOOL DeleteItem(int index) { return BOOL(SendMessage(LVM_DELETEITEM, WPARAM(index))); }
  BOOL DeleteAllItems() { return BOOL(SendMessage(LVM_DELETEALLITEMS)); }
  BOOL GetItemRect(int index, LPRECT rect, UINT code) const;
  int HitTest(LVHITTESTINFO* info) const { return int(SendMessage(LVM_HITTEST, 0, reinterpret_cast<LPARAM>(info))); }
  // Fills in iSubItem as well as the row, which HitTest is not meant for.
  int SubItemHitTest(LVHITTESTINFO* info) { return int(SendMessage(LVM_SUBITEMHITTEST, 0, reinterpret_cast<LPARAM>(info))); }
  BOOL EnsureVisible(int index, BOOL partial_ok) { return BOOL(SendMessage(LVM_ENSUREVISIBLE, WPARAM(index), partial_ok)); }
  int GetTopIndex() const { return int(SendMessage(LVM_GETTOPINDEX)); }
  // Rows shown whole at once.
  int GetCountPerPage() const { return int(SendMessage(LVM_GETCOUNTPERPAGE)); }
  DWORD GetExtendedStyle() const { return DWORD(SendMessage(LVM_GETEXTENDEDLISTVIEWSTYLE)); }
  // The zero wParam is the message's mask, and zero means that the whole set is replaced. To add a
  // style, pass GetExtendedStyle() | LVS_EX_GRIDLINES; the new flag alone would clear the others.
  DWORD SetExtendedStyle(DWORD style) { return DWORD(SendMessage(LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LPARAM(style))); }
  CImageList* SetImageList(CImageList* list, int which);
  BOOL SetBkColor(COLORREF c) { return BOOL(SendMessage(LVM_SETBKCOLOR, 0, LPARAM(c))); }
  BOOL SetTextColor(COLORREF c) { return BOOL(SendMessage(LVM_SETTEXTCOLOR, 0, LPARAM(c))); }
  BOOL SetTextBkColor(COLORREF c) { return BOOL(SendMessage(LVM_SETTEXTBKCOLOR, 0, LPARAM(c))); }

 private:
  // Mutable because the const GetHeaderCtrl hands out a non-const pointer to it. That pointer is
  // good for no longer than this list object.
  mutable CHeaderCtrl header_view_;
};

class CComboBox : public CWnd {
 public:
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
  // With CBS_SORT the string may not land at the end, so attach item data through the returned
  // index.
  int AddString(LPCSTR text) { return int(SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text))); }
  int InsertString(int index, LPCSTR text) {
    return int(SendMessage(CB_INSERTSTRING, WPARAM(index), reinterpret_cast<LPARAM>(text)));
  }
  int DeleteString(UINT index) { return int(SendMessage(CB_DELETESTRING, index)); }
  void ResetContent() { SendMessage(CB_RESETCONTENT); }
  int GetCount() const { return int(SendMessage(CB_GETCOUNT)); }
  int GetCurSel() const { return int(SendMessage(CB_GETCURSEL)); }
  // An index of -1 clears the selection. In Windows this call sends no CBN_SELCHANGE, so code that
  // relies on that handler has to run it itself.
  int SetCurSel(int index) { return int(SendMessage(CB_SETCURSEL, WPARAM(index))); }
  void GetLBText(int index, CString& text) const;
  // A failure comes back as CB_ERR cast to all ones, which looks the same as a stored value of -1.
  DWORD_PTR GetItemData(int index) const { return DWORD_PTR(SendMessage(CB_GETITEMDATA, WPARAM(index))); }
  int SetItemData(int index, DWORD_PTR data) { return int(SendMessage(CB_SETITEMDATA, WPARAM(index), LPARAM(data))); }
  // The first argument is ignored: -1 is sent in its place, so the search covers the whole list
  // from the top.
  int FindStringExact(int, LPCSTR text) const {
    return int(SendMessage(CB_FINDSTRINGEXACT, WPARAM(-1), reinterpret_cast<LPARAM>(text)));
  }
  void ShowDropDown(BOOL show = TRUE) { SendMessage(CB_SHOWDROPDOWN, WPARAM(show)); }
  BOOL GetDroppedState() const { return BOOL(SendMessage(CB_GETDROPPEDSTATE)); }
  // The edit field of a CBS_DROPDOWN combo: its byte limit and selection.
  BOOL LimitText(int max) { return BOOL(SendMessage(CB_LIMITTEXT, WPARAM(max))); }
  // The start is in the low word and the end in the high word: 0x00050002 is a selection from 2 to
  // 5.
  DWORD GetEditSel() const { return DWORD(SendMessage(CB_GETEDITSEL)); }
  // Packs both ends into 16 bits each. An end of -1 becomes 0xFFFF, which by convention selects to
  // the end of the text.
  BOOL SetEditSel(int start, int end) {
    return BOOL(SendMessage(CB_SETEDITSEL, 0, MAKELPARAM(WORD(start), WORD(end))));
  }
};

class CToolTipCtrl : public CWnd {
 public:
  BOOL Create(CWnd* parent, DWORD style = 0);
  // The window and id together name a tool, so DelTool and UpdateTipText need the same pair that
  // was given here.
  BOOL AddTool(CWnd* window, LPCSTR text, LPCRECT rect = nullptr, UINT_PTR id = 0);
  void DelTool(CWnd* window, UINT_PTR id = 0);
  void UpdateTipText(LPCSTR text, CWnd* window, UINT_PTR id = 0);
  void Activate(BOOL activate) { SendMessage(TTM_ACTIVATE, WPARAM(activate)); }
  // Call it with mouse messages before they are dispatched, for tools that were added without
  // TTF_SUBCLASS.
  void RelayEvent(LPMSG msg) { SendMessage(TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(msg)); }
  int SetMaxTipWidth(int width) { return int(SendMessage(TTM_SETMAXTIPWIDTH, 0, LPARAM(width))); }
  // which is a TTDT_ value. The time is cut to 16 bits, so 70000 ms would arrive as 4464.
  void SetDelayTime(DWORD which, int ms) { SendMessage(TTM_SETDELAYTIME, which, MAKELPARAM(WORD(ms), 0)); }
  int GetToolCount() const { return int(SendMessage(TTM_GETTOOLCOUNT)); }
  void Pop() { SendMessage(TTM_POP); }
};
