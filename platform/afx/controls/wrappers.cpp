// Creation of the MFC control objects' windows.
#include "platform/afx/controls.h"
#include "platform/afx/rich_edit.h"

// The window class must exist before CreateEx can use it, so registration comes first here and in
// the other window Create methods below. WS_CHILD is added to `style`, so callers may leave it
// out, and `id` is what the parent later uses to find the control.
BOOL CButton::Create(LPCSTR caption, DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  afx::RegisterStandardControls();
  return CWnd::CreateEx(0, WC_BUTTON, caption, style | WS_CHILD, rect, parent, id);
}

BOOL CStatic::Create(LPCSTR text, DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  afx::RegisterStandardControls();
  return CWnd::CreateEx(0, WC_STATIC, text, style | WS_CHILD, rect, parent, id);
}

BOOL CEdit::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  afx::RegisterStandardControls();
  return CWnd::CreateEx(0, WC_EDIT, "", style | WS_CHILD, rect, parent, id);
}

// EM_SETSEL only changes the selection; bringing the caret into view takes the second message,
// which `no_scroll` suppresses. A range of 0 to -1 selects the whole text.
void CEdit::SetSel(int start, int end, BOOL no_scroll) {
  SendMessage(EM_SETSEL, WPARAM(start), LPARAM(end));
  if (!no_scroll) SendMessage(EM_SCROLLCARET);
}

void CEdit::GetSel(int& start, int& end) const {
  DWORD a = 0, b = 0;
  // The positions come back through the two pointers, since the packed return value has only 16
  // bits for each and cannot hold positions above 65535.
  SendMessage(EM_GETSEL, reinterpret_cast<WPARAM>(&a), reinterpret_cast<LPARAM>(&b));
  start = int(a);
  end = int(b);
}

BOOL CImageList::Create(int cx, int cy, UINT flags, int initial, int grow) {
  // The object holds a single handle, so an earlier list is destroyed first; otherwise its handle
  // would be overwritten and leak.
  DeleteImageList();
  m_hImageList = ImageList_Create(cx, cy, flags, initial, grow);
  return m_hImageList != nullptr;
}

BOOL CImageList::DeleteImageList() {
  if (!m_hImageList) return FALSE;
  ImageList_Destroy(m_hImageList);
  // Clearing the handle makes a second call return FALSE instead of destroying the same list
  // twice.
  m_hImageList = nullptr;
  return TRUE;
}

BOOL CListCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  afx::RegisterStandardControls();
  return CWnd::CreateEx(0, WC_LISTVIEW, "", style | WS_CHILD, rect, parent, id);
}

// A negative `width` or `sub_item` means "not given": its mask bit stays off and the control
// ignores that field. A width of 0 is a real value and is passed on.
int CListCtrl::InsertColumn(int column, LPCSTR heading, int format, int width, int sub_item) {
  LVCOLUMN info;
  info.mask = LVCF_TEXT | LVCF_FMT;
  info.pszText = const_cast<LPSTR>(heading);
  info.fmt = format;
  if (width >= 0) {
    info.mask |= LVCF_WIDTH;
    info.cx = width;
  }
  if (sub_item >= 0) {
    info.mask |= LVCF_SUBITEM;
    info.iSubItem = sub_item;
  }
  return InsertColumn(column, &info);
}

int CListCtrl::InsertItem(int index, LPCSTR text, int image) {
  LVITEM item;
  // With `image` at -1 the mask lacks LVIF_IMAGE, so the iImage value set below is ignored.
  item.mask = LVIF_TEXT | (image >= 0 ? LVIF_IMAGE : 0);
  item.iItem = index;
  item.pszText = const_cast<LPSTR>(text);
  item.iImage = image;
  return InsertItem(&item);
}

// The row travels in WPARAM; the message takes just the column and the text from the structure, so
// no mask is set.
BOOL CListCtrl::SetItemText(int index, int sub_item, LPCSTR text) {
  LVITEM item;
  item.iSubItem = sub_item;
  item.pszText = const_cast<LPSTR>(text);
  return BOOL(SendMessage(LVM_SETITEMTEXT, WPARAM(index), reinterpret_cast<LPARAM>(&item)));
}

CString CListCtrl::GetItemText(int index, int sub_item) const {
  // Text is cut to 1023 bytes plus the terminator. The zeroed buffer yields an empty string if the
  // control writes nothing.
  char buffer[1024] = {};
  LVITEM item;
  item.iSubItem = sub_item;
  item.pszText = buffer;
  item.cchTextMax = int(sizeof buffer);
  SendMessage(LVM_GETITEMTEXT, WPARAM(index), reinterpret_cast<LPARAM>(&item));
  return CString(buffer);
}

BOOL CListCtrl::SetItemData(int index, DWORD_PTR data) {
  LVITEM item;
  item.mask = LVIF_PARAM;
  item.iItem = index;
  item.lParam = LPARAM(data);
  return SetItem(&item);
}

DWORD_PTR CListCtrl::GetItemData(int index) const {
  LVITEM item;
  item.mask = LVIF_PARAM;
  item.iItem = index;
  // A failed lookup also gives 0, so callers cannot tell it from an item whose stored data is 0.
  return GetItem(&item) ? DWORD_PTR(item.lParam) : 0;
}

