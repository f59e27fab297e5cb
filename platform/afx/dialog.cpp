/*
 * Turns dialog templates into windows and runs them. DoModal, Create and CreateIndirect all reach
 * BuildDialog, which makes the font, the frame and the controls, sends WM_INITDIALOG and only then
 * shows the window. That message leads to OnInitDialog, so a dialog's own code runs before
 * creation returns and may even destroy the window. OnOK and OnCancel go to EndDialog, which ends
 * the modal loop or just hides a modeless dialog.
 */
#include "platform/afx/dialog.h"

#include <algorithm>

#include "platform/afx/controls.h"
#include "platform/afx/log_line.h"
#include "platform/afx/resources.h"
#include "platform/afx/win_thread.h"
#include "platform/gdi/gdi.h"

namespace afx {

SIZE DialogBaseUnits(HFONT font) {
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, font ? font : GetStockObject(DEFAULT_GUI_FONT));
  static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  SIZE extent{};
  GetTextExtentPoint32(dc, kLetters, 52, &extent);
  TEXTMETRIC metrics;
  GetTextMetrics(dc, &metrics);
  SelectObject(dc, old);
  DeleteDC(dc);
  // Averages the 52 letters with rounding: a width of 338 gives 338 / 26 = 13, then (13 + 1) / 2 =
  // 7 pixels. The checks below keep both units at 1 or more.
  SIZE units{(extent.cx / 26 + 1) / 2, metrics.tmHeight};
  if (units.cx <= 0) units.cx = 1;
  if (units.cy <= 0) units.cy = 1;
  return units;
}

// Horizontal units are quarters of base.cx and vertical ones eighths of base.cy. With a base of 8
// by 16, position 10,20 and size 50,14 give left 20, top 40, right 120, bottom 68. Size is scaled
// apart from position, so items of equal template size get equal pixel sizes.
RECT DialogUnitsToPixels(short x, short y, short cx, short cy, SIZE base) {
  int left = MulDiv(x, base.cx, 4);
  int top = MulDiv(y, base.cy, 8);
  return RECT{left, top, left + MulDiv(cx, base.cx, 4), top + MulDiv(cy, base.cy, 8)};
}

