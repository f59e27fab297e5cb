// The "ComboBox" class: a sunken field and an arrow button; a click on the
// arrow opens the list below it, a click in the list chooses
// (CBN_SELCHANGE), a click elsewhere or Esc closes it. As a drop-down list
// (CBS_DROPDOWNLIST) the field shows the chosen item; as a drop-down
// (CBS_DROPDOWN) the field is an edit child (id 1001) the user types into:
// the combo's text is the edit's, choosing an item puts its text there,
// typing sends CBN_EDITUPDATE and CBN_EDITCHANGE, Up and Down walk the list
// and F4 opens it.
#include <algorithm>
#include <vector>

#include "platform/afx/controls/classes.h"
#include "platform/afx/controls/control_base.h"

namespace afx::controls {

namespace {

// Runs a combo box out of up to three windows: the control itself, a popup list that exists only
// while open, and an edit child for the editable kind. The popup and the edit carry a pointer to
// the shared state in their user data, and their procedures pass messages on to it. Mouse and key
// input from these windows meets in Open, Close and Choose, which keep the item list, selection,
// edit text and notifications in step. Moving the highlight in an open list changes nothing until
// it is confirmed. The selection is an index into the item list or -1, so code that inserts or
// removes items must adjust it.
constexpr const char* kDropClass = "ComboLBox";
constexpr int kMaxShown = 8;  // rows of the open list before it would scroll
constexpr int kListEdge = 1;  // the open list's dark edge, as WS_BORDER draws it
constexpr UINT kOpenListKey = VK_F1 + 3;  // F4

struct ComboItem {
  // Copied from the caller's string when the item is added, so the caller may free its own
  // afterwards.
  std::string text;
  LPARAM data = 0;
};

class ComboState final : public ControlState {
 public:
  using ControlState::ControlState;
  LRESULT Handle(UINT message, WPARAM wparam, LPARAM lparam) override;
  // The open list's own painting and clicks.
  LRESULT DropHandle(HWND drop, UINT message, WPARAM wparam, LPARAM lparam);
  // The edit field's keys, focus and dialog codes, before its own procedure.
  LRESULT EditHandle(UINT message, WPARAM wparam, LPARAM lparam);

 private:
  // Tells what the style asks for. Whether an edit really exists is a question for edit_, which
  // stays null if its creation failed.
  bool Editable() const { return (style() & CBS_TYPEMASK) == CBS_DROPDOWN; }
  int ItemHeight() const;
  // Inside the sunken edge: the arrow button, and the field left of it.
  RECT ButtonRect() const;
  RECT FieldRect() const;
  void Paint(HDC dc) override;
  void Open();
  void Close();
  // User actions pass true for notify; CB_SETCURSEL passes false, so a program's own change isn't
  // reported back to it.
  void Choose(int index, bool notify);
  void MakeEdit();
  // The edit's text, set by the combo itself: no CBN_EDITCHANGE for it.
  void SetEditText(const std::string& text);
  // Up, Down, F4, Enter and Esc, from the combo or its edit; true when used.
  bool Key(UINT key);
  // Focus moving among the combo, its edit and its list counts as staying inside, so it must not
  // produce CBN_SETFOCUS or CBN_KILLFOCUS.
  bool OwnsFocus(HWND focus) const { return focus && (focus == window() || focus == edit_ || focus == drop_); }

