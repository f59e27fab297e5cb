// The client's report list: its columns come from one text, the column
// spec, "title|width|alignment|" per column (or "title|width|" pairs), and
// are always found by title. Its header draws its own items; columns may be
// locked against resizing. It does not sort.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "platform/afx/controls.h"

class CSortHeaderCtrl : public CHeaderCtrl {
 public:
  // Nothing in the program changes these; they are kept as the header's state.
  int GetSortColumn() const { return sort_column_; }
  BOOL IsAscending() const { return ascending_; }

  // Face colour, the title inset by twice a space's width, pressed items
  // moved 1 right and 2 down, titles cut with an ellipsis.
  void DrawItem(LPDRAWITEMSTRUCT item) override;

 private:
  int sort_column_ = -1;
  BOOL ascending_ = TRUE;
};

class CSortListCtrl : public CListCtrl {
 public:
  static constexpr int kMaxColumns = 256;
  static constexpr int kMaxSpecFields = 1024;

  // Creates the list and takes over its header.
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);

  void SetColumnSpec(const char* spec) { spec_ = spec ? spec : ""; }
  const std::string& GetColumnSpec() const { return spec_; }
  // Rebuilds the columns from the column text, as title, width, alignment triples.
  void ApplyColumnSpec();
  // Columns from title and width pairs, left-aligned.
  void InsertColumns(int count, const std::vector<std::string>& fields);
  // Columns from title, width and alignment (0 left, 1 right, 2 centre) triples.
  void InsertColumnsFmt(int count, const std::vector<std::string>& fields);
  void DeleteAllColumns();
  // The first column of the column text with this title, letter case ignored; -1.
  int FindColumn(const char* title) const;
  void AddExtendedStyle(DWORD bits) { SetExtendedStyle(GetExtendedStyle() | bits); }
  // Unselects every item, keeping the other state bits; the item count.
  int ClearSelection();
  // The first item whose data is `value`; -1 when none.
  int FindItemByData(DWORD_PTR value) const;
  BOOL IsColumnLocked(int column) const;
  // A locked column cannot be resized by dragging its divider.
  void LockColumn(int column, BOOL locked);
  CSortHeaderCtrl& Header() { return header_; }

  // The spec's fields, cut at every bar (at most kMaxSpecFields).
  static std::vector<std::string> SplitSpec(std::string_view spec);

 protected:
  void PreSubclassWindow() override;
  BOOL OnNotify(WPARAM wparam, LPARAM lparam, LRESULT* result) override;

 private:
  void AttachHeader();
  // Gives every header item to the header's own drawing.
  void OwnerDrawHeader();

  CSortHeaderCtrl header_;
  std::string spec_;
  std::array<int, kMaxColumns> locked_{};
};