// Only the bits in `mask` change: state 0 with mask LVIS_SELECTED deselects the item and leaves
// its focus bit alone. An index of -1 applies the change to all items.
BOOL CListCtrl::SetItemState(int index, UINT state, UINT mask) {
  LVITEM item;
  item.state = state;
  item.stateMask = mask;
  return BOOL(SendMessage(LVM_SETITEMSTATE, WPARAM(index), reinterpret_cast<LPARAM>(&item)));
}

BOOL CListCtrl::GetItemRect(int index, LPRECT rect, UINT code) const {
  if (!rect) return FALSE;
  rect->left = LONG(code);  // the part asked for
  return BOOL(SendMessage(LVM_GETITEMRECT, WPARAM(index), reinterpret_cast<LPARAM>(rect)));
}

// A null `list` detaches the current one. Callers cannot get the previous list from the result,
// which is always null.
CImageList* CListCtrl::SetImageList(CImageList* list, int which) {
  SendMessage(LVM_SETIMAGELIST, WPARAM(which), reinterpret_cast<LPARAM>(list ? list->m_hImageList : nullptr));
  return nullptr;  // the old list has no object of ours
}

BOOL CComboBox::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  afx::RegisterStandardControls();
  return CWnd::CreateEx(0, WC_COMBOBOX, "", style | WS_CHILD, rect, parent, id);
}

void CComboBox::GetLBText(int index, CString& text) const {
  LRESULT length = SendMessage(CB_GETLBTEXTLEN, WPARAM(index));
  if (length < 0) {
    text = "";
    return;
  }
  // CB_GETLBTEXTLEN leaves out the terminator, hence the extra byte: a 5-byte entry needs a buffer
  // of 6. A bad index gave a negative length and has already returned an empty text.
  std::string buffer(size_t(length) + 1, '\0');
  SendMessage(CB_GETLBTEXT, WPARAM(index), reinterpret_cast<LPARAM>(buffer.data()));
  text = buffer.c_str();
}

BOOL CRichEditCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  afx::RegisterStandardControls();
  return CWnd::CreateEx(0, RICHEDIT_CLASS, "", style | WS_CHILD, rect, parent, id);
}

void CRichEditCtrl::SetSel(long start, long end) {
  CHARRANGE range{LONG(start), LONG(end)};
  SendMessage(EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&range));
}

void CRichEditCtrl::GetSel(long& start, long& end) const {
  CHARRANGE range;
  SendMessage(EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&range));
  start = range.cpMin;
  end = range.cpMax;
}

// Prefers a CHeaderCtrl the program has bound to the header. Otherwise it returns the list's own
// header_view_, whose handle is refreshed on each call, so the pointer must not outlive this
// object or be deleted.
CHeaderCtrl* CListCtrl::GetHeaderCtrl() const {
  auto header = reinterpret_cast<HWND>(SendMessage(LVM_GETHEADER));
  if (!header) return nullptr;
  if (auto* own = dynamic_cast<CHeaderCtrl*>(FromHandlePermanent(header))) return own;
  header_view_.m_hWnd = header;  // never linked: it neither owns nor destroys the header
  return &header_view_;
}

// A tooltip is a pop-up, so `parent` acts as its owner and there is no control id. The zero size
// is fine because the control sizes itself when it shows a tip.
BOOL CToolTipCtrl::Create(CWnd* parent, DWORD style) {
  afx::RegisterStandardControls();
  return CWnd::CreateEx(WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, TOOLTIPS_CLASS, "", WS_POPUP | style, 0, 0, 0, 0,
                        parent ? parent->m_hWnd : nullptr, nullptr);
}

// The window handle and `id` together identify the tool, so DelTool and UpdateTipText need the
// same pair. Without `rect` the tool covers the client area as it is at the time of this call.
BOOL CToolTipCtrl::AddTool(CWnd* window, LPCSTR text, LPCRECT rect, UINT_PTR id) {
  if (!window) return FALSE;
  TOOLINFO info;
  info.hwnd = window->m_hWnd;
  info.uId = id;
  info.lpszText = const_cast<LPSTR>(text);
  if (rect) {
    info.rect = *rect;
  } else {
    window->GetClientRect(&info.rect);
  }
  return BOOL(SendMessage(TTM_ADDTOOL, 0, reinterpret_cast<LPARAM>(&info)));
}

void CToolTipCtrl::DelTool(CWnd* window, UINT_PTR id) {
  TOOLINFO info;
  info.hwnd = window ? window->m_hWnd : nullptr;
  info.uId = id;
  SendMessage(TTM_DELTOOL, 0, reinterpret_cast<LPARAM>(&info));
}

void CToolTipCtrl::UpdateTipText(LPCSTR text, CWnd* window, UINT_PTR id) {
  TOOLINFO info;
  info.hwnd = window ? window->m_hWnd : nullptr;
  info.uId = id;
  info.lpszText = const_cast<LPSTR>(text);
  SendMessage(TTM_UPDATETIPTEXT, 0, reinterpret_cast<LPARAM>(&info));
}
