/*
 * Keeps one ResourceSet for the whole program, filled from text, single files or a folder, and
 * answers lookups by id from it. The set holds only paths for bitmaps and icons; the pictures are
 * read when asked for. Loading and lookup share one mutex that cannot be taken twice by a thread,
 * so no function here calls another locking one while holding it. CheckNeededResources relies on
 * the folder having been loaded first. The second half implements icons: an HICON is a pointer to
 * an IconObject of ARGB pixels, which the drawing functions scale and paint pixel by pixel.
 */
#include "platform/afx/resources.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <tuple>
#include <vector>

#include "platform/afx/log_line.h"
#include "platform/afx/needed_resources.h"
#include "platform/core/paths.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/picture_file.h"
#include "platform/gdi/surface.h"

namespace afx {

namespace {

// Created on first use, so it is ready even for a call made during static initialisation. Not
// recursive: a thread that holds it must not call the loaders or Find functions.
std::mutex& Lock() {
  static std::mutex lock;
  return lock;
}

// Hands out the bare set; whoever reads or changes its entries must hold Lock().
ResourceSet& Set() {
  static ResourceSet* set = new ResourceSet;  // read by threads that may outlive main
  return *set;
}

HBITMAP MakeBitmap(int width, int height, void** bits) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  // A negative height asks for rows from the top down, so the first row in `bits` is the top one,
  // as in IconObject.
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  return CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, bits, nullptr, 0);
}

}  // namespace

namespace {

// Logs each refusal but stores only the first, judged by `file` being still empty. One
// ResourceRefusal can thus be passed through many loads and ends up naming the earliest failure.
// Returns false for the callers to pass on.
bool Refuse(ResourceRefusal* refusal, std::string_view file, std::string reason) {
  LogLine("resource file refused: %s", reason.c_str());
  if (refusal && refusal->file.empty()) *refusal = {std::string(file), std::move(reason)};
  return false;
}

}  // namespace

bool LoadResourceText(std::string_view text, std::string_view name, std::string_view folder,
                      ResourceRefusal* refusal) {
  std::string error;
  // Held through parsing and merging, so another thread's lookup sees the set either before or
  // after the text, not halfway.
  std::lock_guard<std::mutex> hold(Lock());
  if (!ParseResourceText(text, name, folder, Set(), &error)) return Refuse(refusal, name, error);
  return true;
}

bool LoadResourceFile(const std::string& path, ResourceRefusal* refusal) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return Refuse(refusal, path, path + " cannot be opened");
  std::string text;
  char chunk[65536];
  // The last read usually comes up short and fails, yet has delivered bytes, hence the test of
  // gcount. A file of 70000 bytes gives 65536, then a failed read with 4464, then 0, which ends
  // the loop.
  while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
    text.append(chunk, size_t(in.gcount()));
    // Tested while reading, so an oversized file is given up at most one chunk past the limit
    // instead of being loaded in full.
    if (text.size() > kMaxResourceFileBytes) return Refuse(refusal, path, path + " is too large");
  }
  // Image names in the file are relative to the folder the file lies in, not to the working
  // directory.
  std::string folder = std::filesystem::path(path).parent_path().string();
  return LoadResourceText(text, path, folder, refusal);
}

// Goes on after a refused file, so the good ones are still loaded and each bad one gets its log
// line. A readable folder without .rsrc files counts as success.
bool LoadResourceFolder(const std::string& folder, ResourceRefusal* refusal) {
  std::error_code error;
  std::vector<std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    if (entry.path().extension() == ".rsrc") files.push_back(entry.path().string());
  }
  if (error) return Refuse(refusal, folder, folder + " cannot be read");
  // A directory lists its entries in no fixed order, and a later file replaces entries with the
  // same id. Sorting makes the winner predictable: b.rsrc overrides a.rsrc.
  std::sort(files.begin(), files.end());
  bool all = true;
  // The load stands left of && on purpose: the other way round, the first failure would skip the
  // remaining files.
  for (const auto& f : files) all = LoadResourceFile(f, refusal) && all;
  return all;
}