  std::vector<ComboItem> items_;
  int selected_ = -1;
  // The highlighted row of the open list, or -1. It becomes the selection through Enter or a
  // click; Esc discards it.
  int hot_ = -1;
  HWND drop_ = nullptr;
  bool focused_ = false;
  int drop_height_ = 0;  // the open list's height, from the height the control was made with
  HWND edit_ = nullptr;
  WNDPROC edit_proc_ = nullptr;
  bool quiet_ = false;  // the combo is setting the edit's text
};

LRESULT CALLBACK DropProc(HWND drop, UINT message, WPARAM wparam, LPARAM lparam) {
  auto* owner = reinterpret_cast<ComboState*>(GetWindowLongPtr(drop, GWLP_USERDATA));
  // Messages sent during creation arrive before Open has stored the pointer and get default
  // handling.
  if (!owner) return DefWindowProc(drop, message, wparam, lparam);
  return owner->DropHandle(drop, message, wparam, lparam);
}

LRESULT CALLBACK EditProc(HWND edit, UINT message, WPARAM wparam, LPARAM lparam) {
  auto* owner = reinterpret_cast<ComboState*>(GetWindowLongPtr(edit, GWLP_USERDATA));
  if (!owner) return DefWindowProc(edit, message, wparam, lparam);
  return owner->EditHandle(message, wparam, lparam);
}

// Open, the list's painting and its mouse handling all use this row height; they must agree or
// clicks land on the wrong row.
int ComboState::ItemHeight() const { return Metrics().tmHeight + 2; }

RECT ComboState::ButtonRect() const {
  RECT edge = Client();
  InflateRect(&edge, -2, -2);
  int arrow = GetSystemMetrics(SM_CXVSCROLL);
  // The max keeps the button from passing the left edge of a narrow control. With a client area
  // 100 wide and a 17 pixel scroll bar width, the button spans 81 to 98 and the field 3 to 80.
  return RECT{std::max(edge.left, edge.right - arrow), edge.top, edge.right, edge.bottom};
}

RECT ComboState::FieldRect() const {
  RECT edge = Client();
  InflateRect(&edge, -2, -2);
  RECT button = ButtonRect();
  return RECT{edge.left + 1, edge.top, std::max<LONG>(edge.left + 1, button.left - 1), edge.bottom};
}

void ComboState::Paint(HDC dc) {
  RECT r = Client();
  HGDIOBJ old_font = SelectObject(dc, font());
  HBRUSH back = ParentBrush(dc, WM_CTLCOLOREDIT);
  RECT edge = r;
  DrawEdge(dc, &edge, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
  FillRect(dc, &edge, back);
  RECT button = ButtonRect();
  FillRect(dc, &button, GetSysColorBrush(COLOR_BTNFACE));
  RECT face = button;
  DrawEdge(dc, &face, drop_ ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
  HPEN pen = CreatePen(PS_SOLID, 1, GetSysColor(IsWindowEnabled(window()) ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
  HGDIOBJ old_pen = SelectObject(dc, pen);
  int cx = (button.left + button.right) / 2, cy = (button.top + button.bottom) / 2 - 1;
  // Each row starts one pixel further right and ends one earlier, giving widths of 7, 5, 3 and 1.
  for (int k = 0; k < 4; ++k) {  // the arrow, a small triangle
    MoveToEx(dc, cx - 3 + k, cy + k, nullptr);
    LineTo(dc, cx + 4 - k, cy + k);
  }
  SelectObject(dc, old_pen);
  DeleteObject(pen);
  if (Editable()) {  // the edit child shows the text
    SelectObject(dc, old_font);
    return;
  }
  RECT text{edge.left + 2, edge.top, button.left - 1, edge.bottom};
  // While the list is open the highlight belongs to its hot row, so the field drops its own.
  if (focused_ && !drop_) {
    FillRect(dc, &text, GetSysColorBrush(COLOR_HIGHLIGHT));
    SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
  } else if (!IsWindowEnabled(window())) {
    SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
  }
  SetBkMode(dc, TRANSPARENT);
  if (selected_ >= 0) {
    const std::string& s = items_[size_t(selected_)].text;
    RECT inner{text.left + 2, text.top, text.right, text.bottom};
    // DT_NOPREFIX shows an ampersand in an item as it is instead of underlining the next letter.
    DrawText(dc, s.c_str(), int(s.size()), &inner, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
  }
  SelectObject(dc, old_font);
}

void ComboState::Open() {
  // With no items nothing opens and CBN_DROPDOWN isn't sent.
  if (drop_ || items_.empty()) return;
  WNDCLASS info;
  // The first list opened registers the class; later ones find it. Registration must come before
  // CreateWindowEx, which needs the class by name.
  if (!GetClassInfo(nullptr, kDropClass, &info)) {
    info = WNDCLASS{};
    info.style = CS_SAVEBITS;
    info.lpfnWndProc = &DropProc;
    info.hCursor = LoadCursor(nullptr, IDC_ARROW);
    info.lpszClassName = kDropClass;
    RegisterClass(&info);
  }
  RECT r;
  GetWindowRect(window(), &r);
  int rows = std::min<int>(int(items_.size()), kMaxShown);
  int height = rows * ItemHeight() + 2 * kListEdge;
  // The height the control was made with acts as an upper limit if it is more than one row. Three
  // rows of 18 need 3 * 18 + 2 = 56; a limit of 40 would cut that to 40.
  if (drop_height_ > ItemHeight()) height = std::min(height, drop_height_);
  // Below the box, or above it where the screen ends below: never over it.
  RECT work{};
  SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0);
  // Goes above only if the list overruns the work area below and fits over the box. With a work
  // area from 0 to 1040, a box from 1000 to 1022 and a height of 56, 1078 is too low and 944 fits,
  // so top is 944. If neither side fits, it opens below.
  const int top = r.bottom + height > work.bottom && r.top - height >= work.top ? r.top - height : r.bottom;
  // WS_EX_NOACTIVATE and SW_SHOWNOACTIVATE leave the focus in the combo or its edit; losing it
  // would close the list at once.
  drop_ = CreateWindowEx(WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE, kDropClass, "", WS_POPUP | WS_BORDER, r.left, top,
                         r.right - r.left, height, window(), nullptr, nullptr, nullptr);
  if (!drop_) return;
  SetWindowLongPtr(drop_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  hot_ = selected_;
  if (Editable()) {  // the item the typed text names, when there is one
    // A failed search returns CB_ERR, which is -1 and so already means no highlighted row.
    hot_ = int(SendMessage(window(), CB_FINDSTRINGEXACT, WPARAM(-1),
                           reinterpret_cast<LPARAM>(Text().c_str())));
  }
  Notify(CBN_DROPDOWN);
  ShowWindow(drop_, SW_SHOWNOACTIVATE);
  // With the capture, clicks outside the list also reach DropHandle, which is how a click
  // elsewhere closes it.
  SetCapture(drop_);
  Redraw();
}

void ComboState::Close() {
  if (!drop_) return;
  HWND drop = drop_;
  // Cleared before the capture and the window go, so messages sent by those calls find the list
  // closed and a nested Close returns at once.
  drop_ = nullptr;
  if (GetCapture() == drop) ReleaseCapture();
  DestroyWindow(drop);
  Notify(CBN_CLOSEUP);
  Redraw();
}

void ComboState::Choose(int index, bool notify) {
  // -1 is valid and clears the selection; other out-of-range values leave everything as it was.
  if (index < -1 || index >= int(items_.size())) return;
  bool changed = index != selected_;
  selected_ = index;
  if (Editable()) SetEditText(index >= 0 ? items_[size_t(index)].text : std::string());
  Redraw();
  // Sent after the selection and the edit text are set, so the parent reads the new values while
  // handling it.
  if (notify && changed) Notify(CBN_SELCHANGE);
}

void ComboState::MakeEdit() {
  DWORD edit_style = WS_CHILD | WS_VISIBLE | ((style() & CBS_AUTOHSCROLL) ? ES_AUTOHSCROLL : 0);
  RECT field = FieldRect();
  edit_ = CreateWindowEx(0, WC_EDIT, "", edit_style, field.left, field.top, field.right - field.left,
                         field.bottom - field.top, window(), reinterpret_cast<HMENU>(uintptr_t(kComboEditId)),
                         nullptr, nullptr);
  if (!edit_) return;
  SendMessage(edit_, WM_SETFONT, reinterpret_cast<WPARAM>(font()), FALSE);
  // The pointer is stored before the procedure is swapped, so EditProc finds its owner from its
  // first message on.
  SetWindowLongPtr(edit_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  edit_proc_ = reinterpret_cast<WNDPROC>(
      SetWindowLongPtr(edit_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&EditProc)));
}

void ComboState::SetEditText(const std::string& text) {
  if (!edit_) return;
  // Setting the text can make the edit send EN_UPDATE and EN_CHANGE while the call is running.
  // Without this flag the WM_COMMAND handler would take that for typing and reset the selection
  // Choose has just made.
  quiet_ = true;
  SendMessage(edit_, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
  quiet_ = false;
  // Selects the whole text, so the next typed character replaces it.
  SendMessage(edit_, EM_SETSEL, 0, -1);
}

bool ComboState::Key(UINT key) {
  if (key == kOpenListKey) {
    if (drop_) {
      Close();
    } else {
      Open();
    }
    return true;
  }
  if (key == VK_ESCAPE || key == VK_RETURN) {
    // With the list closed, Enter and Esc are reported as unused and go on to the edit's own
    // procedure.
    if (!drop_) return false;
    if (key == VK_RETURN && hot_ >= 0) Choose(hot_, true);
    Close();
    return true;
  }
  if (key != VK_DOWN && key != VK_UP) return false;
  // Still counts as used, so the arrow key doesn't move the edit's caret.
  if (items_.empty()) return true;
  int step = key == VK_DOWN ? 1 : -1;
  int from = drop_ ? hot_ : selected_;
  // Without a starting row, Down begins at the first item and Up at the last. Otherwise the ends
  // hold: with 5 items, Down from 4 stays at 4.
  int next = from < 0 ? (step > 0 ? 0 : int(items_.size()) - 1) : std::clamp(from + step, 0, int(items_.size()) - 1);
  if (drop_) {
    hot_ = next;
    InvalidateRect(drop_, nullptr, FALSE);
  } else {
    // A closed list has no highlight to confirm, so the arrow chooses directly. At either end the
    // index stays the same and Choose sends no CBN_SELCHANGE.
    Choose(next, true);
  }
  return true;
}

LRESULT ComboState::EditHandle(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_KEYDOWN:
      if (Key(UINT(wparam))) return 0;
      break;
    case WM_GETDLGCODE: {
      LRESULT code = CallWindowProc(edit_proc_, edit_, message, wparam, lparam);
      auto* msg = reinterpret_cast<const MSG*>(lparam);
      // A dialog would take Enter and Esc for its default and cancel buttons. They are claimed
      // while the list is open and left to the dialog otherwise. lparam may be null when no
      // particular key is being asked about.
      bool wants = drop_ && msg && msg->message == WM_KEYDOWN && (msg->wParam == VK_RETURN || msg->wParam == VK_ESCAPE);
      return code | DLGC_WANTARROWS | (wants ? DLGC_WANTALLKEYS : 0);
    }
    case WM_SETFOCUS: {
      LRESULT result = CallWindowProc(edit_proc_, edit_, message, wparam, lparam);
      if (!OwnsFocus(reinterpret_cast<HWND>(wparam))) Notify(CBN_SETFOCUS);
      return result;
    }
    case WM_KILLFOCUS: {
      LRESULT result = CallWindowProc(edit_proc_, edit_, message, wparam, lparam);
      // Here wparam is the window gaining the focus; in WM_SETFOCUS it is the one losing it.
      if (!OwnsFocus(reinterpret_cast<HWND>(wparam))) {
        Close();
        Notify(CBN_KILLFOCUS);
      }
      return result;
    }
    // The last message the edit receives. The link to this object is undone and the original
    // procedure restored; local copies are needed because edit_ is cleared first and the message
    // must still be passed on.
    case WM_NCDESTROY: {
      HWND edit = edit_;
      WNDPROC proc = edit_proc_;
      edit_ = nullptr;
      SetWindowLongPtr(edit, GWLP_USERDATA, 0);
      SetWindowLongPtr(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(proc));
      return CallWindowProc(proc, edit, message, wparam, lparam);
    }
    default:
      break;
  }
  return CallWindowProc(edit_proc_, edit_, message, wparam, lparam);
}

LRESULT ComboState::DropHandle(HWND drop, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(drop, &ps);
      RECT all;
      GetClientRect(drop, &all);
      FillRect(dc, &all, GetSysColorBrush(COLOR_WINDOWFRAME));  // the list's dark edge
      InflateRect(&all, -kListEdge, -kListEdge);
      FillRect(dc, &all, GetSysColorBrush(COLOR_WINDOW));
      HGDIOBJ old = SelectObject(dc, font());
      SetBkMode(dc, TRANSPARENT);
      int height = ItemHeight();
      // Row i starts at kListEdge + i * height; the mouse handlers below turn this round to find
      // the row, so change them together.
      for (size_t i = 0; i < items_.size() && int(i) < kMaxShown; ++i) {
        RECT row{all.left, kListEdge + int(i) * height, all.right, kListEdge + int(i + 1) * height};
        bool hot = int(i) == hot_;
        if (hot) FillRect(dc, &row, GetSysColorBrush(COLOR_HIGHLIGHT));
        SetTextColor(dc, GetSysColor(hot ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
        row.left += 3;
        DrawText(dc, items_[i].text.c_str(), int(items_[i].text.size()), &row, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
      }
      SelectObject(dc, old);
      EndPaint(drop, &ps);
      return 0;
    }
    case WM_MOUSEMOVE: {
      int y = SHORT(HIWORD(uintptr_t(lparam)));
      RECT all;
      GetClientRect(drop, &all);
      // With rows of 18, y = 20 gives (20 - 1) / 18 = 1. The lower bound is tested first because
      // integer division rounds toward zero and would turn a slightly negative offset into row 0.
      int row = y >= kListEdge && y < all.bottom - kListEdge ? (y - kListEdge) / ItemHeight() : -1;
      if (row >= int(items_.size())) row = -1;
      // Off the rows the last highlight stays, so Enter still has an item to choose.
      if (row != hot_ && row >= 0) {
        hot_ = row;
        InvalidateRect(drop, nullptr, FALSE);
      }
      return 0;
    }
    case WM_LBUTTONDOWN: {
      POINT p{SHORT(LOWORD(uintptr_t(lparam))), SHORT(HIWORD(uintptr_t(lparam)))};
      RECT all;
      GetClientRect(drop, &all);
      if (!PtInRect(&all, p)) Close();  // a click elsewhere only closes the list
      return 0;
    }
    case WM_LBUTTONUP: {
      POINT p{SHORT(LOWORD(uintptr_t(lparam))), SHORT(HIWORD(uintptr_t(lparam)))};
      RECT all;
      GetClientRect(drop, &all);
      // The click that opens the list is released here, since Open moved the capture. Its release
      // lies outside the list and must not close it.
      if (!PtInRect(&all, p)) return 0;
      int row = std::max(0, int(p.y) - kListEdge) / ItemHeight();
      // The list closes before the choice, so CBN_CLOSEUP precedes CBN_SELCHANGE here. A release
      // below the last item closes the list and chooses nothing.
      Close();
      if (row < int(items_.size())) Choose(row, true);
      return 0;
    }
    default:
      return DefWindowProc(drop, message, wparam, lparam);
  }
}

LRESULT ComboState::Handle(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_CREATE:
      if (Editable()) MakeEdit();
      return 0;
    case WM_DESTROY:
      // The list window holds a pointer to this object, so it goes before the base class handles
      // the destruction.
      Close();
      return ControlState::Handle(message, wparam, lparam);
    case WM_SIZE:
      if (edit_) {
        RECT field = FieldRect();
        MoveWindow(edit_, field.left, field.top, field.right - field.left, field.bottom - field.top, TRUE);
      }
      return 0;
    case WM_SETFONT: {
      // As in Windows, the height the control is made with is the dropped
      // height; the window itself is one field high.
      ControlState::Handle(message, wparam, lparam);
      if (edit_) SendMessage(edit_, WM_SETFONT, wparam, lparam);
      RECT r = Client();
      // A 16 pixel font gives rows of 18 and a field of 24. A control made 120 high then keeps 96
      // as its list limit and shrinks to 24. Setting the same font again finds the height right
      // and changes nothing.
      int field = ItemHeight() + 6;
      if (r.bottom != field) {
        if (r.bottom > field) drop_height_ = r.bottom - field;
        SetWindowPos(window(), nullptr, 0, 0, r.right, field, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
      }
      return 0;
    }
    case WM_ENABLE:
      if (edit_) EnableWindow(edit_, BOOL(wparam));
      return ControlState::Handle(message, wparam, lparam);
    case WM_LBUTTONDOWN: {
      POINT p{SHORT(LOWORD(uintptr_t(lparam))), SHORT(HIWORD(uintptr_t(lparam)))};
      RECT button = ButtonRect();
      SetFocus(window());
      // A drop-down list goes past this and opens from a click anywhere on it.
      if (edit_ && !PtInRect(&button, p)) return 0;  // the edge of an editable combo only focuses
      if (drop_) {
        Close();
      } else {
        Open();
      }
      return 0;
    }
    case WM_SETFOCUS:
      if (edit_) {  // the edit takes the focus, its text all selected
        // Reported here because SetFocus below makes the combo the window the edit takes the focus
        // from. OwnsFocus holds for that, so the edit's handler doesn't report it a second time.
        if (!OwnsFocus(reinterpret_cast<HWND>(wparam))) Notify(CBN_SETFOCUS);
        SetFocus(edit_);
        SendMessage(edit_, EM_SETSEL, 0, -1);
        return 0;
      }
      focused_ = true;
      Redraw();
      Notify(CBN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      if (edit_) return 0;  // the edit's focus is the one that counts
      focused_ = false;
      Close();
      Redraw();
      Notify(CBN_KILLFOCUS);
      return 0;
    case WM_KEYDOWN:
      Key(UINT(wparam));
      return 0;
    case WM_GETDLGCODE: {
      auto* msg = reinterpret_cast<const MSG*>(lparam);
      bool wants = drop_ && msg && msg->message == WM_KEYDOWN && (msg->wParam == VK_RETURN || msg->wParam == VK_ESCAPE);
      return DLGC_WANTARROWS | (wants ? DLGC_WANTALLKEYS : 0);
    }
    case WM_COMMAND:
      if (edit_ && reinterpret_cast<HWND>(lparam) == edit_ && !quiet_) {
        UINT code = HIWORD(uintptr_t(wparam));
        if (code == EN_UPDATE) Notify(CBN_EDITUPDATE);
        if (code == EN_CHANGE) {
          // Cleared before the notification, so CB_GETCURSEL answers -1 to a parent that asks
          // while handling it.
          selected_ = -1;  // typed text is no longer the chosen item
          Notify(CBN_EDITCHANGE);
        }
      }
      return 0;
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSTATIC:
      // The edit's colours are the combo's parent's to choose.
      return parent() ? SendMessage(parent(), message, wparam, lparam) : 0;
    case WM_SETTEXT:
      if (!edit_) return ControlState::Handle(message, wparam, lparam);
      SetEditText(lparam ? reinterpret_cast<const char*>(lparam) : "");
      return TRUE;
    case WM_GETTEXT:
      if (edit_) return SendMessage(edit_, message, wparam, lparam);
      return CopyText(selected_ >= 0 ? items_[size_t(selected_)].text : "", reinterpret_cast<char*>(lparam),
                      size_t(wparam));
    case WM_GETTEXTLENGTH:
      if (edit_) return SendMessage(edit_, message, wparam, lparam);
      return selected_ >= 0 ? LRESULT(items_[size_t(selected_)].text.size()) : 0;
    case CB_LIMITTEXT:
      return edit_ ? SendMessage(edit_, EM_LIMITTEXT, wparam, 0) : CB_ERR;
    case CB_GETEDITSEL:
      return edit_ ? SendMessage(edit_, EM_GETSEL, wparam, lparam) : CB_ERR;
    case CB_SETEDITSEL: {
      if (!edit_) return CB_ERR;
      // Start and end in the low and high words; -1 for the end of the text.
      auto end_of = [](WORD w) { return w == 0xFFFF ? LPARAM(-1) : LPARAM(w); };
      SendMessage(edit_, EM_SETSEL, WPARAM(end_of(LOWORD(uintptr_t(lparam)))), end_of(HIWORD(uintptr_t(lparam))));
      return TRUE;
    }
    case CB_ADDSTRING:
    case CB_INSERTSTRING: {
      if (!lparam) return CB_ERR;
      ComboItem item{reinterpret_cast<const char*>(lparam), 0};
      size_t at = items_.size();
      // A negative index appends, and one past the end is clamped: 10 in a list of 3 becomes 3.
      // CBS_SORT doesn't affect this message.
      if (message == CB_INSERTSTRING && intptr_t(wparam) >= 0) at = std::min(size_t(wparam), items_.size());
      if (message == CB_ADDSTRING && (style() & CBS_SORT)) {
        // Places the item after any equal texts, so duplicates keep the order they were added in.
        // The search relies on the items already being in this order, which compares bytes:
        // capitals come before small letters.
        at = size_t(std::upper_bound(items_.begin(), items_.end(), item,
                                     [](const ComboItem& a, const ComboItem& b) { return a.text < b.text; }) -
                    items_.begin());
      }
      items_.insert(items_.begin() + std::ptrdiff_t(at), item);
      // Keeps the selection on the same item: if 2 is selected and an item goes in at 1, it
      // becomes 3. No selection stays -1, since at is never negative.
      if (selected_ >= int(at)) ++selected_;
      return LRESULT(at);
    }
    case CB_DELETESTRING:
      if (wparam >= items_.size()) return CB_ERR;
      items_.erase(items_.begin() + std::ptrdiff_t(wparam));
      // Deleting the selected item leaves none selected, and -1 then fails the next test. Deleting
      // 2 while 4 is selected moves the selection to 3.
      if (selected_ == int(wparam)) selected_ = -1;
      if (selected_ > int(wparam)) --selected_;
      Redraw();
      return LRESULT(items_.size());
    case CB_RESETCONTENT:
      // Closes first, so an open list isn't left on screen without items.
      Close();
      items_.clear();
      selected_ = -1;
      if (edit_) SetEditText("");
      Redraw();
      return 0;
    case CB_GETCOUNT:
      return LRESULT(items_.size());
    case CB_GETCURSEL:
      return selected_;
    case CB_SETCURSEL:
      // The signed comparison lets -1 through to Choose, which clears the selection and so returns
      // -1. An index past the end also clears it and reports an error.
      if (intptr_t(wparam) >= int(items_.size())) {
        Choose(-1, false);
        return CB_ERR;
      }
      Choose(int(intptr_t(wparam)), false);
      return selected_;
    case CB_GETLBTEXTLEN:
      return wparam < items_.size() ? LRESULT(items_[wparam].text.size()) : CB_ERR;
    case CB_GETLBTEXT: {
      auto* buffer = reinterpret_cast<char*>(lparam);
      if (wparam >= items_.size() || !buffer) return CB_ERR;
      const std::string& s = items_[wparam].text;
      s.copy(buffer, s.size());  // the caller sized the buffer with CB_GETLBTEXTLEN
      // std::string::copy writes no terminator, so it is added here; the buffer needs one byte
      // more than the reported length.
      buffer[s.size()] = '\0';
      return LRESULT(s.size());
    }
    case CB_GETITEMDATA:
      return wparam < items_.size() ? items_[wparam].data : CB_ERR;
    case CB_SETITEMDATA:
      if (wparam >= items_.size()) return CB_ERR;
      items_[wparam].data = lparam;
      return 0;
    case CB_FINDSTRINGEXACT: {
      if (!lparam) return CB_ERR;
      std::string want = reinterpret_cast<const char*>(lparam);
      // Among duplicates the lowest index wins, and upper and lower case count as different.
      for (size_t i = 0; i < items_.size(); ++i) {
        if (items_[i].text == want) return LRESULT(i);
      }
      return CB_ERR;
    }
    case CB_SHOWDROPDOWN:
      if (wparam) {
        Open();
      } else {
        Close();
      }
      return TRUE;
    case CB_GETDROPPEDSTATE:
      return drop_ != nullptr;
    default:
      return ControlState::Handle(message, wparam, lparam);
  }
}

}  // namespace

void RegisterComboBox() { RegisterControl<ComboState>(WC_COMBOBOX); }

}  // namespace afx::controls
