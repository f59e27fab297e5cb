// The "Static" class: text, icons, bitmaps, etched lines and frames; with
// SS_NOTIFY it tells its parent of clicks.
#include "platform/afx/controls/classes.h"
#include "platform/afx/controls/control_base.h"
#include "platform/afx/resources.h"

namespace afx::controls {

namespace {

class StaticState final : public ControlState {
 public:
  using ControlState::ControlState;
  LRESULT Handle(UINT message, WPARAM wparam, LPARAM lparam) override;

 private:
  // The type is one number under SS_TYPEMASK, to be compared as a whole; flags such as SS_NOTIFY
  // and SS_CENTERIMAGE lie outside the mask and are tested bit by bit.
  DWORD Type() const { return style() & SS_TYPEMASK; }
  void Paint(HDC dc) override;
  HANDLE SetImage(WPARAM type, HANDLE image);

  // Not owned: the control never deletes it, and SetImage hands the previous one back to the
  // sender.
  HANDLE image_ = nullptr;
  WPARAM image_type_ = IMAGE_BITMAP;
};

HANDLE StaticState::SetImage(WPARAM type, HANDLE image) {
  HANDLE old = image_;
  image_ = image;
  image_type_ = type;
  if (image && !(style() & (SS_CENTERIMAGE | SS_REALSIZEIMAGE))) {
    // As Windows does, the control takes the size of its picture.
    SIZE size{0, 0};
    if (type == IMAGE_ICON) {
      size = IconSize(static_cast<HICON>(image));
    } else {
      BITMAP info{};
      // When GetObject fails, size stays 0 by 0 and the window keeps the size it had.
      if (GetObject(image, sizeof info, &info)) size = SIZE{info.bmWidth, info.bmHeight};
    }
    if (size.cx > 0 && size.cy > 0) {
      // The new image is already stored, so a paint brought on by the change of size shows it and
      // not the old one.
      SetWindowPos(window(), nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
  }
  Redraw();
  return old;
}

void StaticState::Paint(HDC dc) {
  RECT r = Client();
  DWORD type = Type();
  if (type == SS_OWNERDRAW) {
    DRAWITEMSTRUCT draw;
    draw.CtlType = ODT_STATIC;
    draw.CtlID = UINT(id());
    draw.itemAction = ODA_DRAWENTIRE;
    draw.hwndItem = window();
    draw.hDC = dc;
    draw.rcItem = r;
    SendMessage(parent(), WM_DRAWITEM, WPARAM(id()), reinterpret_cast<LPARAM>(&draw));
    // The parent draws the whole area, the sunken edge included. Nothing has been selected into dc
    // yet, so there is nothing to put back on this way out.
    return;
  }
  HGDIOBJ old_font = SelectObject(dc, font());
  HBRUSH back = ParentBrush(dc, WM_CTLCOLORSTATIC);
  switch (type) {
    case SS_BLACKRECT: FillRect(dc, &r, GetSysColorBrush(COLOR_WINDOWFRAME)); break;
    case SS_GRAYRECT: FillRect(dc, &r, GetSysColorBrush(COLOR_BTNSHADOW)); break;
    case SS_WHITERECT: FillRect(dc, &r, GetSysColorBrush(COLOR_WINDOW)); break;
    case SS_BLACKFRAME: FrameRect(dc, &r, GetSysColorBrush(COLOR_WINDOWFRAME)); break;
    case SS_ETCHEDHORZ: DrawEdge(dc, &r, EDGE_ETCHED, BF_TOP); break;
    case SS_ETCHEDVERT: DrawEdge(dc, &r, EDGE_ETCHED, BF_LEFT); break;
    case SS_ETCHEDFRAME: DrawEdge(dc, &r, EDGE_ETCHED, BF_RECT); break;
    case SS_ICON:
    case SS_BITMAP: {
      FillRect(dc, &r, back);
      if (!image_) break;
      SIZE size{0, 0};
      if (image_type_ == IMAGE_ICON) {
        size = IconSize(static_cast<HICON>(image_));
      } else {
        BITMAP info{};
        GetObject(image_, sizeof info, &info);
        size = SIZE{info.bmWidth, info.bmHeight};
      }
      int x = r.left, y = r.top;
      if (style() & SS_CENTERIMAGE) {
        // A picture 32 wide in a client area 100 wide starts at 34; one 132 wide starts at -16 and
        // loses 16 on both sides.
        x = (r.left + r.right - size.cx) / 2;
        y = (r.top + r.bottom - size.cy) / 2;
      }
      if (image_type_ == IMAGE_ICON) {
        DrawIcon(dc, x, y, static_cast<HICON>(image_));
      } else {
        HDC memory = CreateCompatibleDC(dc);
        HGDIOBJ old = SelectObject(memory, image_);
        BitBlt(dc, x, y, size.cx, size.cy, memory, 0, 0, SRCCOPY);
        // A bitmap can be selected into only one device context at a time, so it is taken out
        // again before the memory context goes.
        SelectObject(memory, old);
        DeleteDC(memory);
      }
      break;
    }
    default: {
      FillRect(dc, &r, back);
      std::string text = Text();
      UINT format = DT_EXPANDTABS;
      if (style() & SS_NOPREFIX) format |= DT_NOPREFIX;
      if (type == SS_CENTER) format |= DT_CENTER | DT_WORDBREAK;
      if (type == SS_RIGHT) format |= DT_RIGHT | DT_WORDBREAK;
      if (type == SS_LEFT) format |= DT_WORDBREAK;
      if (type == SS_SIMPLE || type == SS_LEFTNOWORDWRAP) format |= DT_SINGLELINE;
      // DT_VCENTER has an effect only together with DT_SINGLELINE, so vertically centred text
      // stays on one line even where the type asked for DT_WORDBREAK.
      if (style() & SS_CENTERIMAGE) format |= DT_VCENTER | DT_SINGLELINE;
      if (IsWindowEnabled(window())) {
        DrawText(dc, text.c_str(), int(text.size()), &r, format);
      } else {
        DrawDisabledText(dc, text, r, format);
      }
      break;
    }
  }
  if (style() & SS_SUNKEN) DrawEdge(dc, &r, BDR_SUNKENOUTER, BF_RECT);
  SelectObject(dc, old_font);
}

LRESULT StaticState::Handle(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_LBUTTONDOWN:
      // The parent is told on the press, not on the release; a double click reports STN_CLICKED
      // for its first press and STN_DBLCLK for its second.
      if (style() & SS_NOTIFY) Notify(STN_CLICKED);
      return 0;
    case WM_LBUTTONDBLCLK:
      if (style() & SS_NOTIFY) Notify(STN_DBLCLK);
      return 0;
    case WM_GETDLGCODE:
      return DLGC_STATIC;
    case WM_SETTEXT: {
      // DefWindowProc stores the text, so it has to run before Redraw for the new text to be
      // painted.
      LRESULT r = DefWindowProc(window(), message, wparam, lparam);
      Redraw();
      return r;
    }
    case STM_SETIMAGE:
      return reinterpret_cast<LRESULT>(SetImage(wparam, reinterpret_cast<HANDLE>(lparam)));
    case STM_GETIMAGE:
      // Asking for another type than the one last set gives 0, so an icon is not handed out as a
      // bitmap or the other way round.
      return image_type_ == wparam ? reinterpret_cast<LRESULT>(image_) : 0;
    case STM_SETICON:
      return reinterpret_cast<LRESULT>(SetImage(IMAGE_ICON, reinterpret_cast<HANDLE>(wparam)));
    case STM_GETICON:
      return image_type_ == IMAGE_ICON ? reinterpret_cast<LRESULT>(image_) : 0;
    default:
      return ControlState::Handle(message, wparam, lparam);
  }
}

}  // namespace

void RegisterStatic() { RegisterControl<StaticState>(WC_STATIC); }

}  // namespace afx::controls