namespace {

// The picture file of bitmap or icon `id`; empty when there is none.
std::string PictureOf(const std::map<int, std::string>& pictures, int id) {
  // The path is returned as a copy, so the caller can go on using it once the lock is released.
  std::lock_guard<std::mutex> hold(Lock());
  auto it = pictures.find(id);
  return it == pictures.end() ? std::string() : it->second;
}

}  // namespace

// Stops at the first thing lacking. It holds no lock itself, because the lookups it calls each
// take it.
bool CheckNeededResources(const std::string& folder, std::span<const NeededResourceFile> needed,
                          ResourceRefusal* refusal) {
  for (const NeededResourceFile& file : needed) {
    const std::string path = (std::filesystem::path(folder) / file.name).string();
    // The folder's files were all read: one that would not read was refused.
    std::error_code status;
    if (!std::filesystem::is_regular_file(path, status)) return Refuse(refusal, path, path + " is missing");
    auto lacks = [&](const char* what, int id) {
      return Refuse(refusal, path, path + " holds no " + what + " " + std::to_string(id));
    };
    for (int id : file.dialogs)
      if (!FindDialogTemplate(id)) return lacks("dialog", id);
    for (int id : file.menus)
      if (!FindMenuTemplate(id)) return lacks("menu", id);
    // Bitmaps and icons go through the same steps. The maps are passed by address, so nothing is
    // copied here and their entries are read only in PictureOf, under the lock.
    for (const auto& [what, pictures, ids] : {std::tuple{"bitmap", &Set().bitmaps, file.bitmaps},
                                              std::tuple{"icon", &Set().icons, file.icons}})
      for (int id : ids) {
        const std::string picture = PictureOf(*pictures, id);
        if (picture.empty()) return lacks(what, id);
        std::string error;
        // The picture is read just to see whether it can be, and the result is dropped. A failure
        // names the picture's path, not the resource file's.
        if (!gdi::ReadPictureFile(ToProgramPath(picture), &error))
          return Refuse(refusal, picture, picture + ": " + error);
      }
  }
  return true;
}

// The pointer stays good after the lock is released, since a std::map does not move its entries
// when others are added. Loading the same id again assigns over the very object pointed to, so
// loading should be finished before templates are in use.
const DialogTemplate* FindDialogTemplate(int id) {
  std::lock_guard<std::mutex> hold(Lock());
  auto it = Set().dialogs.find(id);
  return it == Set().dialogs.end() ? nullptr : &it->second;
}

// The returned pointer follows the same rule as in FindDialogTemplate.
const MenuTemplate* FindMenuTemplate(int id) {
  std::lock_guard<std::mutex> hold(Lock());
  auto it = Set().menus.find(id);
  return it == Set().menus.end() ? nullptr : &it->second;
}

const ToolbarTemplate* FindToolbarTemplate(int id) {
  std::lock_guard<std::mutex> hold(Lock());
  auto it = Set().toolbars.find(id);
  return it == Set().toolbars.end() ? nullptr : &it->second;
}

}  // namespace afx

HBITMAP AfxLoadBitmap(UINT id) {
  std::string path;
  {
    // Locked only while the path is copied, so reading the picture does not hold up other threads'
    // lookups.
    std::lock_guard<std::mutex> hold(afx::Lock());
    auto it = afx::Set().bitmaps.find(int(id));
    if (it == afx::Set().bitmaps.end()) return nullptr;
    path = it->second;
  }
  std::string error;
  // An unknown id has already returned null without a word; only a picture that is listed but
  // fails to load is logged.
  HBITMAP bitmap = LoadPictureFile(ToProgramPath(path), kPictureBackground, &error);
  if (!bitmap) afx::LogLine("bitmap %u: %s: %s", id, path.c_str(), error.c_str());
  return bitmap;
}

BOOL AfxLoadString(UINT id, CString& text) {
  std::lock_guard<std::mutex> hold(afx::Lock());
  auto it = afx::Set().strings.find(id);
  if (it == afx::Set().strings.end()) return FALSE;
  // Assigned while the lock is held, since a load on another thread could replace the string. For
  // an unknown id `text` keeps its content.
  text = it->second.c_str();
  return TRUE;
}

// ---- Icons ----

