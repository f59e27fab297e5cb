/*
 * Builds a report list's columns from a bar-separated text and draws their header titles.
 * SplitSpec cuts the text into fields, ApplyColumnSpec replaces the columns with them, and
 * OwnerDrawHeader then marks the header items so that CSortHeaderCtrl::DrawItem paints them.
 * AttachHeader must have subclassed the header for that drawing to arrive there. Column locks are
 * kept by index and enforced in OnNotify.
 */
#include "framework/uikit/sort_list_ctrl.h"

#include <cstdlib>

#include "platform/afx/common_controls.h"
#include "platform/core/cstring.h"

namespace {

constexpr int kFieldsPerColumn = 3;
constexpr int kFieldsPerPair = 2;
constexpr int kMaxTitle = 255;

}  // namespace

void CSortHeaderCtrl::DrawItem(LPDRAWITEMSTRUCT item) {
  HDC dc = item->hDC;
  RECT r = item->rcItem;
  // DrawText runs with DT_NOCLIP, so this region is what keeps a shifted title inside its item.
  // SelectClipRgn works on a copy, which is why the region can be deleted at once.
  HRGN clip = ::CreateRectRgnIndirect(&r);
  ::SelectClipRgn(dc, clip);
  ::DeleteObject(clip);
  ::FillRect(dc, &r, ::GetSysColorBrush(COLOR_3DFACE));

  SIZE space{};
  ::GetTextExtentPoint32(dc, " ", 1, &space);
  int margin = space.cx * 2;

  char text[kMaxTitle + 1] = {};
  HDITEM info;
  info.mask = HDI_TEXT | HDI_FORMAT;
  info.pszText = text;
  info.cchTextMax = kMaxTitle;
  GetItem(int(item->itemID), &info);

  UINT format = DT_SINGLELINE | DT_VCENTER | DT_NOCLIP | DT_NOPREFIX | DT_END_ELLIPSIS;
  if ((info.fmt & HDF_JUSTIFYMASK) == HDF_CENTER) format |= DT_CENTER;
  if ((info.fmt & HDF_JUSTIFYMASK) == HDF_RIGHT) format |= DT_RIGHT;
  if (item->itemState == ODS_SELECTED) ::OffsetRect(&r, 1, 2);
  r.left += margin;
  r.right -= margin;
  // A narrow column can lose all its room to the margins: 10 pixels less 6 on each side leaves
  // nothing, and no title is drawn.
  if (r.left < r.right) {
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, ::GetSysColor(COLOR_BTNTEXT));
    ::DrawText(dc, text, -1, &r, format);
  }
  ::SelectClipRgn(dc, nullptr);
}

// A closing bar yields one more, empty field: "Name|120|0|" gives four fields. Callers divide by
// the fields per column, and 4 / 3 still makes one column. Text past the field limit is dropped.
std::vector<std::string> CSortListCtrl::SplitSpec(std::string_view spec) {
  std::vector<std::string> fields;
  size_t at = 0;
  while (int(fields.size()) < kMaxSpecFields) {
    size_t bar = spec.find('|', at);
    fields.emplace_back(spec.substr(at, bar == std::string_view::npos ? std::string_view::npos : bar - at));
    if (bar == std::string_view::npos) break;
    at = bar + 1;
  }
  return fields;
}

BOOL CSortListCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  if (!CListCtrl::Create(style, rect, parent, id)) return FALSE;
  AttachHeader();
  return TRUE;
}

void CSortListCtrl::PreSubclassWindow() {
  AttachHeader();
  CListCtrl::PreSubclassWindow();
}

void CSortListCtrl::AttachHeader() {
  // Both PreSubclassWindow and Create come here; whichever finds the header first takes it, and
  // this test stops a second subclassing.
  if (header_.m_hWnd) return;
  if (HWND header = ::GetDlgItem(m_hWnd, 0)) header_.SubclassWindow(header);
}

void CSortListCtrl::ApplyColumnSpec() {
  DeleteAllColumns();
  std::vector<std::string> fields = SplitSpec(spec_);
  InsertColumnsFmt(int(fields.size()) / kFieldsPerColumn, fields);
}

