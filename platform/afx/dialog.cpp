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
  SIZE units{(extent.cx / 26 + 1) / 2, metrics.tmHeight};
  if (units.cx <= 0) units.cx = 1;
  if (units.cy <= 0) units.cy = 1;
  return units;
}

RECT DialogUnitsToPixels(short x, short y, short cx, short cy, SIZE base) {
  int left = MulDiv(x, base.cx, 4);
  int top = MulDiv(y, base.cy, 8);
  return RECT{left, top, left + MulDiv(cx, base.cx, 4), top + MulDiv(cy, base.cy, 8)};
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

const afx::DialogTemplate* CDialog::Template() const {
  if (own_template_) return own_template_.get();
  const afx::DialogTemplate* found = afx::FindDialogTemplate(int(m_nIDTemplate));
  if (!found) afx::LogLine("dialog template %u is missing", m_nIDTemplate);
  return found;
}

bool CDialog::CreateFromTemplate(const afx::DialogTemplate& t, HWND parent) {
  afx::RegisterDialogClass();
  afx::RegisterStandardControls();
  HFONT font = CreateFont(-MulDiv(t.point_size, 96, 72), 0, 0, 0, FW_NORMAL, 0, 0, 0, GB2312_CHARSET,
                          OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, t.face.c_str());
  base_units_ = afx::DialogBaseUnits(font);
  RECT r = afx::DialogUnitsToPixels(t.x, t.y, t.cx, t.cy, base_units_);
  DWORD style = t.style & ~WS_VISIBLE;
  if (!(style & WS_CHILD) && parent) {
    // A pop-up dialog is placed relative to its owner's client area.
    POINT origin{0, 0};
    ::ClientToScreen(parent, &origin);
    OffsetRect(&r, origin.x, origin.y);
  }
  HMENU id = (style & WS_CHILD) ? reinterpret_cast<HMENU>(uintptr_t(WORD(t.id))) : nullptr;
  if (!CreateEx(t.ex_style | WS_EX_CONTROLPARENT, kDialogClass, t.caption.c_str(), style, r.left, r.top,
                r.right - r.left, r.bottom - r.top, parent, id)) {
    DeleteObject(font);
    return false;
  }
  afx::SetDialogFontOwned(m_hWnd, font);
  bool has_default = false;
  for (const afx::DialogItemTemplate& item : t.items) {
    RECT ir = afx::DialogUnitsToPixels(item.x, item.y, item.cx, item.cy, base_units_);
    HWND control = ::CreateWindowEx(item.ex_style, item.class_name.c_str(), item.text.c_str(),
                                    item.style | WS_CHILD | WS_VISIBLE, ir.left, ir.top, ir.right - ir.left,
                                    ir.bottom - ir.top, m_hWnd, reinterpret_cast<HMENU>(uintptr_t(WORD(item.id))),
                                    nullptr, nullptr);
    if (!control) {
      afx::LogLine("dialog %d: control %d of class %s cannot be made", t.id, item.id, item.class_name.c_str());
      if (!(t.style & DS_NOFAILCREATE)) {
        DestroyWindow();
        return false;
      }
      continue;
    }
    ::SendMessage(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    if (!has_default && item.class_name == WC_BUTTON && (item.style & BS_TYPEMASK) == BS_DEFPUSHBUTTON) {
      SetDefID(UINT(WORD(item.id)));
      has_default = true;
    }
  }
  if (t.style & DS_CENTER) CenterWindow();
  HWND first = afx::NextTabItem(m_hWnd, nullptr, false);
  HWND self = m_hWnd;
  if (SendMessage(WM_INITDIALOG, reinterpret_cast<WPARAM>(first), 0) && first && ::IsWindow(first)) {
    ::SetFocus(first);
  }
  if (!::IsWindow(self)) return false;  // destroyed while starting
  if (t.style & WS_VISIBLE) ShowWindow(SW_SHOWNORMAL);
  return true;
}

INT_PTR CDialog::DoModal() {
  const afx::DialogTemplate* found = Template();
  if (!found) return -1;
  afx::DialogTemplate t = *found;
  HWND parent = m_pParentWnd ? m_pParentWnd->m_hWnd : nullptr;
  if (!parent) {
    CWnd* main = AfxGetMainWnd();
    parent = main ? main->m_hWnd : nullptr;
  }
  while (parent && (::GetWindowLong(parent, GWL_STYLE) & WS_CHILD)) parent = ::GetParent(parent);
  bool reenable = parent && ::IsWindowEnabled(parent);
  if (reenable) ::EnableWindow(parent, FALSE);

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

void CDialog::MapDialogRect(LPRECT rect) const {
  *rect = afx::DialogUnitsToPixels(short(rect->left), short(rect->top), short(rect->right - rect->left),
                                   short(rect->bottom - rect->top), base_units_);
}

BOOL CDialog::OnInitDialog() {
  UpdateData(FALSE);
  return TRUE;
}

void CDialog::OnOK() {
  if (!UpdateData(TRUE)) return;
  EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

BOOL CDialog::PreTranslateMessage(MSG* msg) {
  bool keyboard = msg->message >= WM_KEYFIRST && msg->message <= WM_KEYLAST;
  if (!keyboard) return FALSE;
  return ::IsDialogMessage(m_hWnd, msg);
}

LRESULT CDialog::HandleInitDialog(WPARAM, LPARAM) { return OnInitDialog(); }

BEGIN_MESSAGE_MAP(CDialog, CWnd)
  ON_MESSAGE(WM_INITDIALOG, HandleInitDialog)
  ON_COMMAND(IDOK, OnOK)
  ON_COMMAND(IDCANCEL, OnCancel)
END_MESSAGE_MAP()