namespace {

// What an HICON points at: ARGB pixels, rows top-down.
struct IconObject {
  int width = 0;
  int height = 0;
  // width * height values with alpha in the top byte; pixel (x, y) stands at y * width + x.
  std::vector<uint32_t> argb;
  bool shared = false;  // system icons are never destroyed
};

// A plain cast with no check: null stays null, and any other handle must come from one of the icon
// makers here.
IconObject* IconOf(HICON icon) { return reinterpret_cast<IconObject*>(icon); }

// A round sign of `color` with a white mark drawn by `mark`.
template <typename Mark>
IconObject* DrawSign(uint32_t color, Mark mark) {
  auto* icon = new IconObject;
  icon->width = icon->height = 32;
  icon->shared = true;
  icon->argb.assign(32 * 32, 0);
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) {
      // Measured from the middle of the pixel to the middle of the 32 by 32 square, which keeps
      // the disc symmetric.
      double dx = x + 0.5 - 16, dy = y + 0.5 - 16;
      double d = std::sqrt(dx * dx + dy * dy);
      // Softens the rim: full up to distance 14, nothing from 15 on, and in between a fade. At
      // 14.5 the cover is 0.5 and alpha becomes 127.
      double cover = std::clamp(15.0 - d, 0.0, 1.0);
      if (cover <= 0) continue;
      uint32_t a = uint32_t(cover * 255);
      uint32_t rgb = mark(x, y) ? 0xFFFFFF : color;
      icon->argb[size_t(y) * 32 + size_t(x)] = (a << 24) | rgb;
    }
  }
  return icon;
}

IconObject* MakeSystemIcon(int idi) {
  switch (idi) {
    case IDI_HAND:  // a white cross on red
      return DrawSign(0xD02020, [](int x, int y) {
        // Turns the axes by 45 degrees: u is 0 on one diagonal and v on the other, 31 being the
        // sum of x and y there. Pixel (10, 10) gives u = 0 and v = -11, so it lies on an arm; (5,
        // 5) gives v = -21 and lies beyond its end.
        int u = x - y, v = x + y - 31;
        return std::abs(u) <= 2 && std::abs(v) <= 14 ? true : std::abs(v) <= 2 && std::abs(u) <= 14;
      });
    case IDI_EXCLAMATION:  // a white bar and dot on amber
      return DrawSign(0xE0A000, [](int x, int y) { return x >= 14 && x <= 17 && ((y >= 6 && y <= 19) || (y >= 22 && y <= 25)); });
    case IDI_QUESTION:  // a white hook and dot on blue
      return DrawSign(0x2060D0, [](int x, int y) {
        double dx = x - 15.5, dy = y - 11.5;
        double r = std::sqrt(dx * dx + dy * dy);
        // A ring between radius 4 and 7 with its lower left quarter left out, as y grows
        // downwards; the stem takes over below.
        bool hook = r >= 4 && r <= 7 && !(dx < 0 && dy > 0);
        bool stem = x >= 14 && x <= 17 && y >= 17 && y <= 20;
        bool dot = x >= 14 && x <= 17 && y >= 23 && y <= 26;
        return hook || stem || dot;
      });
    default:  // IDI_ASTERISK and IDI_APPLICATION: a white "i" on blue
      return DrawSign(0x2060D0, [](int x, int y) { return x >= 14 && x <= 17 && ((y >= 6 && y <= 9) || (y >= 12 && y <= 25)); });
  }
}

}  // namespace

// Draws an icon on its first request and returns the same handle from then on. The icons stay
// alive to the end of the program, and their `shared` mark makes DestroyIcon refuse them. The
// mutex is separate from that of the resource set.
HICON LoadSystemIcon(int idi) {
  static std::mutex lock;
  static auto* icons = new std::map<int, IconObject*>;
  std::lock_guard<std::mutex> hold(lock);
  IconObject*& slot = (*icons)[idi];
  if (!slot) slot = MakeSystemIcon(idi);
  return reinterpret_cast<HICON>(slot);
}

// Makes a new object that belongs to the caller and is freed with DestroyIcon.
HICON AfxLoadIconFile(const std::string& path, std::string* error) {
  std::optional<gdi::Picture> picture = gdi::ReadPictureFile(ToProgramPath(path), error);
  if (!picture) return nullptr;
  auto* icon = new IconObject;
  icon->width = picture->width;
  icon->height = picture->height;
  icon->argb = std::move(picture->argb);
  return reinterpret_cast<HICON>(icon);
}

