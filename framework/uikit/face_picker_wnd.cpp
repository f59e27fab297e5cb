/*
 * Fills a popup grid with one button per face picture and tells the owner which one was clicked.
 * OnCreate makes the image list and loads the folder, so the folder has to be set before the
 * window is created, and the final size is known only afterwards. The face number taken from the
 * file name serves as the button's command id, which is how OnFace learns the choice. The position
 * in the grid is a separate index that follows the order of loading.
 */
#include "framework/uikit/face_picker_wnd.h"

#include <cstdlib>

#include "platform/core/files.h"
#include "platform/core/find_file.h"
#include "platform/core/profile.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/picture_file.h"
#include "platform/win/input.h"

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr int kImagesAtFirst = 50;
constexpr DWORD kRemarkBytes = 255;  // 254 characters and the end
constexpr int kHoverToBlack = -255;

}  // namespace

BEGIN_MESSAGE_MAP(CFacePickerWnd, CWnd)
  ON_WM_CREATE()
  ON_WM_KILLFOCUS()
  ON_WM_ERASEBKGND()
  ON_COMMAND_RANGE(1, CFacePickerWnd::kMaxFaces, OnFace)
END_MESSAGE_MAP()

CFacePickerWnd::CFacePickerWnd() = default;
CFacePickerWnd::~CFacePickerWnd() = default;

void CFacePickerWnd::GetSize(int& width, int& height) const {
  width = kWidth;
  // Rounds up to whole rows: 23 faces need 3 rows, 72 pixels, and no faces give a height of 0.
  height = kCell * ((face_count_ + kFacesPerRow - 1) / kFacesPerRow);
}

SIZE CFacePickerWnd::GetWindowSize() const {
  int width = 0, height = 0;
  GetSize(width, height);
  return SIZE{width + 2 * kFrame, height + 2 * kFrame};
}

CSkinButton* CFacePickerWnd::GetFaceButton(int index) const {
  return index >= 0 && size_t(index) < buttons_.size() ? buttons_[size_t(index)].get() : nullptr;
}

int CFacePickerWnd::OnCreate(LPCREATESTRUCT cs) {
  CWnd::OnCreate(cs);
  // Has to come before LoadFaces, which adds its pictures to this list. It starts with room for 50
  // images and grows by one at a time.
  images_.Create(kFaceSize, kFaceSize, ILC_COLOR24 | ILC_MASK, kImagesAtFirst, 1);
  LoadFaces();
  return 0;
}

void CFacePickerWnd::LoadFaces() {
  CString pattern = folder_ + "*.bmp";
  WIN32_FIND_DATA found;
  HANDLE find = ::FindFirstFile(pattern, &found);
  if (find == INVALID_HANDLE_VALUE) return;
  do {
    // The grid has a button for each of the first kMaxFaces faces only.
    if (face_count_ >= kMaxFaces) break;
    // Read-only files are passed over as well as folders. Here `continue` jumps to the
    // FindNextFile test, so the search still advances.
    if (found.dwFileAttributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)) continue;
    CString path;
    path.Format("%s%s", LPCSTR(folder_), found.cFileName);
    HBITMAP bitmap = LoadPictureFile(path.GetString());
    if (!bitmap) continue;
    // Reads the leading digits: "12.bmp" is face 12. A name without them gives 0 and is skipped,
    // as is "0.bmp".
    const int face = std::atoi(found.cFileName);
    if (face <= 0) {
      ::DeleteObject(bitmap);
      continue;
    }
    // Counts only faces that got a button, so a failure leaves no gap in the grid and the index
    // matches the place in buttons_.
    if (AddFace(face_count_, face, bitmap)) ++face_count_;
  } while (::FindNextFile(find, &found));
  ::FindClose(find);
}

bool CFacePickerWnd::AddFace(int index, int face, HBITMAP bitmap) {
  CString key;
  key.Format("%d", face);
  char remark[kRemarkBytes] = {};
  ::GetPrivateProfileString("Remark", key, "", remark, kRemarkBytes, folder_ + "face.ini");
  // White pixels become transparent. The list copies the picture, so the bitmap can be deleted at
  // once. On failure the result is -1 and the button is made without an icon.
  const int image = ImageList_AddMasked(images_, bitmap, kWhite);
  ::DeleteObject(bitmap);

  auto button = std::make_unique<CSkinButton>();
  // Index 23 falls in column 3, row 2: the cell (72, 48, 96, 72), which moves to (73, 49, 97, 73)
  // to clear the edge.
  const int column = index % kFacesPerRow, row = index / kFacesPerRow;
  CRect cell(column * kCell, row * kCell, (column + 1) * kCell, (row + 1) * kCell);
  cell.OffsetRect(kFrame, kFrame);
  if (!button->Create("", WS_CHILD | WS_VISIBLE, cell, this, UINT(face))) return false;
  if (image >= 0) button->SetIcon(images_.ExtractIcon(image));
  button->SetTooltipText(remark, TRUE);
  button->SetColor(CSkinButton::kBkOut, kWhite, FALSE);
  button->SetColor(CSkinButton::kBkIn, kWhite, FALSE);
  button->OffsetColor(CSkinButton::kBkIn, kHoverToBlack);
  buttons_.push_back(std::move(button));
  return true;
}

void CFacePickerWnd::OnFace(UINT id) {
  // Hidden before the message goes out: SendMessage waits for the owner, which would otherwise
  // handle the face with the grid still open.
  ShowWindow(SW_HIDE);
  if (owner_) ::SendMessage(owner_, WM_CHAT_FACE, WPARAM(LOWORD(id)), 0);
}

void CFacePickerWnd::OnKillFocus(CWnd* next) {
  CWnd::OnKillFocus(next);
  // A click on a face takes the focus first: the grid stays for its command.
  POINT cursor{};
  ::GetCursorPos(&cursor);
  CRect window;
  GetWindowRect(&window);
  if (!window.PtInRect(cursor)) ShowWindow(SW_HIDE);
}

BOOL CFacePickerWnd::OnEraseBkgnd(CDC* dc) {
  CRect client;
  GetClientRect(&client);
  if (!dc) return TRUE;
  // Fills the whole client area first, as the edge is drawn over its outermost pixels, the ones
  // AddFace keeps free with kFrame.
  dc->FillSolidRect(&client, kWhite);
  // Without its edge the white grid melts into the white chat under it.
  ::FrameRect(dc->m_hDC, &client, ::GetSysColorBrush(COLOR_WINDOWFRAME));
  return TRUE;
}