void CSortListCtrl::InsertColumns(int count, const std::vector<std::string>& fields) {
  count = std::min(count, int(fields.size()) / kFieldsPerPair);
  for (int i = 0; i < count; ++i) {
    const std::string& title = fields[size_t(kFieldsPerPair * i)];
    InsertColumn(i, title.c_str(), LVCFMT_LEFT, atoi(fields[size_t(kFieldsPerPair * i + 1)].c_str()), i);
  }
  OwnerDrawHeader();
}

void CSortListCtrl::InsertColumnsFmt(int count, const std::vector<std::string>& fields) {
  // Never reads past the fields, whatever count the caller gives; an incomplete last triple is
  // left out.
  count = std::min(count, int(fields.size()) / kFieldsPerColumn);
  for (int i = 0; i < count; ++i) {
    size_t at = size_t(kFieldsPerColumn * i);
    // The spec has the width before the alignment, but InsertColumn takes the alignment first.
    // Text that is not a number becomes 0.
    InsertColumn(i, fields[at].c_str(), atoi(fields[at + 2].c_str()), atoi(fields[at + 1].c_str()), i);
  }
  OwnerDrawHeader();
}

void CSortListCtrl::OwnerDrawHeader() {
  CHeaderCtrl* header = GetHeaderCtrl();
  if (!header) return;
  for (int i = 0; i < header->GetItemCount(); ++i) {
    HDITEM item;
    item.mask = HDI_FORMAT;
    header->GetItem(i, &item);
    // Added to the format just read, because DrawItem takes the title's alignment from the same
    // bits. Columns inserted later need another pass.
    item.fmt |= HDF_OWNERDRAW;
    header->SetItem(i, &item);
  }
}

void CSortListCtrl::DeleteAllColumns() {
  CHeaderCtrl* header = GetHeaderCtrl();
  int count = header ? header->GetItemCount() : 0;
  // The remaining columns move down after each deletion, so index 0 is always the next one.
  for (int i = 0; i < count; ++i) DeleteColumn(0);
}

int CSortListCtrl::FindColumn(const char* title) const {
  if (!title) return -1;
  // Searches the spec text, not the live columns, so the index fits the list only after
  // ApplyColumnSpec has run on the current spec.
  std::vector<std::string> fields = SplitSpec(spec_);
  int count = int(fields.size()) / kFieldsPerColumn;
  for (int i = 0; i < count; ++i) {
    if (CString(fields[size_t(kFieldsPerColumn * i)].c_str()).CompareNoCase(title) == 0) return i;
  }
  return -1;
}

int CSortListCtrl::ClearSelection() {
  int count = GetItemCount();
  for (int i = 0; i < count; ++i) SetItemState(i, 0, LVIS_SELECTED);
  return count;
}

int CSortListCtrl::FindItemByData(DWORD_PTR value) const {
  int count = GetItemCount();
  for (int i = 0; i < count; ++i) {
    if (GetItemData(i) == value) return i;
  }
  return -1;
}

BOOL CSortListCtrl::IsColumnLocked(int column) const {
  // An index out of range counts as unlocked, so OnNotify can pass the header's index unchecked.
  // Rebuilding the columns does not clear the locks.
  return column >= 0 && column < kMaxColumns && locked_[size_t(column)] == 1;
}

void CSortListCtrl::LockColumn(int column, BOOL locked) {
  if (column >= 0 && column < kMaxColumns) locked_[size_t(column)] = locked ? 1 : 0;
}

BOOL CSortListCtrl::OnNotify(WPARAM wparam, LPARAM lparam, LRESULT* result) {
  auto* note = reinterpret_cast<const NMHEADER*>(lparam);
  // The code is tested before iItem is read, since other notifications carry different structures
  // behind the common header.
  if (note && (note->hdr.code == HDN_BEGINTRACKA || note->hdr.code == HDN_BEGINTRACKW) &&
      IsColumnLocked(note->iItem)) {
    *result = 1;  // the drag is refused
    return TRUE;
  }
  return CListCtrl::OnNotify(wparam, lparam, result);
}
