// Image lists: pictures of one size, each kept with its transparency, drawn
// blended onto a device context.
#include <memory>
#include <mutex>
#include <set>
#include <vector>

#include "platform/afx/common_controls.h"
#include "platform/afx/resources.h"
#include "platform/gdi/gdi.h"

// One list, and the object that an HIMAGELIST points to. The cell size is set at creation, from 1
// to 1024 each way, and pictures are cut or scaled to it as they are added.
struct ImageListObject {
  int cx = 0;
  int cy = 0;
  UINT flags = 0;
  std::vector<HICON> images;  // each owned
};

namespace {

// Live lists, so a stale or foreign handle is refused.
std::set<ImageListObject*>& Lists() {
  // The set is never destroyed, so handles can still be checked while the program exits.
  static auto* lists = new std::set<ImageListObject*>;
  return *lists;
}
// Guards the set and the contents of every list. The mutex is not recursive: code that holds it
// must not call another ImageList_ function.
std::mutex& Lock() {
  static std::mutex lock;
  return lock;
}

// Compares the pointer with the live set and never reads through it, so a destroyed list's handle
// can be tested. Lock must be held.
ImageListObject* Live(HIMAGELIST list) { return Lists().count(list) ? list : nullptr; }

// Cell `index` of `bitmap` as a bitmap of its own.
HBITMAP Cell(HBITMAP bitmap, int x, int cx, int cy) {
  HDC source = CreateCompatibleDC(nullptr);
  HDC target = CreateCompatibleDC(nullptr);
  HBITMAP cell = CreateCompatibleBitmap(nullptr, cx, cy);
  HGDIOBJ old_source = SelectObject(source, bitmap);
  HGDIOBJ old_target = SelectObject(target, cell);
  // The source row is always 0: the pictures lie side by side in one strip.
  BitBlt(target, 0, 0, cx, cy, source, x, 0, SRCCOPY);
  // Both bitmaps are deselected before the contexts go, so that the caller can select or delete
  // them.
  SelectObject(source, old_source);
  SelectObject(target, old_target);
  DeleteDC(source);
  DeleteDC(target);
  return cell;
}

int AddCells(HIMAGELIST list, HBITMAP bitmap, bool masked, COLORREF mask) {
  std::lock_guard<std::mutex> hold(Lock());
  ImageListObject* object = Live(list);
  BITMAP info{};
  if (!object || !bitmap || !GetObject(bitmap, sizeof info, &info) || object->cx <= 0) return -1;
  // The result is the index of the first new image. With 3 images in the list, cells 16 wide and a
  // bitmap 70 wide, 70 / 16 gives 4 cells, the last 6 columns are left out, and 3 is returned.
  int first = int(object->images.size());
  // A bitmap narrower than one cell still gives one image.
  int cells = std::max(1, int(info.bmWidth) / object->cx);
  for (int i = 0; i < cells; ++i) {
    HBITMAP cell = Cell(bitmap, i * object->cx, object->cx, object->cy);
    // CLR_INVALID is no real colour; it is passed when the picture has no mask colour.
    HICON icon = IconFromBitmap(cell, masked ? mask : CLR_INVALID);
    DeleteObject(cell);
    if (!icon) return -1;
    object->images.push_back(icon);
  }
  return first;
}

}  // namespace

HIMAGELIST ImageList_Create(int cx, int cy, UINT flags, int, int) {
  // The lower limit also keeps the division by cx in AddCells from meeting zero.
  if (cx <= 0 || cy <= 0 || cx > 1024 || cy > 1024) return nullptr;
  auto* list = new ImageListObject;
  list->cx = cx;
  list->cy = cy;
  list->flags = flags;
  std::lock_guard<std::mutex> hold(Lock());
  Lists().insert(list);
  return list;
}

BOOL ImageList_Destroy(HIMAGELIST list) {
  std::lock_guard<std::mutex> hold(Lock());
  if (!Live(list)) return FALSE;
  // Out of the live set first: from here on the handle is refused, a second destroy included.
  Lists().erase(list);
  for (HICON icon : list->images) DestroyIcon(icon);
  delete list;
  return TRUE;
}