// Reads the picture anew on each call, so two calls with one id give two icons, each to be
// destroyed on its own.
HICON AfxLoadIcon(UINT id) {
  std::string path;
  {
    std::lock_guard<std::mutex> hold(afx::Lock());
    auto it = afx::Set().icons.find(int(id));
    if (it == afx::Set().icons.end()) return nullptr;
    path = it->second;
  }
  std::string error;
  HICON icon = AfxLoadIconFile(path, &error);
  if (!icon) afx::LogLine("icon %u: %s: %s", id, path.c_str(), error.c_str());
  return icon;
}

BOOL DestroyIcon(HICON icon) {
  IconObject* object = IconOf(icon);
  if (!object || object->shared) return FALSE;
  delete object;
  return TRUE;
}

SIZE IconSize(HICON icon) {
  IconObject* object = IconOf(icon);
  return object ? SIZE{object->width, object->height} : SIZE{0, 0};
}

namespace {

// The pixels [first, end) of a run of `count` from `at` (x when `across`,
// else y) that lie within the DC's clip box: an icon drawn huge is walked
// only where it shows.
struct Visible {
  int first = 0, end = 0;
};
// With at = -100, count = 1000 and a box from 0 to 640, the steps run from 100 up to but not
// including 740. The differences are taken in 64 bits, because far-off coordinates could overflow
// an int; clamping to 0..count makes the result fit again.
Visible VisibleSteps(HDC dc, int64_t at, int count, bool across) {
  RECT box{};
  if (GetClipBox(dc, &box) == NULLREGION) return {};
  const int64_t lo = across ? box.left : box.top, hi = across ? box.right : box.bottom;
  return Visible{int(std::clamp<int64_t>(lo - at, 0, count)), int(std::clamp<int64_t>(hi - at, 0, count))};
}

}  // namespace

BOOL DrawIconEx(HDC dc, int x, int y, HICON icon, int width, int height) {
  IconObject* object = IconOf(icon);
  if (!object || object->width <= 0) return FALSE;
  // One size that is not positive is enough to switch both to the icon's own.
  if (width <= 0 || height <= 0) {
    width = object->width;
    height = object->height;
  }
  const Visible rows = VisibleSteps(dc, y, height, false), columns = VisibleSteps(dc, x, width, true);
  for (int j = rows.first; j < rows.end; ++j) {
    // Picks the source row by plain scaling, without smoothing: a 32-row icon drawn 16 high takes
    // row 6 for j = 3. As j stays below height, the result stays below the icon's height.
    int sy = int(int64_t(j) * object->height / height);
    for (int i = columns.first; i < columns.end; ++i) {
      int sx = int(int64_t(i) * object->width / width);
      uint32_t p = object->argb[size_t(sy) * size_t(object->width) + size_t(sx)];
      uint32_t a = p >> 24;
      if (a == 0) continue;
      COLORREF src = RGB(BYTE(p >> 16), BYTE(p >> 8), BYTE(p));
      // Partly clear pixels are mixed with what is already there: 200 over 100 at alpha 128 gives
      // (25600 + 12700) / 255 = 150. Opaque ones skip the costly GetPixel.
      if (a < 255) {
        COLORREF dst = GetPixel(dc, x + i, y + j);
        if (dst == CLR_INVALID) continue;
        auto mix = [a](BYTE s, BYTE d) { return BYTE((s * a + d * (255 - a)) / 255); };
        src = RGB(mix(GetRValue(src), GetRValue(dst)), mix(GetGValue(src), GetGValue(dst)),
                  mix(GetBValue(src), GetBValue(dst)));
      }
      SetPixelV(dc, x + i, y + j, src);
    }
  }
  return TRUE;
}