bool BuildDialog(CWnd& wnd, const DialogTemplate& t, HWND parent, DWORD style, UINT id, SIZE* base_units) {
  RegisterDialogClass();
  RegisterStandardControls();
  // A negative height asks for character height rather than cell height; 9 points become -12 at 96
  // dpi.
  HFONT font = CreateFont(-MulDiv(t.point_size, 96, 72), 0, 0, 0, FW_NORMAL, 0, 0, 0, GB2312_CHARSET,
                          OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, t.face.c_str());
  SIZE base = DialogBaseUnits(font);
  if (base_units) *base_units = base;
  RECT r = DialogUnitsToPixels(t.x, t.y, t.cx, t.cy, base);
  bool visible = (style & WS_VISIBLE) != 0;
  // The window is created hidden and shown at the end, so the user does not see controls being
  // added or the dialog being centered.
  style &= ~WS_VISIBLE;
  if (!(style & WS_CHILD) && parent) {
    // A pop-up dialog is placed relative to its owner's client area.
    POINT origin{0, 0};
    ::ClientToScreen(parent, &origin);
    OffsetRect(&r, origin.x, origin.y);
  }
  // CreateEx takes the child id in the menu argument; a pop-up passes null, as there the argument
  // would mean a real menu.
  HMENU menu = (style & WS_CHILD) ? reinterpret_cast<HMENU>(uintptr_t(WORD(id))) : nullptr;
  if (!wnd.CreateEx(t.ex_style | WS_EX_CONTROLPARENT, kDialogClass, t.caption.c_str(), style, r.left, r.top,
                    r.right - r.left, r.bottom - r.top, parent, menu)) {
    // Ownership of the font passes to the dialog only at SetDialogFontOwned, so this path must
    // delete it. Later failures destroy the window, which deletes the font.
    DeleteObject(font);
    return false;
  }
  SetDialogFontOwned(wnd.m_hWnd, font);
  bool has_default = false;
  for (const DialogItemTemplate& item : t.items) {
    RECT ir = DialogUnitsToPixels(item.x, item.y, item.cx, item.cy, base);
    HWND control = ::CreateWindowEx(item.ex_style, item.class_name.c_str(), item.text.c_str(),
                                    item.style | WS_CHILD | WS_VISIBLE, ir.left, ir.top, ir.right - ir.left,
                                    ir.bottom - ir.top, wnd.m_hWnd, reinterpret_cast<HMENU>(uintptr_t(WORD(item.id))),
                                    nullptr, nullptr);
    if (!control) {
      LogLine("dialog %d: control %d of class %s cannot be made", t.id, item.id, item.class_name.c_str());
      // Without DS_NOFAILCREATE a single failed control abandons the whole dialog; with it, the
      // control is logged and skipped.
      if (!(t.style & DS_NOFAILCREATE)) {
        wnd.DestroyWindow();
        return false;
      }
      continue;
    }
    ::SendMessage(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    // The type is a number in the low bits, not a flag, so it is masked and compared:
    // BS_AUTOCHECKBOX is 3 and would pass a plain bit test for BS_DEFPUSHBUTTON, which is 1. The
    // first default button wins.
    if (!has_default && item.class_name == WC_BUTTON && (item.style & BS_TYPEMASK) == BS_DEFPUSHBUTTON) {
      ::SendMessage(wnd.m_hWnd, DM_SETDEFID, WORD(item.id), 0);
      has_default = true;
    }
  }
  if (t.style & DS_CENTER) wnd.CenterWindow();
  HWND first = NextTabItem(wnd.m_hWnd, nullptr, false);
  // The handle is kept in a local because the WM_INITDIALOG handler may destroy the window, and
  // `wnd` with it. From here on only `self` is used. A nonzero answer asks for the focus to go to
  // `first`.
  HWND self = wnd.m_hWnd;
  if (::SendMessage(self, WM_INITDIALOG, reinterpret_cast<WPARAM>(first), 0) && first && ::IsWindow(first)) {
    ::SetFocus(first);
  }
  if (!::IsWindow(self)) return false;  // destroyed while starting
  if (visible) ::ShowWindow(self, SW_SHOWNORMAL);
  return true;
}

}  // namespace afx

CDialog::CDialog() = default;

CDialog::CDialog(UINT template_id, CWnd* parent) : m_nIDTemplate(template_id), m_pParentWnd(parent) {}

CDialog::~CDialog() = default;

BOOL CDialog::InitModalIndirect(const afx::DialogTemplate& dialog_template, CWnd* parent) {
  own_template_ = std::make_unique<afx::DialogTemplate>(dialog_template);
  if (parent) m_pParentWnd = parent;
  return TRUE;
}

// A template stored by InitModalIndirect takes precedence over m_nIDTemplate. Null means that
// neither source has one.
const afx::DialogTemplate* CDialog::Template() const {
  if (own_template_) return own_template_.get();
  const afx::DialogTemplate* found = afx::FindDialogTemplate(int(m_nIDTemplate));
  if (!found) afx::LogLine("dialog template %u is missing", m_nIDTemplate);
  return found;
}

bool CDialog::CreateFromTemplate(const afx::DialogTemplate& t, HWND parent) {
  return afx::BuildDialog(*this, t, parent, t.style, UINT(t.id), &base_units_);
}

