// Message boxes drawn as dialogs: an icon, the text and the buttons of the
// MB_ type, laid out from the text's size; Esc answers IDCANCEL when there
// is a Cancel button (IDOK for a box with only OK) and does nothing else.
#include <algorithm>
#include <vector>

#include "platform/afx/controls.h"
#include "platform/afx/dialog.h"
#include "platform/afx/resources.h"
#include "platform/gdi/gdi.h"

namespace {

// Builds a message box as an in-memory dialog template and runs it modally. ShowBox measures the
// text, places icon, text and buttons in dialog units, then hands the template to
// CMessageBoxDialog, whose handlers end the dialog with the id of the chosen button.
// UseDialogMessageBoxes registers ShowBox as the presenter, so it has to run before boxes can
// arrive here.
struct ButtonSpec {
  int id;
  const char* text;
};

std::vector<ButtonSpec> ButtonsOf(UINT type) {
  switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL: return {{IDOK, "确定"}, {IDCANCEL, "取消"}};
    case MB_ABORTRETRYIGNORE: return {{IDABORT, "中止(&A)"}, {IDRETRY, "重试(&R)"}, {IDIGNORE, "忽略(&I)"}};
    case MB_YESNOCANCEL: return {{IDYES, "是(&Y)"}, {IDNO, "否(&N)"}, {IDCANCEL, "取消"}};
    case MB_YESNO: return {{IDYES, "是(&Y)"}, {IDNO, "否(&N)"}};
    case MB_RETRYCANCEL: return {{IDRETRY, "重试(&R)"}, {IDCANCEL, "取消"}};
    default: return {{IDOK, "确定"}};
  }
}

// Zero means no icon; ShowBox then reserves no space and OnInitDialog sends no STM_SETICON.
int IconOf(UINT type) {
  switch (type & 0xF0) {
    case MB_ICONERROR: return IDI_HAND;
    case MB_ICONQUESTION: return IDI_QUESTION;
    case MB_ICONWARNING: return IDI_EXCLAMATION;
    case MB_ICONINFORMATION: return IDI_ASTERISK;
    default: return 0;
  }
}

constexpr int kIconId = 20;
constexpr int kTextId = 0xFFFF;

class CMessageBoxDialog final : public CDialog {
 public:
  CMessageBoxDialog(UINT type, bool has_cancel) : type_(type), has_cancel_(has_cancel) {}

  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    if (int icon = IconOf(type_)) SendDlgItemMessage(kIconId, STM_SETICON, reinterpret_cast<WPARAM>(LoadSystemIcon(icon)));
    return TRUE;
  }
  void OnCancel() override {
    if (has_cancel_) {
      EndDialog(IDCANCEL);
    } else if ((type_ & MB_TYPEMASK) == MB_OK) {
      EndDialog(IDOK);
    }
  }
  void OnAnswer(UINT id) {
    if (id == IDCANCEL) {
      OnCancel();  // Esc and the close box come this way too
    } else {
      EndDialog(int(id));
    }
  }

 private:
  LRESULT SendDlgItemMessage(int id, UINT message, WPARAM wparam) {
    return ::SendMessage(::GetDlgItem(m_hWnd, id), message, wparam, 0);
  }
  UINT type_;
  bool has_cancel_;
  DECLARE_MESSAGE_MAP()
};

// The range covers ids 1 to 7, which includes each id ButtonsOf hands out; a button with an id
// outside it would not reach OnAnswer.
BEGIN_MESSAGE_MAP(CMessageBoxDialog, CDialog)
  ON_COMMAND_RANGE(IDOK, IDNO, OnAnswer)
END_MESSAGE_MAP()

// Pixels to dialog units, rounding up.
short ToUnitsX(int pixels, SIZE base) { return short((pixels * 4 + base.cx - 1) / base.cx); }
// With base.cy 16, 17 pixels give (136 + 15) / 16 = 9 units; rounding down to 8 could cut off the
// last text row.
short ToUnitsY(int pixels, SIZE base) { return short((pixels * 8 + base.cy - 1) / base.cy); }