BOOL DrawState(HDC dc, HBRUSH, void*, LPARAM data, WPARAM, int x, int y, int cx, int cy, UINT flags) {
  constexpr UINT kTypeMask = 0x000F;
  HICON icon = reinterpret_cast<HICON>(data);
  IconObject* object = IconOf(icon);
  if ((flags & kTypeMask) != DST_ICON || !object || object->width <= 0) return FALSE;
  if (!(flags & DSS_DISABLED)) return DrawIconEx(dc, x, y, icon, cx, cy);
  // The same fallback as in DrawIconEx, needed here because in_shape divides by cx and cy.
  if (cx <= 0 || cy <= 0) {
    cx = object->width;
    cy = object->height;
  }
  constexpr uint32_t kWhite = 0xFFFFFF;
  constexpr uint32_t kHalfOpaque = 0x80;
  // A pixel belongs to the disabled outline when it is at least half opaque and not pure white, so
  // white parts of the icon stay open.
  auto in_shape = [&](int i, int j) {
    const uint32_t p = object->argb[size_t(int64_t(j) * object->height / cy) * size_t(object->width) +
                                    size_t(int64_t(i) * object->width / cx)];
    return (p >> 24) >= kHalfOpaque && (p & kWhite) != kWhite;
  };
  const COLORREF light = GetSysColor(COLOR_3DHILIGHT), shadow = GetSysColor(COLOR_3DSHADOW);
  // The highlight goes first, one pixel right and down, and the shadow then covers it at the true
  // place. What remains visible of the highlight is an edge, which gives the engraved look; the
  // reverse order would paint over the shadow.
  for (int pass = 0; pass < 2; ++pass) {
    const int shift = pass == 0 ? 1 : 0;
    const Visible rows = VisibleSteps(dc, int64_t(y) + shift, cy, false);
    const Visible columns = VisibleSteps(dc, int64_t(x) + shift, cx, true);
    for (int j = rows.first; j < rows.end; ++j)
      for (int i = columns.first; i < columns.end; ++i)
        if (in_shape(i, j)) SetPixelV(dc, x + i + shift, y + j + shift, pass == 0 ? light : shadow);
  }
  return TRUE;
}

// Returns a new bitmap of the icon's own size, owned by the caller; the icon is left as it was.
HBITMAP IconToBitmap(HICON icon, COLORREF background) {
  IconObject* object = IconOf(icon);
  if (!object) return nullptr;
  void* bits = nullptr;
  HBITMAP bitmap = afx::MakeBitmap(object->width, object->height, &bits);
  if (!bitmap) return nullptr;
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, bitmap);
  HBRUSH brush = CreateSolidBrush(background);
  RECT all{0, 0, object->width, object->height};
  // Filled before the icon is drawn, because half-clear pixels mix with this colour and clear ones
  // leave it showing.
  FillRect(dc, &all, brush);
  DeleteObject(brush);
  DrawIconEx(dc, 0, 0, icon, 0, 0);
  // The bitmap has to be out of the DC before it is handed on, as GDI lets a bitmap be selected
  // into only one DC at a time.
  SelectObject(dc, old);
  DeleteDC(dc);
  return bitmap;
}

// Copies the pixels, so the bitmap remains the caller's and may be deleted afterwards. With
// CLR_INVALID as `transparent` no colour is left out and the icon is fully opaque.
HICON IconFromBitmap(HBITMAP bitmap, COLORREF transparent) {
  BITMAP info{};
  if (!bitmap || !GetObject(bitmap, sizeof info, &info) || info.bmWidth <= 0 || info.bmHeight <= 0) return nullptr;
  std::vector<uint32_t> pixels(size_t(info.bmWidth) * size_t(info.bmHeight));
  if (GetBitmapBits(bitmap, LONG(pixels.size() * 4), pixels.data()) <= 0) return nullptr;
  auto* icon = new IconObject;
  icon->width = info.bmWidth;
  icon->height = info.bmHeight;
  icon->argb.resize(pixels.size());
  bool keyed = transparent != CLR_INVALID;
  uint32_t key = gdi::PixelOf(transparent);
  for (size_t i = 0; i < pixels.size(); ++i) {
    // The top byte is dropped before comparing, so whatever the bitmap holds there affects neither
    // the key test nor the alpha. A matching pixel becomes 0, which is fully clear; the others get
    // alpha 255.
    uint32_t p = pixels[i] & 0xFFFFFF;
    icon->argb[i] = keyed && p == key ? 0 : (0xFF000000u | p);
  }
  return reinterpret_cast<HICON>(icon);
}
