/*
 * Finds message map rows and runs their handlers for commands and notifications. OnCmdMsg starts
 * from the virtual GetMessageMap, so a derived class's rows are tried before those of its bases.
 * The walk ends at CCmdTarget's own table, which has no rows and no base.
 */
#include "platform/afx/cmd_target.h"

#include "platform/win/input.h"

const AFX_MSGMAP_ENTRY* AfxFindMessageEntry(const AFX_MSGMAP* map, UINT message, UINT code, UINT id) {
  for (; map; map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
    for (const AFX_MSGMAP_ENTRY* row = map->lpEntries; row && row->pfn; ++row) {
      if (row->nMessage != message || row->nCode != code) continue;
      if (message == WM_COMMAND || message == WM_NOTIFY) {
        if (id < row->nID || id > row->nLastID) continue;
      }
      return row;
    }
  }
  return nullptr;
}

BOOL CCmdTarget::OnCmdMsg(UINT id, int code, void* notify, LRESULT* result) {
  UINT message = notify ? WM_NOTIFY : WM_COMMAND;
  const AFX_MSGMAP_ENTRY* row = AfxFindMessageEntry(GetMessageMap(), message, UINT(code), id);
  if (!row) return FALSE;
  // A notification handler may write through the result pointer, so a caller that passes none gets
  // this throwaway slot.
  LRESULT slot = 0;
  row->pfn(this, WPARAM(id), reinterpret_cast<LPARAM>(notify), result ? result : &slot);
  return TRUE;
}

void CCmdTarget::BeginWaitCursor() { SetCursor(LoadCursor(nullptr, IDC_WAIT)); }

void CCmdTarget::EndWaitCursor() { SetCursor(LoadCursor(nullptr, IDC_ARROW)); }

const AFX_MSGMAP* CCmdTarget::GetThisMessageMap() {
  static const AFX_MSGMAP_ENTRY entries[] = {{0, 0, 0, 0, nullptr}};
  static const AFX_MSGMAP map = {nullptr, entries};
  return &map;
}

const AFX_MSGMAP* CCmdTarget::GetMessageMap() const { return GetThisMessageMap(); }
