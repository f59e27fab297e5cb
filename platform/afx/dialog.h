// CDialog: a window laid out from a dialog template (resource files, or a
// template made in memory), modal (DoModal runs its own message loop until
// EndDialog; its owner is disabled meanwhile) or modeless (Create; the
// window lives until DestroyWindow, and PostNcDestroy may delete the
// object). Enter presses the default button (DM_GETDEFID, else IDOK), Esc
// and the close box send IDCANCEL, Tab moves the focus in Tab order.
#pragma once

#include <memory>

#include "platform/afx/data_exchange.h"
#include "platform/afx/dialog_manager.h"
#include "platform/afx/resource_file.h"
#include "platform/afx/wnd.h"

class CDialog : public CWnd {
 public:
  CDialog();
  explicit CDialog(UINT template_id, CWnd* parent = nullptr);
  ~CDialog() override;

  // A template of our own instead of one of the resource files.
  BOOL InitModalIndirect(const afx::DialogTemplate& dialog_template, CWnd* parent = nullptr);

  virtual INT_PTR DoModal();
  BOOL Create(UINT template_id, CWnd* parent = nullptr);
  BOOL CreateIndirect(const afx::DialogTemplate& dialog_template, CWnd* parent = nullptr);
  void EndDialog(int result);
  void NextDlgCtrl() const;
  void PrevDlgCtrl() const;
  void GotoDlgCtrl(CWnd* control);
  void SetDefID(UINT id) { SendMessage(DM_SETDEFID, id, 0); }
  DWORD GetDefID() const { return DWORD(SendMessage(DM_GETDEFID, 0, 0)); }
  // Dialog units of the dialog's font to pixels.
  void MapDialogRect(LPRECT rect) const;

  virtual BOOL OnInitDialog();
  virtual void OnOK();
  virtual void OnCancel();
  BOOL PreTranslateMessage(MSG* msg) override;

  UINT m_nIDHelp = 0;
  UINT m_nIDTemplate = 0;
  CWnd* m_pParentWnd = nullptr;

 protected:
  DECLARE_MESSAGE_MAP()
  LRESULT HandleInitDialog(WPARAM, LPARAM);

 private:
  bool CreateFromTemplate(const afx::DialogTemplate& dialog_template, HWND parent);
  const afx::DialogTemplate* Template() const;

  std::unique_ptr<afx::DialogTemplate> own_template_;
  bool modal_ = false;
  SIZE base_units_{8, 16};
};

namespace afx {

// The pixel size of one dialog unit pair for a font: the average width of
// the Latin letters and the line height, as Windows measures them.
SIZE DialogBaseUnits(HFONT font);
// A dialog-unit rectangle in pixels for those base units.
RECT DialogUnitsToPixels(short x, short y, short cx, short cy, SIZE base_units);
// Makes `wnd`'s window from a dialog template with the given style (its
// WS_VISIBLE shows it at the end) and child id: the dialog font, the
// controls at their pixel rectangles, WM_INITDIALOG and the first focus.
// Dialogs, form views and dialog bars are made this way.
bool BuildDialog(CWnd& wnd, const DialogTemplate& t, HWND parent, DWORD style, UINT id, SIZE* base_units);
// Replaces the program's message boxes with real dialogs (text, icon,
// buttons), run modally on the calling thread.
void UseDialogMessageBoxes();

}  // namespace afx