INT_PTR CDialog::DoModal() {
  const afx::DialogTemplate* found = Template();
  if (!found) return -1;
  // Working on a copy keeps the template valid even if own_template_ is replaced while the dialog
  // runs.
  afx::DialogTemplate t = *found;
  HWND parent = m_pParentWnd ? m_pParentWnd->m_hWnd : nullptr;
  if (!parent) {
    CWnd* main = AfxGetMainWnd();
    parent = main ? main->m_hWnd : nullptr;
  }
  while (parent && (::GetWindowLong(parent, GWL_STYLE) & WS_CHILD)) parent = ::GetParent(parent);
  // The owner is enabled again only if it was enabled before, so a nested dialog does not wake a
  // window that an outer one disabled.
  bool reenable = parent && ::IsWindowEnabled(parent);
  if (reenable) ::EnableWindow(parent, FALSE);

  // These must be set before creation, because OnInitDialog runs inside it and may call EndDialog,
  // which chooses its path by modal_. In that case the loop below is skipped.
  modal_ = true;
  continue_modal_ = true;
  modal_result_ = -1;
  if (CreateFromTemplate(t, parent)) {
    if (continue_modal_) {
      ShowWindow(SW_SHOWNORMAL);
      RunModalLoop();
    }
    if (m_hWnd) ShowWindow(SW_HIDE);
  }
  continue_modal_ = false;
  // The owner must be enabled before the dialog is destroyed; otherwise the system may activate
  // some other window instead.
  if (reenable) ::EnableWindow(parent, TRUE);
  if (parent && ::IsWindow(parent)) ::SetActiveWindow(parent);
  if (m_hWnd) DestroyWindow();
  modal_ = false;
  return modal_result_;
}

BOOL CDialog::Create(UINT template_id, CWnd* parent) {
  m_nIDTemplate = template_id;
  if (parent) m_pParentWnd = parent;
  const afx::DialogTemplate* found = Template();
  if (!found) return FALSE;
  afx::DialogTemplate t = *found;
  return CreateFromTemplate(t, m_pParentWnd ? m_pParentWnd->m_hWnd : nullptr) ? TRUE : FALSE;
}

BOOL CDialog::CreateIndirect(const afx::DialogTemplate& dialog_template, CWnd* parent) {
  if (parent) m_pParentWnd = parent;
  return CreateFromTemplate(dialog_template, m_pParentWnd ? m_pParentWnd->m_hWnd : nullptr) ? TRUE : FALSE;
}

void CDialog::EndDialog(int result) {
  if (modal_) {
    EndModalLoop(result);
  } else if (m_hWnd) {
    // A modeless dialog is only hidden; its window stays until DestroyWindow is called.
    modal_result_ = result;
    ShowWindow(SW_HIDE);
  }
}

void CDialog::NextDlgCtrl() const {
  if (HWND next = afx::NextTabItem(m_hWnd, ::GetFocus(), false)) ::SetFocus(next);
}

void CDialog::PrevDlgCtrl() const {
  if (HWND next = afx::NextTabItem(m_hWnd, ::GetFocus(), true)) ::SetFocus(next);
}

void CDialog::GotoDlgCtrl(CWnd* control) {
  if (control && control->m_hWnd) ::SetFocus(control->m_hWnd);
}

// Converts in place. Until a window has been built, base_units_ holds its default of 8 by 16.
void CDialog::MapDialogRect(LPRECT rect) const {
  *rect = afx::DialogUnitsToPixels(short(rect->left), short(rect->top), short(rect->right - rect->left),
                                   short(rect->bottom - rect->top), base_units_);
}

BOOL CDialog::OnInitDialog() {
  UpdateData(FALSE);
  // TRUE lets BuildDialog focus the first tab item; an override that sets the focus itself returns
  // FALSE.
  return TRUE;
}

void CDialog::OnOK() {
  // When the exchange fails, the dialog stays open so the input can be corrected.
  if (!UpdateData(TRUE)) return;
  EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

BOOL CDialog::PreTranslateMessage(MSG* msg) {
  bool keyboard = msg->message >= WM_KEYFIRST && msg->message <= WM_KEYLAST;
  if (!keyboard) return FALSE;
  // IsDialogMessage dispatches what it accepts, so TRUE tells the caller not to dispatch the
  // message again.
  return ::IsDialogMessage(m_hWnd, msg);
}

LRESULT CDialog::HandleInitDialog(WPARAM, LPARAM) { return OnInitDialog(); }

BEGIN_MESSAGE_MAP(CDialog, CWnd)
  ON_MESSAGE(WM_INITDIALOG, HandleInitDialog)
  ON_COMMAND(IDOK, OnOK)
  ON_COMMAND(IDCANCEL, OnCancel)
END_MESSAGE_MAP()
