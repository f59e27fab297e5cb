// The "ComboBox" class as a drop-down list: a sunken field showing the
// chosen item and an arrow button; a click opens the list below it, a click
// in the list chooses (CBN_SELCHANGE), a click elsewhere or Esc closes it.
#include <algorithm>
#include <vector>

#include "platform/afx/controls/classes.h"
#include "platform/afx/controls/control_base.h"

namespace afx::controls {

namespace {

constexpr const char* kDropClass = "ComboLBox";
constexpr int kMaxShown = 8;  // rows of the open list before it would scroll

struct ComboItem {
  std::string text;
  LPARAM data = 0;
};

class ComboState final : public ControlState {
 public:
  using ControlState::ControlState;
  LRESULT Handle(UINT message, WPARAM wparam, LPARAM lparam) override;
  // The open list's own painting and clicks.
  LRESULT DropHandle(HWND drop, UINT message, WPARAM wparam, LPARAM lparam);

 private:
  int ItemHeight() const;
  void Paint(HDC dc) override;
  void Open();
  void Close();
  void Choose(int index, bool notify);

  std::vector<ComboItem> items_;
  int selected_ = -1;
  int hot_ = -1;
  HWND drop_ = nullptr;
  bool focused_ = false;
  int drop_height_ = 0;  // the open list's height, from the height the control was made with
};

LRESULT CALLBACK DropProc(HWND drop, UINT message, WPARAM wparam, LPARAM lparam) {
  auto* owner = reinterpret_cast<ComboState*>(GetWindowLongPtr(drop, GWLP_USERDATA));
  if (!owner) return DefWindowProc(drop, message, wparam, lparam);
  return owner->DropHandle(drop, message, wparam, lparam);
}

int ComboState::ItemHeight() const { return Metrics().tmHeight + 2; }

void ComboState::Paint(HDC dc) {
  RECT r = Client();
  HGDIOBJ old_font = SelectObject(dc, font());
  HBRUSH back = ParentBrush(dc, WM_CTLCOLOREDIT);
  RECT edge = r;
  DrawEdge(dc, &edge, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
  FillRect(dc, &edge, back);
  int arrow = GetSystemMetrics(SM_CXVSCROLL);
  RECT button{edge.right - arrow, edge.top, edge.right, edge.bottom};
  FillRect(dc, &button, GetSysColorBrush(COLOR_BTNFACE));
  RECT face = button;
  DrawEdge(dc, &face, drop_ ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
  HPEN pen = CreatePen(PS_SOLID, 1, GetSysColor(IsWindowEnabled(window()) ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
  HGDIOBJ old_pen = SelectObject(dc, pen);
  int cx = (button.left + button.right) / 2, cy = (button.top + button.bottom) / 2 - 1;
  for (int k = 0; k < 4; ++k) {  // the arrow, a small triangle
    MoveToEx(dc, cx - 3 + k, cy + k, nullptr);
    LineTo(dc, cx + 4 - k, cy + k);
  }
  SelectObject(dc, old_pen);
  DeleteObject(pen);
  RECT text{edge.left + 2, edge.top, button.left - 1, edge.bottom};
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
    DrawText(dc, s.c_str(), int(s.size()), &inner, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
  }
  SelectObject(dc, old_font);
}

void ComboState::Open() {
  if (drop_ || items_.empty()) return;
  WNDCLASS info;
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
  int height = rows * ItemHeight() + 2;
  if (drop_height_ > ItemHeight()) height = std::min(height, drop_height_);
  drop_ = CreateWindowEx(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, kDropClass, "", WS_POPUP | WS_BORDER, r.left, r.bottom,
                         r.right - r.left, height, window(), nullptr, nullptr, nullptr);
  if (!drop_) return;
  SetWindowLongPtr(drop_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  hot_ = selected_;
  Notify(CBN_DROPDOWN);
  ShowWindow(drop_, SW_SHOWNOACTIVATE);
  SetCapture(drop_);
  Redraw();
}

void ComboState::Close() {
  if (!drop_) return;
  HWND drop = drop_;
  drop_ = nullptr;
  if (GetCapture() == drop) ReleaseCapture();
  DestroyWindow(drop);
  Notify(CBN_CLOSEUP);
  Redraw();
}

void ComboState::Choose(int index, bool notify) {
  if (index < -1 || index >= int(items_.size())) return;
  bool changed = index != selected_;
  selected_ = index;
  Redraw();
  if (notify && changed) Notify(CBN_SELCHANGE);
}

LRESULT ComboState::DropHandle(HWND drop, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(drop, &ps);
      RECT all;
      GetClientRect(drop, &all);
      FillRect(dc, &all, GetSysColorBrush(COLOR_WINDOW));
      HGDIOBJ old = SelectObject(dc, font());
      SetBkMode(dc, TRANSPARENT);
      int height = ItemHeight();
      for (size_t i = 0; i < items_.size() && int(i) < kMaxShown; ++i) {
        RECT row{all.left, int(i) * height, all.right, int(i + 1) * height};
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
      int row = y >= 0 && y < all.bottom ? y / ItemHeight() : -1;
      if (row >= int(items_.size())) row = -1;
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
      if (!PtInRect(&all, p)) return 0;
      int row = p.y / ItemHeight();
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
    case WM_DESTROY:
      Close();
      return ControlState::Handle(message, wparam, lparam);
    case WM_SETFONT: {
      // As in Windows, the height the control is made with is the dropped
      // height; the window itself is one field high.
      ControlState::Handle(message, wparam, lparam);
      RECT r = Client();
      int field = ItemHeight() + 6;
      if (r.bottom != field) {
        if (r.bottom > field) drop_height_ = r.bottom - field;
        SetWindowPos(window(), nullptr, 0, 0, r.right, field, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
      }
      return 0;
    }
    case WM_LBUTTONDOWN:
      SetFocus(window());
      if (drop_) {
        Close();
      } else {
        Open();
      }
      return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      focused_ = message == WM_SETFOCUS;
      if (!focused_) Close();
      Redraw();
      return 0;
    case WM_KEYDOWN:
      if (wparam == VK_ESCAPE || wparam == VK_RETURN) {
        if (drop_) {
          if (wparam == VK_RETURN && hot_ >= 0) Choose(hot_, true);
          Close();
        }
      } else if (wparam == VK_DOWN || wparam == VK_UP) {
        int step = wparam == VK_DOWN ? 1 : -1;
        int next = std::clamp((drop_ ? hot_ : selected_) + step, 0, int(items_.size()) - 1);
        if (drop_) {
          hot_ = next;
          InvalidateRect(drop_, nullptr, FALSE);
        } else {
          Choose(next, true);
        }
      }
      return 0;
    case WM_GETDLGCODE: {
      auto* msg = reinterpret_cast<const MSG*>(lparam);
      bool wants = drop_ && msg && msg->message == WM_KEYDOWN && (msg->wParam == VK_RETURN || msg->wParam == VK_ESCAPE);
      return DLGC_WANTARROWS | (wants ? DLGC_WANTALLKEYS : 0);
    }
    case WM_GETTEXT:
      return CopyText(selected_ >= 0 ? items_[size_t(selected_)].text : "", reinterpret_cast<char*>(lparam),
                      size_t(wparam));
    case WM_GETTEXTLENGTH:
      return selected_ >= 0 ? LRESULT(items_[size_t(selected_)].text.size()) : 0;
    case CB_ADDSTRING:
    case CB_INSERTSTRING: {
      if (!lparam) return CB_ERR;
      ComboItem item{reinterpret_cast<const char*>(lparam), 0};
      size_t at = items_.size();
      if (message == CB_INSERTSTRING && intptr_t(wparam) >= 0) at = std::min(size_t(wparam), items_.size());
      if (message == CB_ADDSTRING && (style() & CBS_SORT)) {
        at = size_t(std::upper_bound(items_.begin(), items_.end(), item,
                                     [](const ComboItem& a, const ComboItem& b) { return a.text < b.text; }) -
                    items_.begin());
      }
      items_.insert(items_.begin() + std::ptrdiff_t(at), item);
      if (selected_ >= int(at)) ++selected_;
      return LRESULT(at);
    }
    case CB_DELETESTRING:
      if (wparam >= items_.size()) return CB_ERR;
      items_.erase(items_.begin() + std::ptrdiff_t(wparam));
      if (selected_ == int(wparam)) selected_ = -1;
      if (selected_ > int(wparam)) --selected_;
      Redraw();
      return LRESULT(items_.size());
    case CB_RESETCONTENT:
      Close();
      items_.clear();
      selected_ = -1;
      Redraw();
      return 0;
    case CB_GETCOUNT:
      return LRESULT(items_.size());
    case CB_GETCURSEL:
      return selected_;
    case CB_SETCURSEL:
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