int ImageList_GetImageCount(HIMAGELIST list) {
  std::lock_guard<std::mutex> hold(Lock());
  // An unknown list counts as empty, not as an error.
  return Live(list) ? int(list->images.size()) : 0;
}

BOOL ImageList_GetIconSize(HIMAGELIST list, int* cx, int* cy) {
  std::lock_guard<std::mutex> hold(Lock());
  if (!Live(list)) return FALSE;
  if (cx) *cx = list->cx;
  if (cy) *cy = list->cy;
  return TRUE;
}

int ImageList_AddMasked(HIMAGELIST list, HBITMAP bitmap, COLORREF mask) { return AddCells(list, bitmap, true, mask); }

int ImageList_Add(HIMAGELIST list, HBITMAP bitmap, HBITMAP) { return AddCells(list, bitmap, false, 0); }

int ImageList_ReplaceIcon(HIMAGELIST list, int index, HICON icon) {
  std::lock_guard<std::mutex> hold(Lock());
  ImageListObject* object = Live(list);
  if (!object || !icon) return -1;
  // A copy at the list's size, owned by the list.
  HBITMAP picture = IconToBitmap(icon, RGB(255, 0, 255));
  HBITMAP scaled = CreateCompatibleBitmap(nullptr, object->cx, object->cy);
  HDC source = CreateCompatibleDC(nullptr);
  HDC target = CreateCompatibleDC(nullptr);
  HGDIOBJ old_source = SelectObject(source, picture);
  HGDIOBJ old_target = SelectObject(target, scaled);
  SIZE size = IconSize(icon);
  // The whole icon is stretched or shrunk to the list's cell, whatever its own size.
  StretchBlt(target, 0, 0, object->cx, object->cy, source, 0, 0, size.cx, size.cy, SRCCOPY);
  SelectObject(source, old_source);
  SelectObject(target, old_target);
  DeleteDC(source);
  DeleteDC(target);
  DeleteObject(picture);
  // Magenta marks the transparent pixels on the way through the bitmap, so both conversions must
  // use the same colour.
  HICON copy = IconFromBitmap(scaled, RGB(255, 0, 255));
  DeleteObject(scaled);
  // The old image has not been touched yet, so a failure leaves the list as it was.
  if (!copy) return -1;
  // An index outside the list appends: with 3 images, -1 or 3 adds a fourth and returns 3, while 1
  // replaces the second.
  if (index < 0 || size_t(index) >= object->images.size()) {
    object->images.push_back(copy);
    return int(object->images.size()) - 1;
  }
  DestroyIcon(object->images[size_t(index)]);
  object->images[size_t(index)] = copy;
  return index;
}

BOOL ImageList_Remove(HIMAGELIST list, int index) {
  std::lock_guard<std::mutex> hold(Lock());
  ImageListObject* object = Live(list);
  if (!object) return FALSE;
  // A negative index empties the list but keeps the list itself alive.
  if (index < 0) {
    for (HICON icon : object->images) DestroyIcon(icon);
    object->images.clear();
    return TRUE;
  }
  if (size_t(index) >= object->images.size()) return FALSE;
  DestroyIcon(object->images[size_t(index)]);
  // Later images move down by one: after image 1 is removed, the former image 2 is found at 1.
  object->images.erase(object->images.begin() + index);
  return TRUE;
}

BOOL ImageList_Draw(HIMAGELIST list, int index, HDC dc, int x, int y, UINT) {
  HICON icon;
  {
    std::lock_guard<std::mutex> hold(Lock());
    ImageListObject* object = Live(list);
    if (!object || index < 0 || size_t(index) >= object->images.size()) return FALSE;
    icon = object->images[size_t(index)];
  }
  return DrawIcon(dc, x, y, icon);
}

HICON ImageList_GetIcon(HIMAGELIST list, int index, UINT) {
  std::lock_guard<std::mutex> hold(Lock());
  ImageListObject* object = Live(list);
  if (!object || index < 0 || size_t(index) >= object->images.size()) return nullptr;
  // The caller gets an icon of its own, which stays valid after the list's image is replaced or
  // destroyed.
  HBITMAP picture = IconToBitmap(object->images[size_t(index)], RGB(255, 0, 255));
  HICON copy = IconFromBitmap(picture, RGB(255, 0, 255));
  DeleteObject(picture);
  return copy;
}