int ShowBox(HWND owner, const char* text, const char* caption, UINT type) {
  afx::DialogTemplate t;
  t.caption = caption ? caption : "";
  t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER;
  HFONT font = CreateFont(-MulDiv(t.point_size, 96, 72), 0, 0, 0, FW_NORMAL, 0, 0, 0, GB2312_CHARSET, 0, 0, 0, 0,
                          t.face.c_str());
  SIZE base = afx::DialogBaseUnits(font);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, font);
  RECT measure{0, 0, 400, 0};
  std::string body = text ? text : "";
  // Wraps at 400 pixels and writes the needed size back into measure. DT_NOPREFIX matches
  // SS_NOPREFIX on the text control, so an ampersand is measured and shown literally.
  DrawText(dc, body.c_str(), int(body.size()), &measure, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX | DT_EXPANDTABS);
  // The font must leave the DC before it is deleted.
  SelectObject(dc, old);
  DeleteDC(dc);
  DeleteObject(font);

  const short margin = 7, gap = 4, button_cx = 50, button_cy = 14;
  bool icon = IconOf(type) != 0;
  short text_x = icon ? short(margin + 21 + 8) : margin;
  short text_cx = std::max<short>(ToUnitsX(measure.right, base), 30);
  // The minimum of 20 is the icon's height, which keeps the buttons below the icon even for one
  // line of text.
  short text_cy = std::max<short>(ToUnitsY(measure.bottom, base), icon ? 20 : 8);
  std::vector<ButtonSpec> buttons = ButtonsOf(type);
  // Three buttons need 3 * 50 + 2 * 4 = 158 units, so the box is at least 172 wide with margins.
  short row = short(buttons.size() * button_cx + (buttons.size() - 1) * gap);
  short width = std::max<short>(short(text_x + text_cx + margin), short(row + 2 * margin));
  short buttons_y = short(margin + text_cy + 10);
  t.cx = width;
  t.cy = short(buttons_y + button_cy + margin);
  if (icon) t.items.push_back({kIconId, WC_STATIC, "", SS_ICON, 0, margin, margin, 21, 20});
  t.items.push_back({kTextId, WC_STATIC, body, SS_LEFT | SS_NOPREFIX, 0, text_x, margin, text_cx, text_cy});
  int default_index = (type & MB_DEFBUTTON3) ? 2 : (type & MB_DEFBUTTON2) ? 1 : 0;
  // A default beyond the last button falls back to the first, as with MB_DEFBUTTON3 on a
  // two-button box.
  if (default_index >= int(buttons.size())) default_index = 0;
  bool has_cancel = false;
  short x = short((width - row) / 2);
  for (size_t i = 0; i < buttons.size(); ++i) {
    DWORD style = WS_TABSTOP | (int(i) == default_index ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
    t.items.push_back({buttons[i].id, WC_BUTTON, buttons[i].text, style, 0, x, buttons_y, button_cx, button_cy});
    has_cancel = has_cancel || buttons[i].id == IDCANCEL;
    x = short(x + button_cx + gap);
  }
  // The default button comes first in Tab order, so it has the focus.
  std::rotate(t.items.end() - std::ptrdiff_t(buttons.size()), t.items.end() - std::ptrdiff_t(buttons.size()) + default_index,
              t.items.end());

  CMessageBoxDialog box(type, has_cancel);
  box.InitModalIndirect(t, CWnd::FromHandle(owner));
  int answer = int(box.DoModal());
  // A result of zero or less is no button id, so the type's default answer is returned instead.
  return answer > 0 ? answer : win::DefaultMessageBoxAnswer(type);
}

}  // namespace

namespace afx {

void UseDialogMessageBoxes() { win::SetMessageBoxPresenter(&ShowBox); }

}  // namespace afx
